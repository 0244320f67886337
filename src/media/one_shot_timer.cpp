/*
 * Two timers that each hold one callback and a deadline: one sleeps through real time inside Run,
 * the other moves its own clock to the deadline when fired.
 */
#include "media/one_shot_timer.h"

#include <algorithm>
#include <thread>

namespace kavlor {

void LoopOneShotTimer::Start(uint32_t ms, std::function<void()> fire) {
  deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  fire_ = std::move(fire);
}

void LoopOneShotTimer::Run(const std::function<bool()>& stop, int sliceMs) {
  const auto slice = std::chrono::milliseconds(std::max(1, sliceMs));
  while (fire_ && !stop()) {
    auto now = std::chrono::steady_clock::now();
    if (now < deadline_) {
      // With 120 ms left and a slice of 50, it sleeps about 50, 50 and 20, asking `stop` in
      // between.
      std::this_thread::sleep_for(
          std::min<std::chrono::steady_clock::duration>(deadline_ - now, slice));
      continue;
    }
    // The call may start the next one.
    auto fire = std::move(fire_);
    fire_ = nullptr;
    fire();
  }
}

void FakeOneShotTimer::Start(uint32_t ms, std::function<void()> fire) {
  Started.push_back(ms);
  deadline_ = now_ + ms;
  fire_ = std::move(fire);
}

bool FakeOneShotTimer::Fire() {
  if (!fire_) return false;
  now_ = deadline_;
  auto fire = std::move(fire_);
  // Emptied before the call, so that a callback which starts the timer again is not wiped out
  // afterwards.
  fire_ = nullptr;
  fire();
  return true;
}

int FakeOneShotTimer::FireAll() {
  int fired = 0;
  while (Fire()) ++fired;
  return fired;
}

}  // namespace kavlor
