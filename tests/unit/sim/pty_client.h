#pragma once
// The client's end of the simulator's pty, with plain POSIX calls: the
// simulator's tests use nothing of the client's link.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <string_view>

#include "sim/phone_sim.h"

namespace phonesim::testing {

class PtyClient {
 public:
  explicit PtyClient(const std::string& device) {
    fd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios raw{};
    if (fd_ >= 0 && tcgetattr(fd_, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(fd_, TCSANOW, &raw);
    }
  }
  ~PtyClient() {
    if (fd_ >= 0) close(fd_);
  }
  PtyClient(const PtyClient&) = delete;
  PtyClient& operator=(const PtyClient&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  // The client's end to another line speed (a B constant), as a port is set.
  void SetSpeed(speed_t speed) {
    termios settings{};
    if (tcgetattr(fd_, &settings) != 0) return;
    cfsetspeed(&settings, speed);
    tcsetattr(fd_, TCSANOW, &settings);
  }

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written <= 0) {
        pollfd out{fd_, POLLOUT, 0};
        if (poll(&out, 1, 1000) <= 0) return;
        continue;
      }
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }

  // Reads until `done` holds for what arrived, or `timeoutMs` pass.
  template <class Done>
  std::string ReadUntil(Done done, int timeoutMs = 3000) {
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done(received)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      if (!ReadSome(received, static_cast<int>(left.count()))) continue;
    }
    return received;
  }

  // Everything that arrives within `ms` (for "nothing comes" checks).
  std::string ReadFor(int ms) {
    return ReadUntil([](const std::string&) { return false; }, ms);
  }

  // Reads up to a final result or a data prompt.
  std::string ReadAnswer(int timeoutMs = 3000) {
    return ReadUntil([](const std::string& s) { return IsComplete(s); }, timeoutMs);
  }

  // Reads one framed line ("\r\n+CREG: 1\r\n"), as unsolicited ones come.
  std::string ReadLine(int timeoutMs = 3000) {
    return ReadUntil(
        [](const std::string& s) {
          return s.size() > 4 && s.compare(s.size() - 2, 2, "\r\n") == 0;
        },
        timeoutMs);
  }

  // A final result in any ATV mode, or the "> " prompt, at the end.
  static bool IsComplete(const std::string& s) {
    static const std::regex kFinal(
        R"((^|[\r\n])(OK|ERROR|\+CM[ES] ERROR: [^\r\n]*)\r\n$|(^|[\r\n])[04]\r$|)"
        R"((^|[\r\n])\+CM[ES] ERROR: [^\r\n]*\r$|\r\n> $)");
    return std::regex_search(s, kFinal);
  }

 private:
  bool ReadSome(std::string& received, int timeoutMs) {
    pollfd in{fd_, POLLIN, 0};
    if (poll(&in, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    ssize_t count = read(fd_, buffer, sizeof buffer);
    if (count <= 0) return false;
    received.append(buffer, static_cast<size_t>(count));
    return true;
  }

  int fd_ = -1;
};

// A started phone and a client on its pty.
struct PhoneOnPty {
  explicit PhoneOnPty(Options options = {}) : phone(std::move(options)) {
    started = phone.Start();
    if (started) client = std::make_unique<PtyClient>(phone.DevicePath());
  }
  // Sends a line with its CR and returns the answer up to its final result.
  std::string Ask(std::string_view line) {
    client->Write(std::string(line) + "\r");
    return client->ReadAnswer();
  }

  // For answers without a final result (ATQ1): waits until the phone has
  // taken the line and sent all it had to, then collects what came.
  std::string AskIdle(std::string_view line) {
    size_t count = phone.Commands().size();
    client->Write(std::string(line) + "\r");
    phone.WaitForCommands(count + 1);
    phone.WaitIdle();
    return client->ReadFor(20);
  }

  PtyPhone phone;
  bool started = false;
  std::unique_ptr<PtyClient> client;
};

}  // namespace phonesim::testing
