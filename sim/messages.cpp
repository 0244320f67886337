// The message stores of the simulated phone (AT+CPMS, AT+CMGL, AT+CMGS, AT+CMGW, ...).
#include "sim/area.h"

namespace phonesim {

// Not built yet: the phone answers none of these commands.
std::unique_ptr<Area> MakeMessagesArea(Phone&) {
  return nullptr;
}

}  // namespace phonesim
