/*
 * Supplies real monotonic time and thread-blocking waits to the channel.
 */
#include "link/clock.h"

#include <chrono>
#include <thread>

namespace kavlor {

int64_t SteadyClock::NowCentis() {
  using namespace std::chrono;
  // Division truncates: 1239 ms gives 123.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

void SteadyClock::Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace kavlor
