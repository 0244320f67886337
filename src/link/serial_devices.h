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
  // What sysfs tells of a USB device: its maker and model as the device
  // names them, its serial number, "vendor:product" ids, and the kernel
  // driver of the port ("cdc_acm", "ftdi_sio", "pl2303", "serial8250").
  std::string vendor;
  std::string model;
  std::string serial;
  std::string usbId;
  std::string driver;
  // A CDC ACM device says whether it takes AT commands (its interface's
  // protocol, 1..6 in USB CDC); one that does not is a
  // board or a gadget that opening may reset, never a phone to try.
  bool atCommands = true;
};

// Where to look for a phone when the user never chose a port, in the order
// to try: USB modems and phones (CDC ACM taking AT commands), USB-serial
// bridges, then built-in ports whose UART exists. Bluetooth links (opening
// one calls the phone) and by-id names (the same devices again) are left out.
std::vector<std::string> PhoneCandidates(const std::vector<SerialDeviceInfo>& devices);

// The device's details in one line for a list: "Kavlor Phone, Kavlor,
// 0403:6001, ftdi_sio, č. A1B2" (only what is known).
std::string DeviceDetails(const SerialDeviceInfo& device);

// The devices under `devRoot`: the links of serial/by-id first, then ttyUSB*,
// ttyACM*, rfcomm* and the ttyS* that `sysRoot` shows as real ports, each
// group sorted by path. `sysRoot` is /sys/class/tty, whose entries' `device`
// links lead into the device tree. The roots are parameters so that tests
// can lay out a tree of their own.
std::vector<SerialDeviceInfo> ListSerialDevices(const std::string& devRoot = "/dev",
                                                const std::string& sysRoot = "/sys/class/tty");

}  // namespace kavlor
