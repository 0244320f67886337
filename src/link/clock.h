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
  // The channel waited up to `ms` for input and got none.
  virtual void Idle(int ms) { (void)ms; }
};

class SteadyClock final : public Clock {
 public:
  int64_t NowCentis() override;
};

class FakeClock final : public Clock {
 public:
  explicit FakeClock(int64_t stepCentis = 10) : step_(stepCentis) {}
  int64_t NowCentis() override { return now_; }
  void Idle(int) override { now_ += step_; }
  void Advance(int64_t centis) { now_ += centis; }

 private:
  int64_t now_ = 0;
  int64_t step_;
};

}  // namespace kavlor
