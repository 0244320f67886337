#pragma once
// ModemManager, the system service that opens every new modem port to probe
// and drive it: before a job opens a port the service has taken, the job
// asks it over the system bus to leave that device alone until the job ends
// (an inhibition, which the service drops by itself when our connection to
// the bus goes away, so a killed job releases it too).
//
//   ModemManagerGuard guard(MakeSystemModemManager(), notice);
//   guard.Inhibit("/dev/ttyACM0");   // before the open
//   ... the job ...
//   guard.Release();                  // or the guard's end
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kavlor {

struct ManagedModem {
  std::string object;  // its object path, /org/freedesktop/ModemManager1/Modem/N
  std::string device;  // its physical device's uid (the Modem's Device property)
};

// The service as the system bus shows it: one platform file over sd-bus,
// and an in-memory fake for tests.
class ModemManager {
 public:
  virtual ~ModemManager() = default;
  // Whether the service runs (it is never started by asking).
  virtual bool Running() = 0;
  // The modem whose Ports name the device at `devicePath` (PortNameMatches).
  virtual std::optional<ManagedModem> ModemOfPort(const std::string& devicePath) = 0;
  // InhibitDevice(uid, inhibit). An empty text on success, else the
  // service's reason (UTF-8).
  virtual std::string InhibitDevice(const std::string& uid, bool inhibit) = 0;
};

// The service on the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else the
// standard socket); nullptr where there is no bus or the program was built
// without D-Bus.
std::unique_ptr<ModemManager> MakeSystemModemManager();

// One job's inhibition of the device behind a port.
class ModemManagerGuard {
 public:
  using Notice = std::function<void(const std::string&)>;
  ModemManagerGuard(std::unique_ptr<ModemManager> manager, Notice notice);
  ~ModemManagerGuard();
  ModemManagerGuard(const ModemManagerGuard&) = delete;
  ModemManagerGuard& operator=(const ModemManagerGuard&) = delete;

  // Before opening `devicePath` (resolved, /dev/...): inhibits the modem
  // that has it, telling the user so, or why the service refused and the
  // ways out. Returns whether the device is inhibited now.
  bool Inhibit(const std::string& devicePath);
  // After an open of `devicePath` was refused as busy: when the service
  // runs but has no modem on it yet, it is most likely still probing the
  // port; the user is told so, with the udev tag that keeps it away.
  void ExplainBusy(const std::string& devicePath);
  // Gives the device back to the service.
  void Release();

 private:
  ModemManager* Manager();

  std::unique_ptr<ModemManager> manager_;
  Notice notice_;
  std::string inhibited_;  // the uid while inhibited
};

// Whether ModemManager's name of a port (the kernel's: "ttyUSB0", "pts/3")
// is the device at `devicePath`.
bool PortNameMatches(const std::string& portName, const std::string& devicePath);

}  // namespace kavlor
