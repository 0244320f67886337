// Identity and status of the simulated phone (AT+CGMI, AT+CGSN, AT+CBC, AT+CSQ, ...).
#include "sim/area.h"

namespace phonesim {

// Not built yet: the phone answers none of these commands.
std::unique_ptr<Area> MakeStatusArea(Phone&) {
  return nullptr;
}

}  // namespace phonesim
