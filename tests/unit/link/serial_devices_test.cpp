// The serial devices offered to the user, from a device tree laid out by
// the test: a pseudo-terminal behind a by-id link and the usual families.
#include "link/serial_devices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sim/phone_sim.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

namespace fs = std::filesystem;

TEST(SerialDevices, ByIdNamesComeFirstAndPlaceholderPortsAreLeftOut) {
  phonesim::PtyPhone phone;
  ASSERT_TRUE(phone.Start()) << phone.Error();
  TempFolder root;
  const std::string dev = root / "dev";
  const std::string sys = root / "sys";
  fs::create_directories(dev + "/serial/by-id");
  fs::create_symlink(phone.DevicePath(), dev + "/serial/by-id/usb-Kavlor_Phone_42-if00");
  fs::create_symlink(phone.DevicePath(), dev + "/ttyUSB0");
  fs::create_directories(sys + "/ttyUSB0/device");
  WriteFile(sys + "/ttyUSB0/product", "Kavlor Phone\n");
  for (const char* name : {"ttyS1", "ttyS0", "rfcomm0", "ttyACM3", "tty0", "console"}) {
    WriteFile(dev + "/" + name, "");
  }
  fs::create_directories(sys + "/ttyS0");
  fs::create_directories(sys + "/ttyS1");
  WriteFile(sys + "/ttyS0/type", "4\n");  // a real 16550A
  WriteFile(sys + "/ttyS1/type", "0\n");  // the kernel's placeholder

  std::vector<SerialDeviceInfo> found = ListSerialDevices(dev, sys);

  std::vector<std::string> paths, kinds;
  for (const auto& device : found) {
    paths.push_back(device.path);
    kinds.push_back(device.kind);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{dev + "/serial/by-id/usb-Kavlor_Phone_42-if00",
                                             dev + "/rfcomm0", dev + "/ttyACM3", dev + "/ttyS0",
                                             dev + "/ttyUSB0"}));
  EXPECT_EQ(kinds, (std::vector<std::string>{"by-id", "bluetooth", "acm", "builtin", "usb"}));
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().label, "usb-Kavlor_Phone_42-if00");
  EXPECT_EQ(found.back().label, "Kavlor Phone");
  // The link leads to the phone itself.
  EXPECT_EQ(fs::canonical(found.front().path), fs::canonical(phone.DevicePath()));
}

TEST(SerialDevices, AMissingTreeGivesNoDevices) {
  TempFolder root;
  EXPECT_TRUE(ListSerialDevices(root / "none", root / "none").empty());
}

}  // namespace
}  // namespace kavlor::testing
