// The phonebook memories of the simulated phone (AT+CPBS, AT+CPBR, AT+CPBW).
#include "sim/area.h"

namespace phonesim {

// Not built yet: the phone answers none of these commands.
std::unique_ptr<Area> MakePhonebookArea(Phone&) {
  return nullptr;
}

}  // namespace phonesim
