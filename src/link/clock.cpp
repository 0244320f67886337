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

void SteadyClock::Gather() {
  // About 23 bytes at 115200 baud, 4 at 19200: far below any time-out.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace kavlor
