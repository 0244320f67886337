// Clock, language, ring and alert settings of the simulated phone (AT+CCLK, AT^SLNG, ...).
#include "sim/area.h"

namespace phonesim {

// Not built yet: the phone answers none of these commands.
std::unique_ptr<Area> MakePhoneSettingsArea(Phone&) {
  return nullptr;
}

}  // namespace phonesim
