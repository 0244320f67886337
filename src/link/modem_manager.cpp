#include "link/modem_manager.h"

namespace kavlor {

bool PortNameMatches(const std::string& portName, const std::string& devicePath) {
  std::string_view path = devicePath;
  if (path.starts_with("/dev/")) path.remove_prefix(5);
  return !portName.empty() && path == portName;
}

ModemManagerGuard::ModemManagerGuard(std::unique_ptr<ModemManager> manager, Notice notice)
    : manager_(std::move(manager)), notice_(std::move(notice)) {}

ModemManagerGuard::~ModemManagerGuard() {
  Release();
}

ModemManager* ModemManagerGuard::Manager() {
  if (!manager_ || !manager_->Running()) return nullptr;
  return manager_.get();
}

bool ModemManagerGuard::Inhibit(const std::string& devicePath) {
  Release();
  ModemManager* manager = Manager();
  if (!manager) return false;
  std::optional<ManagedModem> modem = manager->ModemOfPort(devicePath);
  if (!modem) return false;
  const std::string refused = manager->InhibitDevice(modem->device, true);
  if (refused.empty()) {
    inhibited_ = modem->device;
    // en: "ModemManager leaves device X alone until the job ends"
    if (notice_) notice_("ModemManager nechá zařízení " + devicePath + " do konce úlohy být");
    return true;
  }
  if (notice_) {
    // en: "ModemManager would not let go of device X (REASON). Any of these helps:
    //      the udev tag ID_MM_DEVICE_IGNORE for the device (see the README),
    //      `mmcli --inhibit-device=UID` in another terminal while the job runs,
    //      or `sudo systemctl stop ModemManager`."
    notice_("ModemManager zařízení " + devicePath + " nepustil (" + refused +
            "). Pomůže jedno z: značka udev ID_MM_DEVICE_IGNORE pro zařízení (viz README), "
            "mmcli --inhibit-device=" +
            modem->device +
            " v jiném terminálu po dobu úlohy, nebo sudo systemctl stop ModemManager.");
  }
  return false;
}

void ModemManagerGuard::ExplainBusy(const std::string& devicePath) {
  if (!inhibited_.empty() || !notice_) return;
  ModemManager* manager = Manager();
  if (!manager) return;
  if (manager->ModemOfPort(devicePath)) return;
  // en: "ModemManager is probably still probing device X: wait a moment, or keep it
  //      away with the udev tag ID_MM_DEVICE_IGNORE (see the README)."
  notice_("ModemManager možná zařízení " + devicePath +
          " právě zkoumá: chvíli počkejte, nebo ho od zařízení odkažte značkou udev "
          "ID_MM_DEVICE_IGNORE (viz README).");
}

void ModemManagerGuard::Release() {
  if (inhibited_.empty()) return;
  if (manager_) manager_->InhibitDevice(inhibited_, false);
  inhibited_.clear();
}

}  // namespace kavlor
