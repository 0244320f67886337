// The simulator's line rate: AT+IPR, the client's speed on the pty, and
// what a client at another rate sees.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "pty_client.h"
#include "unit/texts/named_case.h"

namespace phonesim {
namespace {

using testing::PhoneOnPty;

// A phone at 19200 with echo off, its client at 19200.
struct PhoneAt19200 : PhoneOnPty {
  explicit PhoneAt19200(
      void (*change)(Switches&) = [](Switches&) {}, Profile profile = Profile::kMaker)
      : PhoneOnPty(Make(change, profile)) {
    if (started) Ask("ATE0");
  }
  static Options Make(void (*change)(Switches&), Profile profile) {
    Options options;
    options.PhoneProfile = profile;
    options.InitialSwitches.Baud = 19200;
    change(options.InitialSwitches);
    return options;
  }
  // AT+KLONG answers 2000 bytes and OK: 2010 bytes on the line.
  void AddLongAnswer() {
    phone.WithPhone([](Phone& p) {
      p.Table().Add("+KLONG", [](Exchange& x) {
        x.Line(std::string(2000, 'x'));
        return Final::Ok();
      });
    });
  }
  // A line sent once the line is idle; what comes back within `ms`.
  std::string Try(std::string_view line, int ms = 150) {
    client->Write(std::string(line) + "\r");
    return client->ReadFor(ms);
  }
};

struct FormCase {
  const char* name;
  void (*change)(Switches&);
  Profile profile;
  const char* line;
  const char* answer;
};

class SimRateForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(SimRateForms, Answer) {
  PhoneAt19200 sim(GetParam().change, GetParam().profile);
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  EXPECT_EQ(sim.Ask(GetParam().line), GetParam().answer);
}

constexpr auto kPlain = [](Switches&) {};
constexpr auto kRefused = [](Switches& s) { s.IprRefused = true; };
constexpr auto kFixed = [](Switches& s) { s.FixedRate = true; };

INSTANTIATE_TEST_SUITE_P(
    Forms, SimRateForms,
    ::testing::Values(
        FormCase{"MakerLists", kPlain, Profile::kMaker, "AT+IPR=?",
                 "\r\n+IPR: (0,2400,4800,9600,19200,38400,57600,115200),(230400,460800)\r\n"
                 "\r\nOK\r\n"},
        FormCase{"ModemLists", kPlain, Profile::kGeneric, "AT+IPR=?",
                 "\r\n+IPR: (0,300,1200,2400,4800,9600,19200,38400,57600,115200),"
                 "(230400,460800,921600)\r\n\r\nOK\r\n"},
        FormCase{"ReadsTheStoredRate", kPlain, Profile::kMaker, "AT+IPR?",
                 "\r\n+IPR: 19200\r\n\r\nOK\r\n"},
        FormCase{"RateNotOffered", kPlain, Profile::kMaker, "AT+IPR=921600", "\r\nERROR\r\n"},
        FormCase{"NotANumber", kPlain, Profile::kMaker, "AT+IPR=fast", "\r\nERROR\r\n"},
        FormCase{"RefusedTest", kRefused, Profile::kMaker, "AT+IPR=?", "\r\nERROR\r\n"},
        FormCase{"RefusedRead", kRefused, Profile::kMaker, "AT+IPR?", "\r\nERROR\r\n"},
        FormCase{"FixedLists", kFixed, Profile::kMaker, "AT+IPR=?",
                 "\r\n+IPR: (19200),()\r\n\r\nOK\r\n"},
        FormCase{"FixedRefusesAnother", kFixed, Profile::kMaker, "AT+IPR=115200", "\r\nERROR\r\n"},
        FormCase{"FixedTakesItsOwn", kFixed, Profile::kMaker, "AT+IPR=19200", "\r\nOK\r\n"}),
    kavlor::CaseName());

// OK at the old rate; from then on only a client at the new rate is heard,
// and a client left at the old one gets garbage.
TEST(SimRate, TheNewRateHoldsAfterTheOk) {
  PhoneAt19200 sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  EXPECT_EQ(sim.Ask("AT+IPR=115200"), "\r\nOK\r\n");
  EXPECT_EQ(sim.phone.LineRate(), 115200);
  const size_t lines = sim.phone.Commands().size();
  EXPECT_EQ(sim.Try("AT"), "");  // garbage without a line's end: nothing to answer
  EXPECT_EQ(sim.phone.Commands().size(), lines);
  sim.phone.SendUnsolicited("RING");
  const std::string garbled = sim.client->ReadFor(100);
  EXPECT_EQ(garbled.size(), 8u);
  EXPECT_EQ(garbled.find_first_of("\r\nRING"), std::string::npos);

  sim.client->SetSpeed(B115200);
  EXPECT_EQ(sim.Ask("AT+IPR?"), "\r\n+IPR: 115200\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT+IPR=19200"), "\r\nOK\r\n");
  sim.client->SetSpeed(B19200);
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");
  EXPECT_EQ(sim.phone.LineRate(), 19200);
}

TEST(SimRate, ThePaceFollowsTheRate) {
  PhoneAt19200 sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.AddLongAnswer();
  const auto timed = [&] {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sim.Ask("AT+KLONG").size(), 2010u);
    return std::chrono::steady_clock::now() - start;
  };
  EXPECT_GE(timed(), std::chrono::milliseconds(1000));  // 2010 bytes at 1920 a second
  sim.Ask("AT+IPR=115200");
  sim.client->SetSpeed(B115200);
  EXPECT_LT(timed(), std::chrono::milliseconds(500));  // ... at 11520
}

// The floor of a line: its bytes in, the latency, and the answer beyond the
// 10 ms of bytes the line sends at once; no client gets under it.
TEST(SimRate, TheFloorCountsEachLine) {
  PhoneAt19200 sim([](Switches& s) { s.LatencyMs = 30; });
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.AddLongAnswer();
  const Stats before = sim.phone.GetStats();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sim.Ask("AT+KLONG").size(), 2010u);
  EXPECT_EQ(sim.Ask("AT").size(), 6u);  // all of it at once
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Stats used = sim.phone.GetStats() - before;
  const double expected = 9 / 1920.0 + 0.030 + (2010 - 19.2) / 1920 + 3 / 1920.0 + 0.030;
  EXPECT_NEAR(used.FloorSeconds, expected, 1e-9);
  EXPECT_EQ(used.CommandLines, 2u);
  EXPECT_GE(elapsed, used.FloorSeconds - 0.005);
}

struct AtzCase {
  const char* name;
  void (*change)(Switches&);
  int rateAfterAtz;
};

class SimRateAcrossAtz : public ::testing::TestWithParam<AtzCase> {};

TEST_P(SimRateAcrossAtz, KeepsOrRestores) {
  PhoneAt19200 sim(GetParam().change);
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Ask("AT+IPR=57600");
  sim.client->SetSpeed(B57600);
  EXPECT_EQ(sim.Ask("ATZ"), "\r\nOK\r\n");  // at the rate it was sent at; echo on again
  EXPECT_EQ(sim.phone.LineRate(), GetParam().rateAfterAtz);
  sim.client->SetSpeed(GetParam().rateAfterAtz == 19200 ? B19200 : B57600);
  EXPECT_EQ(sim.Ask("AT"), "AT\r\r\nOK\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Atz, SimRateAcrossAtz,
    ::testing::Values(AtzCase{"Keeps", kPlain, 57600},
                      AtzCase{"Restores", [](Switches& s) { s.AtzRestoresRate = true; }, 19200}),
    kavlor::CaseName());

TEST(SimRate, AutobaudingFollowsTheFirstAtAtANewRate) {
  PhoneAt19200 sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  EXPECT_EQ(sim.Ask("AT+IPR=0"), "\r\nOK\r\n");
  EXPECT_EQ(sim.phone.LineRate(), 19200);
  EXPECT_EQ(sim.Ask("AT+IPR?"), "\r\n+IPR: 0\r\n\r\nOK\r\n");
  sim.client->SetSpeed(B57600);
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");
  EXPECT_EQ(sim.phone.LineRate(), 57600);
  sim.client->SetSpeed(B115200);
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");
  EXPECT_EQ(sim.phone.LineRate(), 115200);
}

TEST(SimRate, APhoneThatNeedsAPauseMissesWhatComesSooner) {
  PhoneAt19200 sim([](Switches& s) { s.RatePauseMs = 300; });
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  EXPECT_EQ(sim.Ask("AT+IPR=115200"), "\r\nOK\r\n");
  sim.client->SetSpeed(B115200);
  EXPECT_EQ(sim.Try("AT", 50), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");  // the garbage before "AT" is noise
}

TEST(SimRate, RebootGoesBackToTheStoredRate) {
  PhoneAt19200 sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Ask("AT+IPR=115200");
  sim.phone.Reboot();
  EXPECT_EQ(sim.phone.LineRate(), 19200);
  EXPECT_EQ(sim.Ask("AT+IPR?"), "AT+IPR?\r\r\n+IPR: 19200\r\n\r\nOK\r\n");
}

}  // namespace
}  // namespace phonesim
