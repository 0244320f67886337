#pragma once
// The simulated phone on a pseudo-terminal, for tests, `kavlor --demo` and
// the kavlor-phonesim program.
//
//   phonesim::Options options;                    // maker profile, demo state
//   options.PhoneProfile = phonesim::Profile::kGeneric;
//   phonesim::PtyPhone phone(options);
//   phone.Start();                                // false: phone.Error() says why
//   open(phone.DevicePath().c_str(), ...);        // the client's end, raw 8N1
//   phone.Commands();                             // {"ATZ", "ATE0", ...} in order
//   phone.UnknownCommands();                      // lines it did not know
//   phone.WaitForCommands(7);                     // a line may still be in the pty
//   phone.WaitForBytes(n);                        // the phone has read n bytes in all
//   phone.WaitIdle();                             // (after WaitForCommands) all sent
//   phone.GetStats();                             // bytes each way, command lines
//   phone.ChangeSwitches([](phonesim::Switches& s) { s.NoAnswer = true; });
//   phone.WithPhone([](phonesim::Phone& p) { p.Core().Registration = 5; });
//   phone.SetCell(0x2AF8, 0x0D60);                // "+CREG: ..." after AT+CREG=2
//   phone.Reboot();                               // settings lost, echo back on
//   phone.Stop();                                 // also done by the destructor
//
// Realism and fault switches (sim/phone.h, Switches): LatencyMs, Baud,
// CellChangeMs, NoAnswer, SilentAfter, GarbageBytes, ErrorFor/ErrorForCme,
// DropPrompt, RebootOn, StallAfterBytes/StallMs, EndlessStream, Leftover,
// AtzResetsMemories, NotFoundForEmpty, UssdBeforeOk, and the line damage:
// NoiseBefore, StaleBefore (DamageTimes), EchoFault, LfOnly,
// UnsolicitedBetween, UnsolicitedInside; the line rate's IprRefused,
// FixedRate, AtzRestoresRate, RatePauseMs. They may be changed at any time;
// the phone's own thread picks them up at once. The line rate paces both
// ways: the phone takes the client's bytes at that rate too. AT+IPR changes
// it; the client's termios speed is its side of the line, and bytes between
// ends at different rates arrive as garbage either way.
// A SIM that waits for its PIN: options.SimPinWanted = true.
// An area's state: phone.WithPhone([](Phone& p) { p.Get<SomeArea>()->...; }).
// A test's own command (a long answer, an error after a long line):
//   phone.WithPhone([](Phone& p) { p.Table().Add("+KTEST", [](Exchange& x) {
//     x.Line(std::string(40, 'x')); return Final::Cme(kCmeNotFound); }); });
// WithPhone and ChangeSwitches lock the phone: never call them from a handler.
// The phone links nothing of the client (src/): keep it that way.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/phone.h"

namespace phonesim {

struct Options {
  Profile PhoneProfile = Profile::kMaker;
  Seed Seeding = Seed::kDemo;
  std::string StatePath;   // load the phone from this state file (instead of Seeding)
  std::string LinkPath;    // a symbolic link to the device, removed by Stop
  std::string LogPath;     // every line in and out, unknown commands marked "!!!"
  std::string ReplayPath;  // answer from this recorded trace
  Switches InitialSwitches;
  bool SimPinWanted = false;  // the SIM waits for its PIN at start (the PIN lock on)
};

struct Stats {
  uint64_t BytesReceived = 0;
  uint64_t BytesSent = 0;
  uint64_t CommandLines = 0;
  // The line's floor: the least time a client could have taken for the same
  // command lines. Per line: its bytes in at the rate, the latency, and the
  // answer's bytes beyond those sent at once after the latency, at the rate.
  double FloorSeconds = 0;

  Stats& operator+=(const Stats& other);
  Stats operator-(const Stats& other) const;
};

class PtyPhone {
 public:
  explicit PtyPhone(Options options = {});
  ~PtyPhone();
  PtyPhone(const PtyPhone&) = delete;
  PtyPhone& operator=(const PtyPhone&) = delete;

  // Opens the pty (and the link, state file, replay, log) and starts the
  // phone's thread. False with Error() set when any of it fails.
  bool Start();
  // Stops the thread, closes the pty and removes the link. Idempotent.
  void Stop();
  bool Running() const { return thread_.joinable(); }
  // The slave device, e.g. "/dev/pts/7"; empty before Start.
  const std::string& DevicePath() const { return devicePath_; }
  const std::string& Error() const { return error_; }

  std::vector<std::string> Commands() const;
  std::vector<std::string> UnknownCommands() const;
  void ClearCommands();
  // Waits until at least `count` command lines have arrived.
  bool WaitForCommands(size_t count, int timeoutMs = 2000);
  // Waits until the phone has read `total` bytes since Start.
  bool WaitForBytes(uint64_t total, int timeoutMs = 2000);
  // Waits until the phone has read every byte sent to it and written every
  // byte it has to send (not while a stall or a stream holds output). Bytes
  // the client has just written may not have reached the phone's end of the
  // pty yet: wait for their command line (WaitForCommands) first.
  bool WaitIdle(int timeoutMs = 2000);

  Switches GetSwitches() const;
  void SetSwitches(const Switches& switches);
  template <class F>
  void ChangeSwitches(F&& change) {
    {
      std::lock_guard lock(mutex_);
      change(phone_.GetSwitches());
    }
    Wake();
  }
  // Runs `access` on the phone under its lock (state, areas, Core()).
  template <class F>
  decltype(auto) WithPhone(F&& access) {
    struct Waker {
      PtyPhone* self;
      ~Waker() { self->Wake(); }
    } waker{this};
    std::lock_guard lock(mutex_);
    return access(phone_);
  }

  // The phone restarts: settings lost, echo on, output not yet sent dropped.
  void Reboot();
  void SetCell(int lac, int cell);
  void SetRegistration(int status);
  void SendUnsolicited(std::string_view line);
  // The answer of `line` (run now, on the phone's state) is left over for
  // the next command line, as from a client killed while it arrived.
  void LeaveAnswerOf(const std::string& line);
  bool SaveState(const std::string& path, std::string& error);
  Stats GetStats() const;
  // The rate the phone's line runs at now; 0: no limit (Switches::Baud 0).
  int LineRate() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Pending {
    std::string bytes;
    Clock::time_point readyAt;
    bool held = false;               // stalled until the stall switch is cleared
    std::optional<int> rateAfter{};  // Emission::RateAfter, once these bytes are out
  };

  void Run();
  void Wake();
  void Queue(std::vector<Emission> output, Clock::time_point now);
  void ReadInput(Clock::time_point now, bool readable);
  void WriteOutput(Clock::time_point now);
  int PollTimeoutMs(Clock::time_point now) const;
  int LineRateLocked() const;
  // The rate the client's end is set to (its termios speed); 0: unknown.
  int ClientRate() const;
  // What bytes sent at another rate than the receiver's turn into.
  void Garble(char* bytes, size_t count);
  bool IdleLocked() const;
  void Fail(std::string message);

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable progress_;
  Phone phone_;
  std::thread thread_;
  bool stopping_ = false;
  int master_ = -1;
  int slave_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::string devicePath_;
  std::string linkPath_;
  std::string error_;
  std::ofstream log_;
  Clock::time_point started_;
  std::deque<Pending> queue_;
  bool streaming_ = false;
  double allowance_ = 0;  // bytes the emulated line may send now
  Clock::time_point lastWrite_;
  bool writeBlocked_ = false;  // the pty was full: wait for POLLOUT
  // The client's bytes at the line rate: taken as they would have arrived
  // since the first of them was seen.
  bool receiving_ = false;
  double inAllowance_ = 0;
  Clock::time_point lastRead_;
  // The rate setting in force on the line (AT+IPR's once its OK went out),
  // the rate autobauding found, and the end of the pause after a change.
  int rate_ = kStoredRate;
  int heard_ = 0;
  Clock::time_point deafUntil_;
  Clock::time_point nextCellChange_;
  uint32_t noise_ = 0x2545F491;
  Stats stats_;
  uint64_t lineBytesIn_ = 0;  // received since the last answer, for the floor
};

}  // namespace phonesim
