#pragma once
// A one-shot timer for the MIDI player: Qt's timer in the desktop program,
// LoopOneShotTimer in the command line, FakeOneShotTimer in tests. At most
// one is pending; the callback runs on the caller's thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace kavlor {

class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  // Calls `fire` once after `ms` milliseconds, replacing a pending call.
  virtual void Start(uint32_t ms, std::function<void()> fire) = 0;
  virtual void Cancel() = 0;
  virtual bool Pending() const = 0;
};

// Fires from Run(), which sleeps until the deadline: the command line's loop.
class LoopOneShotTimer final : public OneShotTimer {
 public:
  void Start(uint32_t ms, std::function<void()> fire) override;
  void Cancel() override { fire_ = nullptr; }
  bool Pending() const override { return fire_ != nullptr; }
  // Runs pending calls until none is left or `stop` returns true; `stop` is
  // asked at least every `sliceMs` milliseconds.
  void Run(const std::function<bool()>& stop, int sliceMs = 50);

 private:
  std::chrono::steady_clock::time_point deadline_;
  std::function<void()> fire_;
};

// Time moves only when the test fires the pending call.
class FakeOneShotTimer final : public OneShotTimer {
 public:
  void Start(uint32_t ms, std::function<void()> fire) override;
  void Cancel() override { fire_ = nullptr; }
  bool Pending() const override { return fire_ != nullptr; }
  // Advances to the pending deadline and fires; false when nothing is pending.
  bool Fire();
  // Fires until nothing is pending; the number of calls fired.
  int FireAll();
  uint64_t NowMs() const { return now_; }

  std::vector<uint32_t> Started;  // every Start's delay, in order

 private:
  uint64_t now_ = 0;
  uint64_t deadline_ = 0;
  std::function<void()> fire_;
};

}  // namespace kavlor
