// The short look at a device of the port dialog and `kavlor ports --probe`.
#include "services/device_probe.h"

#include "integration/sim_fixture.h"

namespace kavlor::testing {
namespace {

class DeviceProbeTest : public SimLinkTest {
 protected:
  DeviceProbe Probe() {
    return ProbeDevice(MakeSystemSerialPort(), ui, clock, phone().DevicePath(), 19200);
  }
};

TEST_F(DeviceProbeTest, TellsTheMakersPhoneFromAPlainModem) {
  ASSERT_TRUE(StartPhone(phonesim::Profile::kMaker));
  DeviceProbe maker = Probe();
  EXPECT_TRUE(maker.Phone);
  EXPECT_TRUE(maker.Extensions);
  EXPECT_EQ(maker.Manufacturer, "MOBILIX");

  ASSERT_TRUE(StartPhone(phonesim::Profile::kGeneric));
  DeviceProbe modem = Probe();
  EXPECT_TRUE(modem.Phone);
  EXPECT_FALSE(modem.Extensions);
  EXPECT_TRUE(ui.Errors.empty());
}

// Two short tries and nothing more: no re-initialisation of a device that
// never answered, no error box.
TEST_F(DeviceProbeTest, ASilentDeviceCostsTwoShortTries) {
  ASSERT_TRUE(StartPhone());
  phone().ChangeSwitches([](phonesim::Switches& s) { s.NoAnswer = true; });
  const int64_t started = clock.NowCentis();
  DeviceProbe silent = Probe();
  EXPECT_EQ(silent.OpenResult, kOpenOk);
  EXPECT_FALSE(silent.Phone);
  EXPECT_EQ(phone().Commands(), (std::vector<std::string>{"AT", "AT"}));
  EXPECT_LE(clock.NowCentis() - started, 300);
  EXPECT_TRUE(ui.Errors.empty());
}

TEST_F(DeviceProbeTest, AMissingDeviceGivesTheOpenResult) {
  DeviceProbe missing = ProbeDevice(MakeSystemSerialPort(), ui, clock, "/dev/kavlor-none", 19200);
  EXPECT_EQ(missing.OpenResult, kOpenUnavailable);
  EXPECT_FALSE(missing.Phone);
  EXPECT_TRUE(ui.Errors.empty());
}

}  // namespace
}  // namespace kavlor::testing
