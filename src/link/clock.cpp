#include "link/clock.h"

#include <chrono>

namespace kavlor {

int64_t SteadyClock::NowCentis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

}  // namespace kavlor
