// Built without D-Bus: no ModemManager to ask.
#include "link/modem_manager.h"

namespace kavlor {

std::unique_ptr<ModemManager> MakeSystemModemManager() {
  return nullptr;
}

}  // namespace kavlor
