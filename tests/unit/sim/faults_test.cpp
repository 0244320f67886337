// The simulator's realism and fault switches, seen from the client's end.
#include <gtest/gtest.h>

#include <chrono>

#include "pty_client.h"

namespace phonesim {
namespace {

using testing::PhoneOnPty;
using Ms = std::chrono::milliseconds;

// A phone with echo off, as the client's initialisation leaves it.
struct QuietPhone : PhoneOnPty {
  QuietPhone() { Ask("ATE0"); }
  void Set(void (*change)(Switches&)) { phone.ChangeSwitches(change); }
};

TEST(SimFaults, NoAnswerRecordsButSendsNothing) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.NoAnswer = true; });
  sim.client->Write("ATE1\r");
  ASSERT_TRUE(sim.phone.WaitForCommands(2));
  EXPECT_EQ(sim.client->ReadFor(30), "");
  sim.Set([](Switches& s) { s.NoAnswer = false; });
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");  // ATE1 never reached the phone
}

TEST(SimFaults, SilentAfterStopsAnsweringMidway) {
  Options options;
  options.InitialSwitches.SilentAfter = 2;
  PhoneOnPty sim(options);
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  EXPECT_EQ(sim.Ask("ATE0"), "ATE0\r\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");
  sim.client->Write("AT\r");
  ASSERT_TRUE(sim.phone.WaitForCommands(3));
  EXPECT_EQ(sim.client->ReadFor(30), "");
}

TEST(SimFaults, ErrorForAChosenCommandOnly) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.ErrorFor = "at+creg?"; });
  EXPECT_EQ(sim.Ask("AT+CREG?"), "\r\nERROR\r\n");
  EXPECT_EQ(sim.Ask("AT+CREG=?"), "\r\n+CREG: (0-2)\r\n\r\nOK\r\n");
  sim.Set([](Switches& s) { s.ErrorForCme = kCmeSimPinRequired; });
  sim.Ask("AT+CMEE=2");
  EXPECT_EQ(sim.Ask("AT+CREG?"), "\r\n+CME ERROR: SIM PIN required\r\n");
  EXPECT_TRUE(sim.phone.UnknownCommands().empty());
}

TEST(SimFaults, GarbageComesBeforeAWholeAnswer) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.GarbageBytes = 12; });
  std::string answer = sim.Ask("AT");
  ASSERT_EQ(answer.size(), 12u + 6u);
  EXPECT_EQ(answer.substr(12), "\r\nOK\r\n");
  EXPECT_EQ(answer.substr(0, 12).find_first_of("\r\n"), std::string::npos);
}

TEST(SimFaults, DroppedPromptStillTakesTheData) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.phone.WithPhone([](Phone& p) {
    p.Table().Add("+KDATA", [](Exchange& x) {
      return x.AwaitData([](Exchange&, std::string_view) { return Final::Cms(kCmsMemoryFull); });
    });
  });
  sim.Set([](Switches& s) { s.DropPrompt = true; });
  sim.Ask("AT+CMEE=2");
  sim.client->Write("AT+KDATA=3\r");
  ASSERT_TRUE(sim.phone.WaitForCommands(3));
  ASSERT_TRUE(sim.phone.WaitIdle());
  EXPECT_EQ(sim.client->ReadFor(30), "");
  sim.client->Write("AB\x1A");
  EXPECT_EQ(sim.client->ReadAnswer(), "\r\n+CMS ERROR: memory full\r\n");
}

TEST(SimFaults, RebootLosesSettingsAndHalfALine) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Ask("ATV0");
  sim.Ask("AT+CREG=2");
  uint64_t before = sim.phone.GetStats().BytesReceived;
  sim.client->Write("AT+CRE");
  ASSERT_TRUE(sim.phone.WaitForBytes(before + 6));
  sim.phone.Reboot();
  EXPECT_EQ(sim.Ask("AT+CREG?"), "AT+CREG?\r\r\n+CREG: 0,1\r\n\r\nOK\r\n");
}

TEST(SimFaults, RebootOnAChosenCommandAnswersNothing) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.RebootOn = "AT+CPBR"; });
  sim.client->Write("AT+CPBR=1\r");
  ASSERT_TRUE(sim.phone.WaitForCommands(2));
  EXPECT_EQ(sim.client->ReadFor(30), "");
  EXPECT_EQ(sim.Ask("AT"), "AT\r\r\nOK\r\n");  // echo is back on
}

TEST(SimFaults, StallHoldsTheRestOfTheAnswer) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.StallAfterBytes = 5; });
  sim.client->Write("AT+CREG?\r");
  EXPECT_EQ(sim.client->ReadUntil([](const std::string& s) { return s.size() >= 5; }), "\r\n+CR");
  EXPECT_EQ(sim.client->ReadFor(30), "");
  sim.Set([](Switches& s) { s.StallAfterBytes = -1; });
  EXPECT_EQ(sim.client->ReadAnswer(), "EG: 0,1\r\n\r\nOK\r\n");
}

TEST(SimFaults, TimedStallResumesByItself) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) {
    s.StallAfterBytes = 2;
    s.StallMs = 40;
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");
  EXPECT_GE(std::chrono::steady_clock::now() - start, Ms(40));
}

TEST(SimFaults, EndlessStreamRunsUntilSwitchedOff) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.EndlessStream = true; });
  sim.client->Write("AT+CPBR=1\r");
  std::string stream =
      sim.client->ReadUntil([](const std::string& s) { return s.size() > (1u << 18); });
  ASSERT_GT(stream.size(), 1u << 18);
  EXPECT_FALSE(testing::PtyClient::IsComplete(stream));
  EXPECT_EQ(stream.find("OK"), std::string::npos);
  sim.Set([](Switches& s) { s.EndlessStream = false; });
  ASSERT_TRUE(sim.phone.WaitIdle());
  sim.client->ReadFor(30);  // the rest of the stream in the pty
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");
}

TEST(SimFaults, LatencyDelaysEachAnswer) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.LatencyMs = 30; });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");
  EXPECT_GE(std::chrono::steady_clock::now() - start, Ms(60));
}

TEST(SimFaults, BaudRateLimitsTheByteRate) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.Baud = 4800; });  // 480 bytes a second
  auto start = std::chrono::steady_clock::now();
  const std::string expected =
      "\r\n+CREG: (0-2)\r\n+CMEE: (0-2)\r\n+CREG: 0,1\r\n+CMEE: 0\r\n\r\nOK\r\n";
  EXPECT_EQ(sim.Ask("AT+CREG=?;+CMEE=?;+CREG?;+CMEE?"), expected);
  // 58 bytes at 480 a second take over 100 ms (the first 10 ms may burst).
  EXPECT_GE(std::chrono::steady_clock::now() - start, Ms(100));
  EXPECT_EQ(sim.phone.GetStats().BytesSent, 11u + expected.size());  // and ATE0's answer
}

}  // namespace
}  // namespace phonesim
