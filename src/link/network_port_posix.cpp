// A phone on another machine: a network serial server's TCP socket, raw
// (the line's settings are the server's) or with RFC 2217 (ours travel too).
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "link/serial_port.h"
#include "link/telnet_options.h"

namespace kavlor {
namespace {

// A server that has not accepted within this time is not there.
constexpr int kConnectTimeoutMs = 5000;

// Carries the serial byte stream over a TCP socket. Open resolves and connects, then sends the
// telnet opening when the device asks for RFC 2217. From then on Read passes received bytes
// through the telnet reader and Write escapes outgoing ones, while a raw connection skips both.
// Every method relies on fd_, which is -1 whenever no connection is open.
class NetworkPort final : public SerialPort {
 public:
  ~NetworkPort() override { Close(); }

  int Open(const std::string& device, int32_t rate) override {
    Close();
    problem_.clear();
    std::optional<NetworkDevice> where = ParseNetworkDevice(device);
    if (!where) return kOpenInvalidDevice;
    const int fd = Connect(*where);
    if (fd < 0) return kOpenUnavailable;
    fd_ = fd;
    telnet_ = where->rfc2217;
    pending_.clear();
    if (telnet_) {
      // Parsing starts afresh, so a telnet sequence cut off on the last connection can't swallow
      // bytes of this one.
      reader_ = TelnetReader();
      const std::string opening = ComPortOpening(static_cast<uint32_t>(rate));
      if (!SendAll(opening)) {
        Close();
        return kOpenUnavailable;
      }
    }
    return kOpenOk;
  }

  void Close() override {
    if (fd_ < 0) return;
    ::close(fd_);
    // Makes a second Close harmless: Open and the destructor both call it without asking whether a
    // connection exists.
    fd_ = -1;
  }

  bool IsOpen() const override { return fd_ >= 0; }
  std::string OpenProblem() const override { return problem_; }

  int Read(uint8_t* buffer, size_t max, int timeoutMs) override {
    if (fd_ < 0) return -1;
    // The socket is read only once earlier bytes are used up. With 1000 bytes received and max
    // 400, three calls return 400, 400 and 200, the last two without waiting.
    if (pending_.empty()) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = poll(&p, 1, timeoutMs);
      if (ready < 0) return errno == EINTR ? 0 : -1;
      if (ready == 0) return 0;
      char chunk[1024];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n < 0) return errno == EAGAIN || errno == EINTR ? 0 : -1;
      if (n == 0) return -1;  // the server closed the connection: the phone is gone
      const std::string_view bytes(chunk, static_cast<size_t>(n));
      if (telnet_) {
        // A chunk of nothing but telnet negotiation leaves pending_ empty, so Read returns 0, as
        // for silence, though bytes did arrive.
        const std::string answers = reader_.Feed(bytes, pending_);
        if (!answers.empty() && !SendAll(answers)) return -1;
      } else {
        pending_.append(bytes);
      }
    }
    const size_t count = std::min(max, pending_.size());
    std::memcpy(buffer, pending_.data(), count);
    pending_.erase(0, count);
    return static_cast<int>(count);
  }

  bool Write(const uint8_t* data, size_t count) override {
    if (fd_ < 0) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(data), count);
    return SendAll(telnet_ ? TelnetEscape(bytes) : std::string(bytes));
  }

 private:
  int Connect(const NetworkDevice& where) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup =
        getaddrinfo(where.host.c_str(), std::to_string(where.port).c_str(), &hints, &found);
    if (lookup != 0) {
      problem_ = where.host + ": " + gai_strerror(lookup);
      return -1;
    }
    int fd = -1;
    // Addresses are tried in the resolver's order until one connects. The time limit applies to
    // each, so two dead ones can take 10 s.
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
      // Non-blocking, so that connect returns at once and poll can bound the wait; recv and send
      // later depend on it too.
      fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      int error = 0;
      if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
          pollfd p{fd, POLLOUT, 0};
          socklen_t length = sizeof error;
          if (poll(&p, 1, kConnectTimeoutMs) <= 0) {
            error = ETIMEDOUT;
          } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
          }
        }
      }
      if (error != 0) {
        problem_ = std::string(strerror(error));
        ::close(fd);
        fd = -1;
      }
    }
    freeaddrinfo(found);
    if (fd >= 0) {
      // Commands are short and answered one by one: no waiting to fill a packet.
      int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      // Drops the failure of an address tried before the one that connected.
      problem_.clear();
    }
    return fd;
  }

  bool SendAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      // send may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL, a connection
      // closed by the server would raise SIGPIPE and by default end the program.
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      // The send buffer is full or a signal came: wait for room, at most 5 s each time.
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, 5000) <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return false;
    }
    return true;
  }

  int fd_ = -1;
  bool telnet_ = false;
  TelnetReader reader_;
  std::string pending_;  // serial data read but not yet taken
  std::string problem_;
};

}  // namespace

std::unique_ptr<SerialPort> MakeNetworkPort() {
  return std::make_unique<NetworkPort>();
}

}  // namespace kavlor
