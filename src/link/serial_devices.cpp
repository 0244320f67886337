/*
 * Builds the device list from two directory scans: first the links in serial/by-id, then the plain
 * tty nodes whose names start with a known prefix. Each scan is sorted by itself before the two
 * are joined, so by-id entries stay in front whatever their paths. A device with a by-id link
 * therefore appears twice, once under each name.
 */
#include "link/serial_devices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace kavlor {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which the callers take as "no label" or "no
// port".
std::string ReadFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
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
  // With the error code, a missing folder gives an empty loop instead of an exception.
  for (const auto& entry : fs::directory_iterator(fs::path(devRoot) / "serial/by-id", ec)) {
    devices.push_back({entry.path().string(), "by-id", entry.path().filename().string()});
  }
  SortByPath(devices);
  const std::pair<const char*, const char*> families[] = {
      {"ttyUSB", "usb"}, {"ttyACM", "acm"}, {"rfcomm", "bluetooth"}, {"ttyS", "builtin"}};
  std::vector<SerialDeviceInfo> plain;
  for (const auto& entry : fs::directory_iterator(devRoot, ec)) {
    std::string name = entry.path().filename().string();
    for (const auto& [prefix, kind] : families) {
      if (name.rfind(prefix, 0) != 0) continue;
      std::string label;
      if (std::string(kind) == "builtin") {
        // The kernel creates placeholders for absent 8250 ports: type 0.
        std::string type = ReadFirstLine(fs::path(sysRoot) / name / "type");
        // Leaves only the loop over families: this entry is dropped and the scan goes on.
        if (type.empty() || type == "0") break;
      } else {
        label = ReadFirstLine(fs::path(sysRoot) / name / "device/../product");
      }
      plain.push_back({entry.path().string(), kind, label});
      break;
    }
  }
  SortByPath(plain);
  devices.insert(devices.end(), plain.begin(), plain.end());
  return devices;
}

}  // namespace kavlor
