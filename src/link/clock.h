#pragma once
#include <cstdint>

namespace kavlor {

// Time for the channel's time-outs, in hundredths of a second on a monotonic
// scale. Production uses the steady clock; tests use FakeClock, which moves on
// only when the channel waits, so long time-outs cost no real time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowCentis() = 0;
  // How long one poll of the port may wait for input, in milliseconds.
  virtual int PollMs() const { return 10; }
  // The channel polled for PollMs() and nothing arrived.
  virtual void Idle() {}
  // Waits, for Pause.
  virtual void Sleep(int ms) = 0;
  // Part of an answer came and more is on its way: a moment's wait lets it
  // arrive in a few reads rather than one read per byte of a slow line.
  virtual void Gather() {}
};

class SteadyClock final : public Clock {
 public:
  int64_t NowCentis() override;
  void Sleep(int ms) override;
  void Gather() override;
};

// Advances `stepCentis` per empty poll; each poll waits `pollMs` of real time
// so that a peer in another thread (the simulator) can answer.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(int64_t stepCentis = 10, int pollMs = 10)
      : step_(stepCentis), pollMs_(pollMs) {}
  int64_t NowCentis() override { return now_; }
  int PollMs() const override { return pollMs_; }
  void Idle() override { now_ += step_; }
  void Sleep(int ms) override { now_ += ms / 10 + 1; }
  void Advance(int64_t centis) { now_ += centis; }

 private:
  int64_t now_ = 0;
  int64_t step_;
  int pollMs_;
};

}  // namespace kavlor
