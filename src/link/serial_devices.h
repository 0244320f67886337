#pragma once
// The serial devices of this machine a phone may hang on: USB cables,
// Bluetooth links and built-in ports, the stable by-id names first. Shared by
// the port dialog and `kavlor ports`.
#include <string>
#include <vector>

namespace kavlor {

struct SerialDeviceInfo {
  std::string path;   // what to open
  std::string kind;   // "by-id", "usb", "acm", "bluetooth", "builtin"
  std::string label;  // a readable name where the system gives one
};

// The devices under `devRoot`: the links of serial/by-id first, then ttyUSB*,
// ttyACM*, rfcomm* and the ttyS* that `sysRoot` shows as real ports, each
// group sorted by path. The roots are parameters so that tests can lay out a
// tree of their own.
std::vector<SerialDeviceInfo> ListSerialDevices(const std::string& devRoot = "/dev",
                                                const std::string& sysRoot = "/sys/class/tty");

}  // namespace kavlor
