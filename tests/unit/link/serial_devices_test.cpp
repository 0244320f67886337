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
  // sysfs as the kernel lays it out: /sys/class/tty/NAME/device leads into
  // the device tree, to the usb-serial port under its interface (ttyUSB)
  // or to the interface itself (ttyACM); the USB device above has the ids.
  const std::string devices = root / "devices/usb1";
  auto usbDevice = [&](const std::string& name, const std::string& vendor,
                       const std::string& product, const std::string& serial) {
    const std::string folder = devices + "/" + name;
    fs::create_directories(folder);
    WriteFile(folder + "/idVendor", vendor.substr(0, 4) + "\n");
    WriteFile(folder + "/idProduct", vendor.substr(5) + "\n");
    WriteFile(folder + "/manufacturer", product.substr(0, product.find(' ')) + "\n");
    WriteFile(folder + "/product", product + "\n");
    if (!serial.empty()) WriteFile(folder + "/serial", serial + "\n");
    return folder;
  };
  auto driver = [&](const std::string& port, const std::string& name) {
    fs::create_directories(root / ("drivers/" + name));
    fs::create_symlink(root / ("drivers/" + name), port + "/driver");
  };
  const std::string bridge = usbDevice("1-2", "0403:6001", "FTDI Kavlor Phone", "A1B2");
  fs::create_directories(bridge + "/1-2:1.0/ttyUSB0");
  driver(bridge + "/1-2:1.0/ttyUSB0", "ftdi_sio");
  fs::create_directories(sys + "/ttyUSB0");
  fs::create_symlink(bridge + "/1-2:1.0/ttyUSB0", sys + "/ttyUSB0/device");
  const std::string modem = usbDevice("1-3", "1e2d:0053", "Kavlor Modem", "");
  fs::create_directories(modem + "/1-3:1.0");
  driver(modem + "/1-3:1.0", "cdc_acm");
  WriteFile(modem + "/1-3:1.0/bInterfaceProtocol", "01\n");  // AT commands (V.250)
  fs::create_directories(sys + "/ttyACM3");
  fs::create_symlink(modem + "/1-3:1.0", sys + "/ttyACM3/device");
  // A board that speaks no AT commands: never tried.
  const std::string board = usbDevice("1-4", "2341:0043", "Arduino Uno", "");
  fs::create_directories(board + "/1-4:1.0");
  driver(board + "/1-4:1.0", "cdc_acm");
  WriteFile(board + "/1-4:1.0/bInterfaceProtocol", "00\n");
  fs::create_directories(sys + "/ttyACM0");
  fs::create_symlink(board + "/1-4:1.0", sys + "/ttyACM0/device");
  for (const char* name : {"ttyS1", "ttyS0", "rfcomm0", "ttyACM0", "ttyACM3", "tty0", "console"}) {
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
                                             dev + "/rfcomm0", dev + "/ttyACM0", dev + "/ttyACM3",
                                             dev + "/ttyS0", dev + "/ttyUSB0"}));
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"by-id", "bluetooth", "acm", "acm", "builtin", "usb"}));
  // Where to look when the user never chose: the modem, the bridge, the UART.
  EXPECT_EQ(PhoneCandidates(found),
            (std::vector<std::string>{dev + "/ttyACM3", dev + "/ttyUSB0", dev + "/ttyS0"}));
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().label, "usb-Kavlor_Phone_42-if00");
  EXPECT_EQ(found.back().label, "FTDI Kavlor Phone");
  EXPECT_EQ(DeviceDetails(found.back()), "FTDI Kavlor Phone, FTDI, 0403:6001, ftdi_sio, č. A1B2");
  const SerialDeviceInfo& acm = found[3];
  EXPECT_EQ(acm.vendor, "Kavlor");
  EXPECT_EQ(acm.model, "Kavlor Modem");
  EXPECT_EQ(acm.usbId, "1e2d:0053");
  EXPECT_EQ(acm.driver, "cdc_acm");
  EXPECT_EQ(acm.serial, "");
  // A port with nothing known of it has no details.
  EXPECT_EQ(DeviceDetails(found[1]), "");
  // The link leads to the phone itself.
  EXPECT_EQ(fs::canonical(found.front().path), fs::canonical(phone.DevicePath()));
}

TEST(SerialDevices, AMissingTreeGivesNoDevices) {
  TempFolder root;
  EXPECT_TRUE(ListSerialDevices(root / "none", root / "none").empty());
}

}  // namespace
}  // namespace kavlor::testing
