// The object store of the simulated phone: logos, melodies, cards, calendar (AT^SBNR, AT^SBNW).
#include "sim/area.h"

namespace phonesim {

// Not built yet: the phone answers none of these commands.
std::unique_ptr<Area> MakeObjectsArea(Phone&) {
  return nullptr;
}

}  // namespace phonesim
