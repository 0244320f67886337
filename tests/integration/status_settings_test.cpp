// Identity, status and phone settings over the real channel against the
// simulated phone, for both profiles.
#include "integration/phone_fixture.h"
#include "services/phone_settings.h"
#include "services/status.h"
#include "sim/phone_settings.h"
#include "sim/status.h"

namespace kavlor::testing {
namespace {

// Both helpers reach the simulator through WithPhone and touch its state only inside the callback,
// so new helpers should do the same.
class StatusSettingsTest : public PhoneTest {
 protected:
  // The lambda returns by value, so this is a snapshot. Call it again after each command whose
  // effect is to be seen.
  phonesim::SettingsState Settings() {
    return phone().WithPhone(
        [](phonesim::Phone& p) { return p.Get<phonesim::PhoneSettingsArea>()->State(); });
  }
  // Changes the raw number inside the simulated phone, so the next ReadSignal must bring it over
  // the channel.
  void SetSignal(int rssi) {
    phone().WithPhone(
        [&](phonesim::Phone& p) { p.Get<phonesim::StatusArea>()->State().Signal = rssi; });
  }
};

TEST_F(StatusSettingsTest, DeviceInfoOfTheMakersPhone) {
  ASSERT_TRUE(Ready());
  DeviceInfo info;
  ReadDeviceInfo(link(), info);
  EXPECT_TRUE(info.DeviceInfoRead);
  EXPECT_EQ(info.Manufacturer, "MOBILIX");
  EXPECT_EQ(info.Battery, "75 %");
  // On the scale of SignalLevels, two dB per step up from -113, -79 stands for a raw 17.
  EXPECT_EQ(info.Signal, "-79dB (-113..-51dB)");
  EXPECT_EQ(info.Registration, "2,1,\"2AF8\",\"0D57\"");
  EXPECT_EQ(info.Imsi, "230011234567890");
  EXPECT_EQ(info.SimNumber, "89420011234567890123");
  // The list is compared whole and in order, so an added, dropped or moved query fails here. The
  // service centre is read only afterwards and so is not in it.
  const std::vector<std::string> order{"AT+CGMI", "AT+CGMM",  "AT+CGMR",  "AT+CGSN", "AT+CBC",
                                       "AT+CSQ",  "AT+CREG?", "AT+COPS?", "AT+CIMI", "AT^SCID"};
  EXPECT_EQ(Sent("AT"), order);
  EXPECT_EQ(ReadServiceCentre(link()), "+420603052000");
}

TEST_F(StatusSettingsTest, AGenericModemHasNoSimNumberCommand) {
  ASSERT_TRUE(Ready(phonesim::Profile::kGeneric));
  DeviceInfo info;
  ReadDeviceInfo(link(), info);
  EXPECT_EQ(info.Manufacturer, "GENERIC");
  EXPECT_EQ(info.SimNumber, "");
  EXPECT_TRUE(Sent("AT^").empty());
}

TEST_F(StatusSettingsTest, SignalLevels) {
  ASSERT_TRUE(Ready());
  // 0 and 31 are the two ends: 62 dB over 31 steps makes 2 dB a step. 99 lies off the scale and
  // gives a bare question mark without the range.
  const std::pair<int, const char*> levels[] = {
      {0, "-113dB (-113..-51dB)"}, {31, "-51dB (-113..-51dB)"}, {99, "?"}};
  for (const auto& [rssi, text] : levels) {
    SetSignal(rssi);
    EXPECT_EQ(ReadSignal(link()), text);
  }
}

TEST_F(StatusSettingsTest, ClockAndLanguage) {
  ASSERT_TRUE(Ready());
  EXPECT_TRUE(SetClock(link(), 2004, 3, 7, 9, 5, 0));
  // The year is cut to two digits and every part is padded to two, so 2004, 3, 7 becomes 04/03/07.
  EXPECT_EQ(phone().Commands().back(), "AT+CCLK=\"04/03/07,09:05:00\"");
  EXPECT_TRUE(SetClock(link(), 2025, 12, 31, 23, 59, 58));
  EXPECT_EQ(Settings().Clock, "25/12/31,23:59:58");
  EXPECT_EQ(QueryLanguage(link()), 32);
  EXPECT_TRUE(SetLanguage(link(), 1));
  EXPECT_EQ(QueryLanguage(link()), 1);
  // A refused language shows up twice, as a false result and as the newest entry in the list of
  // errors.
  EXPECT_FALSE(SetLanguage(link(), 77));
  EXPECT_EQ(ui.Errors.back(), "Jazyk není podporován");
}

TEST_F(StatusSettingsTest, LanguageWithoutTheExtensionCommands) {
  ASSERT_TRUE(Ready(phonesim::Profile::kGeneric));
  EXPECT_EQ(QueryLanguage(link()), 0);
  // Must come before SetLanguage, because it proves that the 0 above was given without asking the
  // modem.
  EXPECT_TRUE(phone().Commands().empty());
  // Sent all the same, as the language dialog does; the modem refuses it.
  EXPECT_FALSE(SetLanguage(link(), 1));
  EXPECT_EQ(phone().Commands(), (std::vector<std::string>{"AT^SLNG=1"}));
  EXPECT_EQ(ui.Errors.back(), "Jazyk není podporován");
}

TEST_F(StatusSettingsTest, RingSettingsOfTheMakersPhone) {
  ASSERT_TRUE(Ready());
  const RingRanges ranges = QueryRingRanges(link());
  EXPECT_EQ(ranges.TypeLow, 0);
  EXPECT_EQ(ranges.TypeHigh, 7);
  EXPECT_EQ(ranges.VolumeLow, 0);
  EXPECT_EQ(ranges.VolumeHigh, 5);
  // Type and volume travel in one command, type first.
  EXPECT_TRUE(SetRing(link(), 6, 4));
  EXPECT_EQ(phone().Commands().back(), "AT^SRTC=6,4");
  RingSetting ring = QueryRing(link());
  EXPECT_EQ(ring.Type, 6);
  EXPECT_EQ(ring.Volume, 4);
  EXPECT_FALSE(ring.Ringing);
  EXPECT_TRUE(RingTest(link()));
  EXPECT_TRUE(QueryRing(link()).Ringing);
  EXPECT_TRUE(SetVibration(link(), 1));
  EXPECT_TRUE(SetMute(link(), 1));
  EXPECT_TRUE(SetAlertMode(link(), 2));
  EXPECT_EQ(QueryVibration(link()), 1);
  EXPECT_EQ(QueryMute(link()), 1);
  EXPECT_EQ(QueryAlertMode(link()), 2);
  // Mode 2 was accepted just above, so the refusal is about the value 3 and not about the command.
  EXPECT_FALSE(SetAlertMode(link(), 3));
  EXPECT_TRUE(SwitchOff(link()));
  EXPECT_EQ(Settings().SwitchOffs, 1);
}

TEST_F(StatusSettingsTest, RingSettingsOfAGenericModem) {
  ASSERT_TRUE(Ready(phonesim::Profile::kGeneric));
  const RingRanges ranges = QueryRingRanges(link());
  EXPECT_EQ(ranges.TypeLow, 0);
  EXPECT_EQ(ranges.TypeHigh, 0);
  EXPECT_EQ(ranges.VolumeHigh, 5);
  // Succeeds although this modem has no ring types: the 6 is dropped and only the volume 3 is
  // sent. QueryRing then reports type 0, not 6.
  EXPECT_TRUE(SetRing(link(), 6, 3));
  EXPECT_EQ(phone().Commands().back(), "AT+CRSL=3");
  const RingSetting ring = QueryRing(link());
  EXPECT_EQ(ring.Type, 0);
  EXPECT_EQ(ring.Volume, 3);
  EXPECT_FALSE(RingTest(link()));
  EXPECT_FALSE(SwitchOff(link()));
  // Covers the whole test: the failed RingTest and SwitchOff gave up without sending an extension
  // command.
  EXPECT_EQ(Sent("AT^"), std::vector<std::string>{});
}

}  // namespace
}  // namespace kavlor::testing
