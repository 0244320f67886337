// A phone that falls silent at any command of a job is given up within 30 s
// of the first time-out: the re-initialisation and every command after it
// count inside those 30 s.
#include <gtest/gtest.h>

#include "integration/sim_fixture.h"
#include "services/sms.h"
#include "services/status.h"

namespace kavlor::testing {
namespace {

// Connects and reads the device's information and the messages; the fake
// time it took.
int64_t RunJob(int silentAfter, bool& connected) {
  phonesim::Options options;
  options.InitialSwitches.SilentAfter = silentAfter;
  phonesim::PtyPhone phone(std::move(options));
  EXPECT_TRUE(phone.Start()) << phone.Error();
  RecordingUi ui;
  FakeClock clock(10, 2);
  PhoneLink link(MakeSystemSerialPort(), ui, clock);
  link.Device = phone.DevicePath();
  connected = link.EnsureConnected();
  DeviceInfo info;
  ReadDeviceInfo(link, info);
  SmsList messages;
  ReadAllSms(link, messages);
  return clock.NowCentis();
}

class SilenceTest : public ::testing::TestWithParam<int> {};

TEST_P(SilenceTest, IsGivenUpWithinThirtySecondsOfTheFirstTimeOut) {
  bool connected = false;
  const int64_t answered = RunJob(-1, connected);
  ASSERT_TRUE(connected);
  // What the answered commands took before the silence, one time-out, and
  // then at most 30 s.
  const int64_t silent = RunJob(GetParam(), connected);
  // (A time-out ends one poll after its time: a few steps of the clock.)
  EXPECT_LE(silent, answered + kDefaultResponseTimeout + 3000 + 50);
}

// During the connection (AT, ATZ, the six of the initialisation), the
// device's information and the message listing.
INSTANTIATE_TEST_SUITE_P(Commands, SilenceTest, ::testing::Values(2, 3, 5, 8, 9, 12, 16, 20),
                         [](const auto& row) { return "After" + std::to_string(row.param); });

}  // namespace
}  // namespace kavlor::testing
