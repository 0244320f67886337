// Networks and preferred operators of the simulated phone (AT+COPS, AT+COPN, AT^SPLR, AT^SPLW).
#include "sim/area.h"

namespace phonesim {

// Not built yet: the phone answers none of these commands.
std::unique_ptr<Area> MakeNetworksArea(Phone&) {
  return nullptr;
}

}  // namespace phonesim
