// What a job does with ModemManager, against an in-memory service: inhibit
// the modem that has the port for as long as the port is open, explain a
// refusal and a port the service is still probing, leave alone what is not
// its. (tests/cli/modem_manager_test.cpp has the real bus.)
#include "link/modem_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/serial_port.h"
#include "sim/phone_sim.h"

namespace kavlor::testing {
namespace {

// The state lives outside the fake because the guard or the port takes ownership of the fake; the
// test can still read the calls afterwards. An empty refuse means that inhibitions are granted.
struct FakeService {
  bool running = true;
  std::string port;    // the port name its modem lists
  std::string refuse;  // the reason it refuses inhibitions with
  std::vector<std::string> calls;
};

class FakeModemManager final : public ModemManager {
 public:
  explicit FakeModemManager(FakeService& service) : service_(service) {}
  bool Running() override { return service_.running; }
  std::optional<ManagedModem> ModemOfPort(const std::string& devicePath) override {
    if (!PortNameMatches(service_.port, devicePath)) return std::nullopt;
    return ManagedModem{"/org/freedesktop/ModemManager1/Modem/0", "/sys/devices/usb1/1-2"};
  }
  std::string InhibitDevice(const std::string& uid, bool inhibit) override {
    // The call is recorded before the outcome is decided, so a refused request shows up as well.
    // Releasing is never refused.
    service_.calls.push_back(uid + (inhibit ? " on" : " off"));
    return inhibit ? service_.refuse : "";
  }

 private:
  FakeService& service_;
};

TEST(ModemManagerGuard, InhibitsTheModemOfThePortWhileThePortIsOpen) {
  phonesim::PtyPhone phone;
  ASSERT_TRUE(phone.Start()) << phone.Error();
  FakeService service;
  const std::string path = phone.DevicePath();
  service.port = path.substr(5);  // "pts/N"
  std::vector<std::string> notices;
  SerialPortOptions options;
  options.notice = [&](const std::string& text) { notices.push_back(text); };
  // Both callbacks hold references to local variables. These are declared before the port, so they
  // are destroyed after it and stay valid even if closing happens in its destructor.
  options.modemManager = [&] { return std::make_unique<FakeModemManager>(service); };
  auto port = MakeSystemSerialPort(std::move(options));

  ASSERT_EQ(port->Open(path, 19200), kOpenOk);
  EXPECT_EQ(service.calls, std::vector<std::string>{"/sys/devices/usb1/1-2 on"});
  EXPECT_EQ(notices, std::vector<std::string>{"ModemManager nechá zařízení " + path +
                                              " do konce úlohy být"});
  port->Close();
  EXPECT_EQ(service.calls.back(), "/sys/devices/usb1/1-2 off");
  // A second Close must not release the modem again: the count stays at two, one "on" and one
  // "off".
  port->Close();
  EXPECT_EQ(service.calls.size(), 2u);
}

TEST(ModemManagerGuard, SaysWhyAndWhatHelpsWhereItCannotInhibit) {
  struct Case {
    const char* name;
    bool running;
    std::string port;
    std::string refuse;
    bool inhibited;
    std::string notice;  // a part of the only notice; empty: none
  };
  // Only a running service that lists this very port is asked, so the first two cases end silently
  // with false. A refusal also gives false, but with a notice that carries the service's reason
  // and a remedy; success gives a notice too.
  const Case cases[] = {
      {"not running", false, "ttyACM0", "", false, ""},
      {"another device", true, "ttyACM1", "", false, ""},
      {"refused", true, "ttyACM0", "Not authorized", false,
       "nepustil (Not authorized). Pomůže jedno z: značka udev ID_MM_DEVICE_IGNORE"},
      {"inhibited", true, "ttyACM0", "", true, "nechá zařízení /dev/ttyACM0 do konce úlohy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService service{c.running, c.port, c.refuse, {}};
    std::vector<std::string> notices;
    ModemManagerGuard guard(std::make_unique<FakeModemManager>(service),
                            [&](const std::string& text) { notices.push_back(text); });
    EXPECT_EQ(guard.Inhibit("/dev/ttyACM0"), c.inhibited);
    // This has to be an ASSERT, because the line below reads the first notice.
    ASSERT_EQ(notices.size(), c.notice.empty() ? 0u : 1u);
    if (!c.notice.empty()) {
      EXPECT_NE(notices[0].find(c.notice), std::string::npos) << notices[0];
    }
  }
}

TEST(ModemManagerGuard, ABusyPortWithoutAModemIsOneTheServiceIsStillProbing) {
  FakeService service{true, "ttyACM1", "", {}};
  std::vector<std::string> notices;
  ModemManagerGuard guard(std::make_unique<FakeModemManager>(service),
                          [&](const std::string& text) { notices.push_back(text); });
  // The silent case runs first, so the single notice counted later can only come from the second
  // call. That one asks about ttyACM0, for which the running service lists no modem.
  guard.ExplainBusy("/dev/ttyACM1");  // its modem's port: busy for another reason
  EXPECT_TRUE(notices.empty());
  guard.ExplainBusy("/dev/ttyACM0");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("právě zkoumá"), std::string::npos);
  EXPECT_NE(notices[0].find("ID_MM_DEVICE_IGNORE"), std::string::npos);
}

TEST(ModemManagerPorts, AreNamedAsTheKernelNamesThem) {
  EXPECT_TRUE(PortNameMatches("ttyUSB0", "/dev/ttyUSB0"));
  EXPECT_TRUE(PortNameMatches("pts/3", "/dev/pts/3"));
  // The whole name after "/dev/" must be equal: the last path part alone is not enough, nor is a
  // common beginning, which would confuse ttyUSB1 with ttyUSB10. An empty name matches nothing
  // here.
  EXPECT_FALSE(PortNameMatches("3", "/dev/pts/3"));
  EXPECT_FALSE(PortNameMatches("ttyUSB1", "/dev/ttyUSB10"));
  EXPECT_FALSE(PortNameMatches("", "/dev/ttyUSB0"));
}

}  // namespace
}  // namespace kavlor::testing
