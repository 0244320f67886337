// The pty endpoint: the phone's thread, timing (latency, line rate) and the
// transport faults (garbage, LF-only line ends, stall, endless stream).
#include "sim/phone_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/replay.h"
#include "sim/security.h"

namespace phonesim {
namespace {

// The stream of Switches::EndlessStream: list lines that never end in a
// final result.
constexpr std::string_view kStreamLine = "+CPBR: 1,\"777123456\",129,\"Stream\"\r\n";
// Bounds one read from the client and also sets the least size of a chunk of the endless stream in
// WriteOutput.
constexpr size_t kReadBytes = 4096;
// Poll at least this often for switches changed without a wake (none are,
// but a lost wake must not hang the phone).
constexpr int kMaxPollMs = 50;

// Pairs a termios speed constant with its number, since POSIX does not promise that B9600 has the
// value 9600.
struct Speed {
  speed_t constant;
  int rate;
};
// Start and ClientRate both search this table. For a rate that is not here, Start leaves the line
// speed as it was, and ClientRate answers 0, which turns the rate comparison off.
constexpr Speed kSpeeds[] = {
    {B300, 300},       {B600, 600},       {B1200, 1200},    {B2400, 2400},   {B4800, 4800},
    {B9600, 9600},     {B19200, 19200},   {B38400, 38400},  {B57600, 57600}, {B115200, 115200},
    {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};

}  // namespace

// phone_ is built from options_, so options_ has to be declared before phone_ in the class:
// members are initialized in declaration order, not in the order written here.
PtyPhone::PtyPhone(Options options)
    : options_(std::move(options)), phone_(options_.PhoneProfile, options_.Seeding) {
  phone_.GetSwitches() = options_.InitialSwitches;
}

// The thread runs on this object's members, so it must be joined before they are destroyed;
// destroying a joinable std::thread would also end the program.
PtyPhone::~PtyPhone() {
  Stop();
}

// Undoes a half-done Start. Callers build the message, strerror(errno) included, before the call,
// so the closes here cannot change the reported error. Descriptors go back to -1, which lets Stop
// run afterwards without closing them twice.
void PtyPhone::Fail(std::string message) {
  error_ = std::move(message);
  for (int* fd : {&master_, &slave_, &wakeRead_, &wakeWrite_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  devicePath_.clear();
}

// Opens everything in order and starts the thread last, so until then the phone is used without
// the lock. Steps that fail before the pty is opened just return with error_ set; later ones go
// through Fail, which closes what is open.
bool PtyPhone::Start() {
  if (Running()) return true;
  error_.clear();
  if (!options_.StatePath.empty() && !phone_.LoadState(options_.StatePath, error_)) return false;
  if (!options_.ReplayPath.empty() && !phone_.LoadReplay(options_.ReplayPath, error_)) return false;
  if (options_.SimPinWanted)
    if (auto* security = phone_.Get<SecurityArea>()) security->WantPin();
  if (!options_.LogPath.empty()) {
    log_.open(options_.LogPath, std::ios::app);
    if (!log_) {
      error_ = "cannot write the log " + options_.LogPath;
      return false;
    }
    started_ = Clock::now();
    // Each line is stamped with the seconds since Start and flushed at once, so the log is
    // complete up to a crash. The stamp is nine characters wide: 12.3456 seconds gives "   12.346
    // ".
    phone_.Log = [this](std::string_view line) {
      double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "%9.3f ", seconds);
      log_ << stamp << line << '\n' << std::flush;
    };
  }

  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    Fail(std::string("cannot open a pseudo-terminal: ") + std::strerror(errno));
    return false;
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Run reads and writes the master while it holds mutex_. A blocking call there would lock out
  // every other user of the phone, so reads and writes must return at once.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    Fail("cannot name the pseudo-terminal");
    return false;
  }
  devicePath_ = name;
  // The phone holds the slave open itself: the line stays raw between the
  // client's opens, and a closing client does not hang the master up.
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  if (slave_ < 0 || tcgetattr(slave_, &raw) != 0) {
    Fail("cannot open " + std::string(name));
    return false;
  }
  // Without raw mode the terminal layer would echo the phone's own answers back to it as input and
  // could translate CR and LF on the way.
  cfmakeraw(&raw);
  // A client that keeps the line's speed as it finds it talks at the
  // phone's rate.
  for (const Speed& speed : kSpeeds)
    if (speed.rate == options_.InitialSwitches.Baud) cfsetspeed(&raw, speed.constant);
  tcsetattr(slave_, TCSANOW, &raw);

  // The pipe lets Stop end a poll early. Both ends are non-blocking: Run drains it until read
  // fails, and a write to a full pipe must not wait.
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    Fail("cannot create a pipe");
    return false;
  }
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];

  if (!options_.LinkPath.empty()) {
    struct stat info {};
    // lstat looks at the link itself, so a dangling link left by an earlier run is found and
    // replaced too; stat would report it as absent and symlink would then fail.
    if (lstat(options_.LinkPath.c_str(), &info) == 0) {
      // Replace an old link of ours, never a file.
      if (!S_ISLNK(info.st_mode) || unlink(options_.LinkPath.c_str()) != 0) {
        Fail(options_.LinkPath + " exists and is not a link");
        return false;
      }
    }
    if (symlink(devicePath_.c_str(), options_.LinkPath.c_str()) != 0) {
      Fail("cannot create the link " + options_.LinkPath + ": " + std::strerror(errno));
      return false;
    }
    // Set only once the link exists, so Stop does not touch a path this object failed to create.
    linkPath_ = options_.LinkPath;
  }

  // Run reads these three fields, so they are set before the thread exists. A nextCellChange_ of
  // max() means that no cell change is scheduled.
  stopping_ = false;
  lastWrite_ = Clock::now();
  nextCellChange_ = Clock::time_point::max();
  thread_ = std::thread([this] { Run(); });
  return true;
}

// The order matters: the thread is joined before the descriptors it polls are closed, and the lock
// is released before the join because Run needs it to leave its loop. A second call finds no
// thread, no link and only -1 descriptors, and does nothing.
void PtyPhone::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    Wake();
    thread_.join();
  }
  if (!linkPath_.empty()) {
    // Only our own link: another phone may have taken the name since.
    char target[256];
    // readlink adds no terminating zero, so the target is compared by the returned length.
    ssize_t length = readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (length >= 0 && std::string_view(target, static_cast<size_t>(length)) == devicePath_)
      unlink(linkPath_.c_str());
    linkPath_.clear();
  }
  for (int* fd : {&master_, &slave_, &wakeRead_, &wakeWrite_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void PtyPhone::Wake() {
  if (wakeWrite_ < 0) return;
  char byte = 1;
  // The result may be ignored: if the pipe is full, a byte is already waiting in it and the poll
  // returns anyway.
  [[maybe_unused]] ssize_t written = write(wakeWrite_, &byte, 1);
}

std::vector<std::string> PtyPhone::Commands() const {
  std::lock_guard lock(mutex_);
  return phone_.Commands();
}

std::vector<std::string> PtyPhone::UnknownCommands() const {
  std::lock_guard lock(mutex_);
  return phone_.UnknownCommands();
}

void PtyPhone::ClearCommands() {
  std::lock_guard lock(mutex_);
  phone_.ClearCommands();
}

// Counts the lines recorded since the last ClearCommands, not since this call. Run notifies after
// each pass; false means the time ran out first.
bool PtyPhone::WaitForCommands(size_t count, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return progress_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return phone_.Commands().size() >= count; });
}

// The total is compared with the running count in GetStats, so a caller waiting for n more bytes
// adds n to a count taken earlier.
bool PtyPhone::WaitForBytes(uint64_t total, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return progress_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return stats_.BytesReceived >= total; });
}

// The caller holds mutex_. FIONREAD on the master gives the bytes the client has written and the
// phone has not read. A stalled answer stays in queue_ and a stream keeps streaming_ set, so the
// phone is not idle during either.
bool PtyPhone::IdleLocked() const {
  int pending = 0;
  if (master_ >= 0 && ioctl(master_, FIONREAD, &pending) != 0) pending = 0;
  return pending == 0 && queue_.empty() && !streaming_;
}

bool PtyPhone::WaitIdle(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock lock(mutex_);
  while (!IdleLocked()) {
    // The pty does not tell when the client writes: look again shortly.
    if (progress_.wait_for(lock, std::chrono::milliseconds(5)) == std::cv_status::timeout &&
        Clock::now() >= deadline)
      return IdleLocked();
  }
  return true;
}

Switches PtyPhone::GetSwitches() const {
  std::lock_guard lock(mutex_);
  return phone_.GetSwitches();
}

// Replaces the whole set: a switch left at its default in the argument is turned off. To alter one
// switch and keep the others, use ChangeSwitches.
void PtyPhone::SetSwitches(const Switches& switches) {
  ChangeSwitches([&](Switches& current) { current = switches; });
}

// Phone::Reboot resets the interpreter; the rest is the transport's share. Answers not yet written
// are dropped, a stream ends, and the line is back at the stored rate with no autobauding result
// and no deaf pause.
void PtyPhone::Reboot() {
  WithPhone([this](Phone& phone) {
    phone.Reboot();
    queue_.clear();
    streaming_ = false;
    rate_ = kStoredRate;
    heard_ = 0;
    deafUntil_ = {};
  });
}

void PtyPhone::SetCell(int lac, int cell) {
  WithPhone([&](Phone& phone) { phone.SetCell(lac, cell); });
}

void PtyPhone::SetRegistration(int status) {
  WithPhone([&](Phone& phone) { phone.SetRegistration(status); });
}

void PtyPhone::SendUnsolicited(std::string_view line) {
  WithPhone([&](Phone& phone) { phone.SendUnsolicited(line); });
}

// The command is really run, so what it changes in the phone stays changed; only its answer is
// kept back as the leftover.
void PtyPhone::LeaveAnswerOf(const std::string& line) {
  WithPhone([&](Phone& phone) { phone.GetSwitches().Leftover = phone.AnswerOf(line); });
}

bool PtyPhone::SaveState(const std::string& path, std::string& error) {
  return WithPhone([&](Phone& phone) { return phone.SaveState(path, error); });
}

Stats& Stats::operator+=(const Stats& other) {
  BytesReceived += other.BytesReceived;
  BytesSent += other.BytesSent;
  CommandLines += other.CommandLines;
  FloorSeconds += other.FloorSeconds;
  return *this;
}

// For the difference of two snapshots, with the earlier one on the right, as the byte counts are
// unsigned and would wrap. The braces fill the fields by position, so their declaration order must
// match.
Stats Stats::operator-(const Stats& other) const {
  return {BytesReceived - other.BytesReceived, BytesSent - other.BytesSent,
          CommandLines - other.CommandLines, FloorSeconds - other.FloorSeconds};
}

int PtyPhone::LineRate() const {
  std::lock_guard lock(mutex_);
  return LineRateLocked();
}

// The caller holds mutex_. 0 means an unlimited line, whatever AT+IPR has set. Under autobauding
// the last rate heard counts; with Baud 9600 and nothing heard yet, the result is 9600.
int PtyPhone::LineRateLocked() const {
  const int stored = phone_.GetSwitches().Baud;
  if (stored <= 0) return 0;
  if (rate_ == kStoredRate) return stored;
  if (rate_ == kAutobauding) return heard_ > 0 ? heard_ : stored;
  return rate_;
}

// The settings belong to the terminal, not to one open of it, so the slave held here shows the
// speed the client has set. 0 means unknown, and callers then treat the rates as matching.
int PtyPhone::ClientRate() const {
  termios settings{};
  if (slave_ < 0 || tcgetattr(slave_, &settings) != 0) return 0;
  const speed_t constant = cfgetospeed(&settings);
  for (const Speed& speed : kSpeeds)
    if (speed.constant == constant) return speed.rate;
  return 0;
}

// The noise comes from a plain generator whose state is shared with the garbage bytes in Queue, so
// the bytes depend on the order of earlier calls and not on a random source.
void PtyPhone::Garble(char* bytes, size_t count) {
  // Framing errors: bytes with the high bit set, never a line's end.
  for (size_t i = 0; i < count; ++i) {
    noise_ = noise_ * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(0x80 | (noise_ >> 25));
  }
}

Stats PtyPhone::GetStats() const {
  std::lock_guard lock(mutex_);
  Stats stats = stats_;
  // The line count is kept by the phone, not in stats_, so it is filled in on the copy.
  stats.CommandLines = phone_.LinesReceived();
  return stats;
}

// Turns the phone's emissions into timed queue entries and adds to FloorSeconds the least time the
// simulated line needs for them. The caller holds mutex_. The queue is first in, first out.
void PtyPhone::Queue(std::vector<Emission> output, Clock::time_point now) {
  const Switches& switches = phone_.GetSwitches();
  for (Emission& emission : output) {
    if (switches.LfOnly && emission.What != Emission::Kind::kEcho) {
      std::string& bytes = emission.Bytes;
      // Erasing the CR leaves the search position on the LF, so the loop moves on. This comes
      // before the stall cut, so StallAfterBytes counts the shortened answer.
      for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos;) bytes.erase(at, 1);
    }
    // Echo and unsolicited lines get no latency, garbage or stall of their own, but they still
    // wait behind an earlier answer: a RING queued after an answer due in 500 ms goes out after
    // it.
    if (emission.What != Emission::Kind::kAnswer) {
      queue_.push_back({std::move(emission.Bytes), now});
      continue;
    }
    // The emission's own bytes are not sent; WriteOutput makes the stream's lines once the queue
    // is empty.
    if (emission.StartsStream) {
      streaming_ = true;
      continue;
    }
    Clock::time_point ready = now + std::chrono::milliseconds(switches.LatencyMs);
    stats_.FloorSeconds += switches.LatencyMs / 1000.0;
    if (emission.RateAfter) stats_.FloorSeconds += switches.RatePauseMs / 1000.0;
    const int lineRate = LineRateLocked();
    std::string bytes;
    for (size_t i = 0; i < switches.GarbageBytes; ++i) {
      noise_ = noise_ * 1664525u + 1013904223u;
      char c = static_cast<char>(noise_ >> 24);
      // CR and LF are replaced so that the noise cannot end a line by chance.
      bytes += (c == '\r' || c == '\n') ? '\x7F' : c;
    }
    bytes += emission.Bytes;
    if (lineRate > 0) {
      // What the line may send at once (WriteOutput): the allowance that
      // grew while the command line came in and during the latency.
      const double rate = lineRate / 10.0;
      const double idle = static_cast<double>(lineBytesIn_) / rate + switches.LatencyMs / 1000.0;
      // Example: at 9600 baud the rate is 960 bytes a second. After a 10-byte command without
      // latency the burst is min(10, 9.6) = 9.6 bytes, so a 100-byte answer adds 90.4 / 960, about
      // 0.094 seconds.
      const double burst = std::min(idle * rate, std::max(1.0, rate / 100));
      stats_.FloorSeconds += std::max(0.0, static_cast<double>(bytes.size()) - burst) / rate;
    }
    lineBytesIn_ = 0;
    if (switches.StallAfterBytes >= 0 &&
        bytes.size() > static_cast<size_t>(switches.StallAfterBytes)) {
      auto cut = static_cast<size_t>(switches.StallAfterBytes);
      queue_.push_back({bytes.substr(0, cut), ready});
      // With StallMs 0 the tail is held until Run sees StallAfterBytes below 0. The rate change
      // travels with the tail, because it may take effect only after the whole answer is out.
      queue_.push_back({bytes.substr(cut), ready + std::chrono::milliseconds(switches.StallMs),
                        switches.StallMs == 0, emission.RateAfter});
    } else {
      queue_.push_back({std::move(bytes), ready, false, emission.RateAfter});
    }
  }
}

// Reads at the line's pace and hands the bytes to the phone, garbled when the two ends disagree on
// the rate. While receiving_ is set, Run does not poll for input, and calls are timed by
// PollTimeoutMs instead.
void PtyPhone::ReadInput(Clock::time_point now, bool readable) {
  const int lineRate = LineRateLocked();
  size_t limit = kReadBytes;
  if (lineRate <= 0) {
    receiving_ = false;
    if (!readable) return;
  } else if (!receiving_) {
    if (!readable) return;
    // The first byte is seen now: it has arrived once its ten bits have.
    receiving_ = true;
    inAllowance_ = 0;
    lastRead_ = now;
    return;
  } else {
    // As on the way out: at most 10 ms of the line's bytes at once.
    const double rate = lineRate / 10.0;
    inAllowance_ =
        std::min(inAllowance_ + std::chrono::duration<double>(now - lastRead_).count() * rate,
                 std::max(1.0, rate / 100));
    lastRead_ = now;
    // The fraction is cut off here but stays in inAllowance_: with 2.7 bytes allowed, two are read
    // and 0.7 carries over.
    limit = std::min(limit, static_cast<size_t>(inAllowance_));
    if (limit == 0) return;
  }
  char buffer[kReadBytes];
  ssize_t count = read(master_, buffer, limit);
  if (count > 0) {
    stats_.BytesReceived += static_cast<uint64_t>(count);
    if (lineRate > 0) stats_.FloorSeconds += static_cast<double>(count) * 10.0 / lineRate;
    lineBytesIn_ += static_cast<uint64_t>(count);
    inAllowance_ -= static_cast<double>(count);
    const int client = ClientRate();
    if (lineRate > 0 && now < deafUntil_) {
      Garble(buffer, static_cast<size_t>(count));  // the phone's end is still switching
    } else if (lineRate > 0 && client > 0 && client != lineRate) {
      // Example: the phone autobauds at 9600 and the client now sends "AT" at 115200. The read
      // starting with "A" sets heard_ to 115200 and passes unharmed; LineRateLocked then gives
      // 115200. Any other first byte leaves the rate alone and the read is garbled.
      if (rate_ == kAutobauding && (buffer[0] == 'A' || buffer[0] == 'a'))
        heard_ = client;  // autobauding: the "AT" at the new rate sets it
      else
        Garble(buffer, static_cast<size_t>(count));
    }
    phone_.Receive(std::string_view(buffer, static_cast<size_t>(count)));
  }
  int pending = 0;
  // Once the client's bytes are used up, Run polls for input again, and the next byte starts a
  // fresh allowance.
  if (receiving_ && (ioctl(master_, FIONREAD, &pending) != 0 || pending == 0)) receiving_ = false;
}

// Sends what is due and what the line rate allows, then returns; it does not wait. The allowance
// grows with the time since the last call up to its cap, so a long silence does not buy a long
// burst.
void PtyPhone::WriteOutput(Clock::time_point now) {
  const int lineRate = LineRateLocked();
  double rate = lineRate > 0 ? lineRate / 10.0 : 0;
  if (rate > 0) {
    // At most 10 ms of the line's bytes at once, and at least one byte.
    double elapsed = std::chrono::duration<double>(now - lastWrite_).count();
    allowance_ = std::min(allowance_ + elapsed * rate, std::max(1.0, rate / 100));
  }
  lastWrite_ = now;
  writeBlocked_ = false;
  while (true) {
    if (queue_.empty() && streaming_) {
      std::string chunk;
      while (chunk.size() < kReadBytes) chunk += kStreamLine;
      // Made only when the queue is empty, and of whole lines: 118 lines of 35 bytes, 4130 in all,
      // are the first to reach kReadBytes.
      queue_.push_back({std::move(chunk), now});
    }
    if (queue_.empty()) return;
    Pending& head = queue_.front();
    // Only the head is looked at, so a held or later entry also keeps back those behind it. This
    // preserves the order of the output.
    if (head.held || head.readyAt > now) return;
    if (head.bytes.empty()) {
      // An entry with a rate change stays queued after its last byte, and the change is made here.
      // heard_ must be set before rate_: LineRateLocked still gives the old rate then, so
      // autobauding starts from the rate in use.
      if (head.rateAfter) {
        // The new rate from now on, after the phone's pause to switch.
        if (*head.rateAfter == kAutobauding) heard_ = LineRateLocked();
        rate_ = *head.rateAfter;
        deafUntil_ = now + std::chrono::milliseconds(phone_.GetSwitches().RatePauseMs);
      }
      queue_.pop_front();
      return;  // the next bytes go at the new rate
    }
    size_t count = head.bytes.size();
    if (rate > 0) count = std::min(count, static_cast<size_t>(allowance_));
    if (count == 0) return;
    // A copy is garbled, not the queue, so bytes the pty does not accept are still intact for the
    // next attempt.
    std::string bytes = head.bytes.substr(0, count);
    const int client = ClientRate();
    if (lineRate > 0 && client > 0 && client != lineRate) Garble(bytes.data(), bytes.size());
    ssize_t written = write(master_, bytes.data(), count);
    if (written <= 0) {  // the pty is full: POLLOUT tells when to go on
      writeBlocked_ = true;
      return;
    }
    stats_.BytesSent += static_cast<uint64_t>(written);
    if (rate > 0) allowance_ -= static_cast<double>(written);
    head.bytes.erase(0, static_cast<size_t>(written));
    // An entry with a rate change is left for the next turn of the loop, which applies the change
    // and removes it.
    if (head.bytes.empty() && !head.rateAfter) queue_.pop_front();
  }
}

int PtyPhone::PollTimeoutMs(Clock::time_point now) const {
  auto untilMs = [&](Clock::time_point when) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
    // The cast cuts off part of a millisecond, so one is added to avoid waking too early: 2.7 ms
    // gives 3. A time well past gives 0.
    return static_cast<int>(std::clamp<long long>(ms + 1, 0, kMaxPollMs));
  };
  int timeout = kMaxPollMs;
  const int lineRate = LineRateLocked();
  if (!queue_.empty() && !queue_.front().held) timeout = untilMs(queue_.front().readyAt);
  if (lineRate > 0 && (!queue_.empty() || streaming_)) {
    double rate = lineRate / 10.0;
    if (allowance_ < 1)
      timeout = std::min(timeout, static_cast<int>((1 - allowance_) / rate * 1000) + 1);
  }
  if (nextCellChange_ != Clock::time_point::max())
    timeout = std::min(timeout, untilMs(nextCellChange_));
  if (receiving_ && lineRate > 0) {
    double rate = lineRate / 10.0;
    // The wait until one whole byte is allowed: at 300 baud, 30 bytes a second, an empty allowance
    // gives 33 + 1 = 34 ms.
    int next = inAllowance_ >= 1 ? 0 : static_cast<int>((1 - inAllowance_) / rate * 1000) + 1;
    timeout = std::min(timeout, next);
  }
  return timeout;
}

// The lock is free only around poll and the draining of the pipe; this is when other threads get
// at the phone. Each pass reads, lets the phone react, queues its output, writes, and then wakes
// the waiters.
void PtyPhone::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    Clock::time_point now = Clock::now();
    // Only what can be done now wakes the phone: bytes it may take, room in
    // a pty that was full. Latency, the line rate and a stall are waited
    // out in the timeout, never in a loop.
    short events = static_cast<short>((receiving_ ? 0 : POLLIN) | (writeBlocked_ ? POLLOUT : 0));
    pollfd fds[2] = {{master_, events, 0}, {wakeRead_, POLLIN, 0}};
    int timeout = PollTimeoutMs(now);
    lock.unlock();
    poll(fds, 2, timeout);
    char drain[64];
    while (read(wakeRead_, drain, sizeof drain) > 0) {
    }
    lock.lock();
    if (stopping_) break;
    now = Clock::now();
    ReadInput(now, (fds[0].revents & POLLIN) != 0);
    const Switches& switches = phone_.GetSwitches();
    if (switches.CellChangeMs <= 0) {
      nextCellChange_ = Clock::time_point::max();
    } else if (nextCellChange_ == Clock::time_point::max()) {
      // The first pass with the switch on only sets the time; the first move comes one full
      // interval later.
      nextCellChange_ = now + std::chrono::milliseconds(switches.CellChangeMs);
    } else if (now >= nextCellChange_) {
      phone_.NextCell();
      nextCellChange_ = now + std::chrono::milliseconds(switches.CellChangeMs);
    }
    if (!switches.EndlessStream && streaming_) {
      streaming_ = false;
      // Drops the unsent rest of the stream and whatever waits behind it. This must come before
      // Queue below, or the answers of this pass would be lost too.
      queue_.clear();
    }
    if (switches.StallAfterBytes < 0)
      for (Pending& pending : queue_) pending.held = false;
    // Taken after the input and the cell change, so an answer or a +CREG report they cause can go
    // out in the same pass.
    Queue(phone_.TakeOutput(), now);
    WriteOutput(now);
    progress_.notify_all();
  }
}

}  // namespace phonesim
