/*
 * Finds serial ports by reading two directory trees and turns them into lists and text for
 * choosing a port. ListSerialDevices walks the device folder and, for ports outside by-id, lets
 * ReadUsbDetails fill in what sysfs knows. PhoneCandidates then filters and orders that result,
 * and DeviceDetails puts one entry into words. Nothing is opened as a serial port here, so listing
 * does not disturb a connected device.
 */
#include "link/serial_devices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace kavlor {
namespace {

namespace fs = std::filesystem;

// A missing file gives an empty string, which callers read as "not known".
std::string ReadFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The USB device a tty belongs to: the nearest folder above its `device`
// link that has USB ids (two levels up for usb-serial bridges, one for
// cdc_acm modems).
void ReadUsbDetails(const fs::path& ttyEntry, SerialDeviceInfo& device) {
  std::error_code ec;
  // The links must be resolved first, because the search below climbs the real device tree by
  // parent folders.
  const fs::path port = fs::canonical(ttyEntry / "device", ec);
  if (ec) return;
  device.driver = fs::canonical(port / "driver", ec).filename().string();
  if (ec) device.driver.clear();
  if (device.driver == "cdc_acm") {
    const std::string protocol = ReadFirstLine(port / "bInterfaceProtocol");
    // The text is compared as two characters: "01" passes, while "00", "ff" and a missing file
    // leave the port out of PhoneCandidates.
    device.atCommands = protocol >= "01" && protocol <= "06" && protocol.size() == 2;
  }
  fs::path folder = port;
  // Looks at the port's own folder and at most three above it, stopping at the root.
  for (int up = 0; up < 4 && !folder.empty() && folder != folder.root_path(); ++up) {
    if (fs::exists(folder / "idVendor", ec)) {
      device.vendor = ReadFirstLine(folder / "manufacturer");
      device.model = ReadFirstLine(folder / "product");
      device.serial = ReadFirstLine(folder / "serial");
      device.usbId = ReadFirstLine(folder / "idVendor") + ":" + ReadFirstLine(folder / "idProduct");
      return;
    }
    folder = folder.parent_path();
  }
}

void SortByPath(std::vector<SerialDeviceInfo>& devices) {
  std::sort(devices.begin(), devices.end(),
            [](const auto& a, const auto& b) { return a.path < b.path; });
}

}  // namespace

std::vector<SerialDeviceInfo> ListSerialDevices(const std::string& devRoot,
                                                const std::string& sysRoot) {
  std::vector<SerialDeviceInfo> devices;
  std::error_code ec;
  // With the error code passed, a missing by-id folder gives an empty loop instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(fs::path(devRoot) / "serial/by-id", ec)) {
    SerialDeviceInfo device;
    device.path = entry.path().string();
    device.kind = "by-id";
    device.label = entry.path().filename().string();
    devices.push_back(device);
  }
  SortByPath(devices);
  const std::pair<const char*, const char*> families[] = {
      {"ttyUSB", "usb"}, {"ttyACM", "acm"}, {"rfcomm", "bluetooth"}, {"ttyS", "builtin"}};
  std::vector<SerialDeviceInfo> plain;
  for (const auto& entry : fs::directory_iterator(devRoot, ec)) {
    std::string name = entry.path().filename().string();
    for (const auto& [prefix, kind] : families) {
      // A match at position 0 means the name starts with the prefix, so "ttyUSB0" is "usb" and
      // "ttyS0" is "builtin".
      if (name.rfind(prefix, 0) != 0) continue;
      SerialDeviceInfo device;
      device.path = entry.path().string();
      device.kind = kind;
      if (std::string(kind) == "builtin") {
        // The kernel creates placeholders for absent 8250 ports: type 0.
        std::string type = ReadFirstLine(fs::path(sysRoot) / name / "type");
        // Leaves only the family loop, before push_back, so the port is not listed.
        if (type.empty() || type == "0") break;
      }
      ReadUsbDetails(fs::path(sysRoot) / name, device);
      device.label = device.model;
      plain.push_back(device);
      break;
    }
  }
  SortByPath(plain);
  devices.insert(devices.end(), plain.begin(), plain.end());
  return devices;
}

std::vector<std::string> PhoneCandidates(const std::vector<SerialDeviceInfo>& devices) {
  std::vector<std::string> candidates;
  // The outer loop sets the priority: /dev/ttyACM1 comes before /dev/ttyUSB0 whatever their order
  // in the list. Within a kind the incoming order is kept.
  for (const char* kind : {"acm", "usb", "builtin"}) {
    for (const SerialDeviceInfo& device : devices) {
      if (device.kind == kind && device.atCommands) candidates.push_back(device.path);
    }
  }
  return candidates;
}

std::string DeviceDetails(const SerialDeviceInfo& device) {
  std::string details;
  auto add = [&](const std::string& part, const char* before = "") {
    // ":" is what usbId becomes when both id files were empty.
    if (part.empty() || part == ":") return;
    if (!details.empty()) details += ", ";
    details += before + part;
  };
  add(device.label);
  // Avoids printing the same name twice when maker and label agree.
  if (device.vendor != device.label) add(device.vendor);
  add(device.usbId);
  add(device.driver);
  add(device.serial, "č. ");  // en: "no. "
  return details;
}

}  // namespace kavlor
