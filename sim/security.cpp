// SIM locks, forwarding and calls of the simulated phone (AT+CPIN, AT+CLCK, AT+CCFC, ATD, ...).
#include "sim/area.h"

namespace phonesim {

// Not built yet: the phone answers none of these commands.
std::unique_ptr<Area> MakeSecurityArea(Phone&) {
  return nullptr;
}

}  // namespace phonesim
