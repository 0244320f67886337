/*
 * Starts programs with posix_spawn and connects their standard streams to pipes or /dev/null.
 * RunProgram feeds the input and collects both outputs in one poll loop until the child closes
 * them or the time is up, then reaps it. Background keeps a child running, with only its standard
 * output connected, and hands that out line by line; Stop and Wait reap it once and forget the
 * pid. Phonesim is a Background whose first line is read at construction and kept as the device
 * path.
 */
#include "cli/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace kavlor::testing {
namespace {

// The child gets this process's variables except those named in the options, then the named ones
// with a value. A name with an empty value is thus left out altogether.
std::vector<std::string> Environment(const RunOptions& options) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string entry = *variable;
    bool replaced = false;
    for (const auto& [name, value] : options.env) {
      // The "=" belongs to the match, so HOME does not replace HOME_DIR.
      if (entry.rfind(name + "=", 0) == 0) replaced = true;
    }
    if (!replaced) environment.push_back(entry);
  }
  for (const auto& [name, value] : options.env) {
    if (!value.empty()) environment.push_back(name + "=" + value);
  }
  return environment;
}

// The pointers lead into the given strings, which must outlive the spawn call and stay unchanged
// until then. The null at the end is what marks the end of argv and envp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts argv[0] with pipes for the given standard streams (-1: /dev/null).
pid_t Spawn(std::vector<std::string> argv, const RunOptions& options, int* in, int* out, int* err) {
  int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  int* ends[3] = {in, out, err};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int stream = 0; stream < 3; ++stream) {
    if (ends[stream] == nullptr) {
      posix_spawn_file_actions_addopen(&actions, stream, "/dev/null",
                                       stream == 0 ? O_RDONLY : O_WRONLY, 0);
      continue;
    }
    // Close-on-exec keeps the child from inheriting the pipe ends themselves; the copy made by
    // dup2 does not carry the flag. A child holding the write end of its own input would never see
    // it end.
    if (pipe2(pipes[stream], O_CLOEXEC) != 0) return -1;
    int childEnd = stream == 0 ? pipes[stream][0] : pipes[stream][1];
    posix_spawn_file_actions_adddup2(&actions, childEnd, stream);
  }
  // This process ignores SIGPIPE (a child that exits before it has read its
  // input must not kill the test); the child gets the default back.
  static const bool ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)ignored;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so the default has to be restored explicitly.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> environment = Environment(options);
  auto args = Pointers(argv);
  auto envp = Pointers(environment);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), envp.data()) != 0)
    pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  for (int stream = 0; stream < 3; ++stream) {
    if (ends[stream] == nullptr) continue;
    // The child has its copy. If this process kept the write end of an output pipe, reading it
    // would never reach the end.
    close(stream == 0 ? pipes[stream][0] : pipes[stream][1]);
    *ends[stream] = stream == 0 ? pipes[stream][1] : pipes[stream][0];
  }
  return pid;
}

int ExitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string KavlorPath() {
  return std::string(KAVLOR_BIN_DIR) + "/src/cli/kavlor";
}
std::string PhonesimPath() {
  return std::string(KAVLOR_BIN_DIR) + "/sim/kavlor-phonesim";
}

Outcome RunProgram(std::vector<std::string> argv, const RunOptions& options) {
  int in = -1, out = -1, err = -1;
  Outcome outcome;
  pid_t pid = Spawn(std::move(argv), options, &in, &out, &err);
  if (pid < 0) return outcome;
  // A blocking write of a long input could stall here while the child stalls on a full output pipe
  // that nobody empties.
  fcntl(in, F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (options.input.empty()) {
    close(in);
    in = -1;
  }
  // One deadline for the whole run: each poll below gets only the time that is left.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
  while (out >= 0 || err >= 0) {
    // poll skips entries with a negative descriptor, so closed streams can keep their places in
    // the array.
    pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    if (left <= 0 || poll(fds, 3, left) <= 0) {
      // What was read so far stays in the outcome, and the signal death makes the exit -1.
      kill(pid, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? out : err;
      // A hang-up can come with data still in the pipe, so reading goes on until read returns 0.
      if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? outcome.out : outcome.err).append(buffer, static_cast<size_t>(n));
      } else {
        close(fd);
        fd = -1;
      }
    }
    if (in >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in, options.input.data() + written, options.input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // Closing tells the child that its input is complete. A child that stopped reading makes
      // write fail, and the rest of the input is given up.
      if (n < 0 || written == options.input.size()) {
        close(in);
        in = -1;
      }
    }
  }
  for (int fd : {in, out, err}) {
    if (fd >= 0) close(fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.exit = ExitStatus(status);
  return outcome;
}

Background::Background(std::vector<std::string> argv, const RunOptions& options) {
  pid_ = Spawn(std::move(argv), options, nullptr, &out_, nullptr);
}

Background::~Background() {
  // Stop also waits, so no zombie is left behind.
  if (pid_ > 0) Stop(SIGKILL);
  if (out_ >= 0) close(out_);
}

std::string Background::ReadLine(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // One read may bring several lines: after "a\nb\n" the first call returns "a" and the next
    // takes "b" from the buffer without reading.
    size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    pollfd in{out_, POLLIN, 0};
    // The end of the output gives an empty string too, as does a blank line; an unfinished line
    // stays in the buffer.
    if (out_ < 0 || left <= 0 || poll(&in, 1, left) <= 0) return {};
    char buffer[512];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return {};
    buffered_.append(buffer, static_cast<size_t>(n));
  }
}

int Background::Stop(int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  return Wait();
}

int Background::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  // After waitpid the pid may belong to another process, so later calls and the destructor must
  // not signal it.
  pid_ = -1;
  return ExitStatus(status);
}

Phonesim::Phonesim(std::vector<std::string> args)
    : process_([&] {
        // The program's path has to be argv[0], and process_ needs the full list when it is
        // constructed, hence the lambda in the initializer.
        args.insert(args.begin(), PhonesimPath());
        return args;
      }()) {
  device_ = process_.ReadLine();
}

int Phonesim::Stop(int signal) {
  return process_.Stop(signal);
}
int Phonesim::Wait() {
  return process_.Wait();
}

}  // namespace kavlor::testing
