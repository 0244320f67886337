// The simulator's realism and fault switches, seen from the client's end.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pty_client.h"
#include "unit/texts/named_case.h"

namespace phonesim {
namespace {

using testing::PhoneOnPty;
using Ms = std::chrono::milliseconds;

// A phone with echo off, as the client's initialisation leaves it.
struct QuietPhone : PhoneOnPty {
  // ATE0 counts as the first command, so a test that then sends one line waits for 2 commands, not
  // 1.
  QuietPhone() { Ask("ATE0"); }
  // Takes a plain function pointer, so the lambdas passed here cannot capture anything.
  void Set(void (*change)(Switches&)) { phone.ChangeSwitches(change); }
};

TEST(SimFaults, NoAnswerRecordsButSendsNothing) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.NoAnswer = true; });
  sim.client->Write("ATE1\r");
  // Waits until the phone has recorded the line; otherwise the silence below could just mean that
  // it had not been read yet.
  ASSERT_TRUE(sim.phone.WaitForCommands(2));
  EXPECT_EQ(sim.client->ReadFor(30), "");
  sim.Set([](Switches& s) { s.NoAnswer = false; });
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");  // ATE1 never reached the phone
}

// Starts from PhoneOnPty because ATE0 is itself one of the two answered commands here. Its answer
// still begins with the echo. The third command is recorded but gets nothing back.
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
  // The match ignores case but takes the whole command: the read form fails while the test form
  // AT+CREG=? still answers.
  sim.Set([](Switches& s) { s.ErrorFor = "at+creg?"; });
  EXPECT_EQ(sim.Ask("AT+CREG?"), "\r\nERROR\r\n");
  EXPECT_EQ(sim.Ask("AT+CREG=?"), "\r\n+CREG: (0-2)\r\n\r\nOK\r\n");
  // ErrorFor is still set, so the same command fails, now with a chosen code. AT+CMEE=2 makes the
  // phone spell that code out in words.
  sim.Set([](Switches& s) { s.ErrorForCme = kCmeSimPinRequired; });
  sim.Ask("AT+CMEE=2");
  EXPECT_EQ(sim.Ask("AT+CREG?"), "\r\n+CME ERROR: SIM PIN required\r\n");
  // A forced error does not put the command among the unknown ones.
  EXPECT_TRUE(sim.phone.UnknownCommands().empty());
}

TEST(SimFaults, GarbageComesBeforeAWholeAnswer) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.GarbageBytes = 12; });
  std::string answer = sim.Ask("AT");
  ASSERT_EQ(answer.size(), 12u + 6u);
  EXPECT_EQ(answer.substr(12), "\r\nOK\r\n");
  // The garbage has no line end in it, so it cannot pass for a line of its own; it only spoils the
  // start of the first one.
  EXPECT_EQ(answer.substr(0, 12).find_first_of("\r\n"), std::string::npos);
}

TEST(SimFaults, DroppedPromptStillTakesTheData) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  // Adds a command that waits for data and then fails, so that the final error proves the data was
  // taken.
  sim.phone.WithPhone([](Phone& p) {
    p.Table().Add("+KDATA", [](Exchange& x) {
      return x.AwaitData([](Exchange&, std::string_view) { return Final::Cms(kCmsMemoryFull); });
    });
  });
  sim.Set([](Switches& s) { s.DropPrompt = true; });
  sim.Ask("AT+CMEE=2");
  sim.client->Write("AT+KDATA=3\r");
  ASSERT_TRUE(sim.phone.WaitForCommands(3));
  // Once the phone is idle a prompt would already have been sent, so the empty read below means it
  // was dropped.
  ASSERT_TRUE(sim.phone.WaitIdle());
  EXPECT_EQ(sim.client->ReadFor(30), "");
  // Ctrl-Z (0x1A) ends the data, as it does after a real prompt.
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
  // The six bytes must be inside the phone before the reboot. If they came after it, they would
  // run into the next command and spoil it.
  ASSERT_TRUE(sim.phone.WaitForBytes(before + 6));
  sim.phone.Reboot();
  // The echo and the worded OK show that ATE0 and ATV0 are forgotten, and the 0 in "0,1" that
  // AT+CREG=2 is too. The half line left no trace.
  EXPECT_EQ(sim.Ask("AT+CREG?"), "AT+CREG?\r\r\n+CREG: 0,1\r\n\r\nOK\r\n");
}

TEST(SimFaults, RebootOnAChosenCommandAnswersNothing) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  // The switch names the command without its argument, and AT+CPBR=1 still sets it off.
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
  // The first five bytes are CR, LF and "+CR". The rest is held back, not lost, and comes once -1
  // lifts the stall.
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
  // Only a lower bound is checked, since a busy machine may add any amount of time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, Ms(40));
}

TEST(SimFaults, EndlessStreamRunsUntilSwitchedOff) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.EndlessStream = true; });
  sim.client->Write("AT+CPBR=1\r");
  std::string stream =
      sim.client->ReadUntil([](const std::string& s) { return s.size() > (1u << 18); });
  // More than 262144 bytes have to come without a final result, so a client that waits for OK
  // would never finish.
  ASSERT_GT(stream.size(), 1u << 18);
  EXPECT_FALSE(testing::PtyClient::IsComplete(stream));
  EXPECT_EQ(stream.find("OK"), std::string::npos);
  sim.Set([](Switches& s) { s.EndlessStream = false; });
  // The stream has to stop and the pty has to be drained before the next command, or the leftovers
  // would stand in front of its answer.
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
  // Two answers at 30 ms each; a delay applied only once would fall short of 60.
  EXPECT_GE(std::chrono::steady_clock::now() - start, Ms(60));
}

TEST(SimFaults, BaudRateLimitsTheByteRate) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.Baud = 4800; });  // 480 bytes a second
  // The client's end has to change too: as the line rate tests show, a client at another rate gets
  // garbage.
  sim.client->SetSpeed(B4800);
  auto start = std::chrono::steady_clock::now();
  const std::string expected =
      "\r\n+CREG: (0-2)\r\n+CMEE: (0-2)\r\n+CREG: 0,1\r\n+CMEE: 0\r\n\r\nOK\r\n";
  EXPECT_EQ(sim.Ask("AT+CREG=?;+CMEE=?;+CREG?;+CMEE?"), expected);
  // 58 bytes at 480 a second take over 100 ms (the first 10 ms may burst).
  EXPECT_GE(std::chrono::steady_clock::now() - start, Ms(100));
  // ATE0 was answered with the echo still on: 5 bytes of echo and 6 of the result make 11.
  EXPECT_EQ(sim.phone.GetStats().BytesSent, 11u + expected.size());  // and ATE0's answer
}

TEST(SimFaults, LeftoverAnswerComesOnceBeforeTheNextAnswer) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.phone.LeaveAnswerOf("AT+CGMI");
  // Empties the record, so that the last check sees just the two lines the client wrote.
  sim.phone.ClearCommands();
  sim.client->Write("AT+CGMM\r");
  const std::string both = "\r\nMOBILIX\r\n\r\nOK\r\n\r\nMX35\r\n\r\nOK\r\n";
  // Waits for the full length, because the first OK belongs to the leftover answer and the real
  // one is still to come.
  EXPECT_EQ(sim.client->ReadUntil([&](const std::string& s) { return s.size() >= both.size(); }),
            both);
  EXPECT_EQ(sim.Ask("AT+CGMM"), "\r\nMX35\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.phone.Commands(), (std::vector<std::string>{"AT+CGMM", "AT+CGMM"}));
}

TEST(SimFaults, AtzKeepsTheSelectedMemoriesUnlessSwitched) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  const std::string selected =
      "\r\n+CPBS: \"ME\",7,100\r\n+CPMS: \"ME\",3,100,\"ME\",3,100,"
      "\"ME\",3,100\r\n\r\nOK\r\n";
  sim.Ask("AT+CPBS=\"ME\";+CPMS=\"ME\",\"ME\"");
  // ATZ turns the echo on again, so E0 rides on the same line to keep the later answers free of
  // it.
  sim.Ask("ATZ;E0");
  EXPECT_EQ(sim.Ask("AT+CPBS?;+CPMS?"), selected);
  sim.Set([](Switches& s) { s.AtzResetsMemories = true; });
  sim.Ask("ATZ;E0");
  EXPECT_EQ(sim.Ask("AT+CPBS?;+CPMS?"),
            "\r\n+CPBS: \"SM\",16,250\r\n+CPMS: \"SM\",8,30,\"SM\",8,30,\"SM\",8,30\r\n\r\nOK\r\n");
}

// Without the switch an empty phonebook position gives a bare OK and an empty slot a line with
// zeros. With it both give an error, and so does a range with no entry at all. A range with one
// entry, 3 to 4, still lists that entry.
TEST(SimFaults, EmptyPositionsAndSlotsAnswerNotFoundOnSwitch) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Ask("AT+CMEE=2");
  EXPECT_EQ(sim.Ask("AT+CPBR=4"), "\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT^SBNR=\"bmp\",1"), "\r\n^SBNR: \"bmp\",1,0,0\r\n\r\nOK\r\n");
  sim.Set([](Switches& s) { s.NotFoundForEmpty = true; });
  EXPECT_EQ(sim.Ask("AT+CPBR=4"), "\r\n+CME ERROR: not found\r\n");
  EXPECT_EQ(sim.Ask("AT+CPBR=26,30"), "\r\n+CME ERROR: not found\r\n");
  EXPECT_EQ(sim.Ask("AT^SBNR=\"bmp\",1"), "\r\n+CME ERROR: not found\r\n");
  EXPECT_EQ(sim.Ask("AT+CPBR=3,4"),
            "\r\n+CPBR: 3,\"0223456789\",129,\"Kino Svetozor\"\r\n\r\nOK\r\n");
}

TEST(SimFaults, SimWaitsForItsPinAtStart) {
  Options options;
  // Set in the options because the SIM has to be locked from the start. Until the PIN is entered
  // the phonebook answers with an error.
  options.SimPinWanted = true;
  PhoneOnPty sim(options);
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Ask("ATE0;+CMEE=2");
  EXPECT_EQ(sim.Ask("AT+CPIN?"), "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT+CPBR=1"), "\r\n+CME ERROR: SIM PIN required\r\n");
  EXPECT_EQ(sim.Ask("AT+CPIN=\"1234\""), "\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT+CPIN?"), "\r\n+CPIN: READY\r\n\r\nOK\r\n");
}

// V.250 5.2.1: control characters but CR and backspace are ignored (some
// clients send a NUL before the CR).
TEST(SimFaults, ControlCharactersInTheLineAreIgnoredAndBackspaceEdits) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  // The explicit length 9 keeps the NUL after the eight characters of the command; without it the
  // string would end before the NUL.
  EXPECT_EQ(sim.Ask(std::string("AT+CSMS?\0", 9)), "\r\n+CSMS: 0,1,1,1\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT+C\tSCS?\x1A\x1B"), "\r\n+CSCS: \"GSM\"\r\n\r\nOK\r\n");
  // The backspace removes the X, so the phone reads AT+CGMM.
  EXPECT_EQ(sim.Ask("AT+CGMX\bM"), "\r\nMX35\r\n\r\nOK\r\n");
  EXPECT_TRUE(sim.phone.UnknownCommands().empty());
}

TEST(SimFaults, BaudRatePacesTheClientsBytesToo) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) { s.Baud = 19200; });                   // 1920 bytes a second
  sim.client->SetSpeed(B19200);
  // 2 + 1917 + 1 bytes make 1920, exactly one second of line time at this rate, and the answer
  // cannot come before the CR at the end.
  const std::string line = "AT" + std::string(1917, ' ') + "\r";  // V.250 ignores the spaces
  ASSERT_EQ(line.size(), 1920u);
  auto start = std::chrono::steady_clock::now();
  sim.client->Write(line);
  EXPECT_EQ(sim.client->ReadAnswer(5000), "\r\nOK\r\n");
  EXPECT_GE(std::chrono::steady_clock::now() - start, Ms(1000));
}

// One case: the change is applied after the start and the ATE0, then the line is sent and the
// whole answer compared.
struct LineCase {
  const char* name;
  void (*change)(Switches&);
  const char* line;
  const char* answer;
};

class SimConcatenatedLines : public ::testing::TestWithParam<LineCase> {};

// A line of several commands: each command's answers in turn and one final
// result; the first error ends the line.
TEST_P(SimConcatenatedLines, AnswerEachCommandInTurn) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set(GetParam().change);
  EXPECT_EQ(sim.Ask(GetParam().line), GetParam().answer);
}

constexpr auto kAsSeeded = [](Switches&) {};
// Three commands, used by several cases: the plain phone answers all three, one without
// concatenation refuses the line, and one limited to two commands answers the first two and ends
// with OK.
const char* const kTwoSlots = "AT^SBNR=\"bmp\",1;^SBNR=\"vcs\",50;+CMEE?";

// In the two cases that fail midway, the answers given before the error stay and the +CMEE? after
// it is not run. The error is a bare ERROR since AT+CMEE is still 0. Without concatenation a basic
// command such as V1 may still stand before one extended command.
INSTANTIATE_TEST_SUITE_P(
    Lines, SimConcatenatedLines,
    ::testing::Values(
        LineCase{"EachInTurn", kAsSeeded, kTwoSlots,
                 "\r\n^SBNR: \"bmp\",1,0,0\r\n^SBNR: \"vcs\",50,0,0\r\n+CMEE: 0\r\n\r\nOK\r\n"},
        LineCase{"StopsAtTheFirstError", kAsSeeded, "AT^SBNR=\"bmp\",1;^SBNR=\"bmp\",99;+CMEE?",
                 "\r\n^SBNR: \"bmp\",1,0,0\r\n\r\nERROR\r\n"},
        LineCase{"NotFoundEndsTheLine", [](Switches& s) { s.NotFoundForEmpty = true; },
                 "AT+CMEE?;^SBNR=\"bmp\",1;+CMEE?", "\r\n+CMEE: 0\r\n\r\nERROR\r\n"},
        LineCase{"NoConcatenation", [](Switches& s) { s.NoConcatenation = true; }, kTwoSlots,
                 "\r\nERROR\r\n"},
        LineCase{"NoConcatenationTakesBasicCommands", [](Switches& s) { s.NoConcatenation = true; },
                 "ATV1+CMEE?", "\r\n+CMEE: 0\r\n\r\nOK\r\n"},
        LineCase{"CommandsPerLine", [](Switches& s) { s.CommandsPerLine = 2; }, kTwoSlots,
                 "\r\n^SBNR: \"bmp\",1,0,0\r\n^SBNR: \"vcs\",50,0,0\r\n\r\nOK\r\n"}),
    kavlor::CaseName());

// User and system time of the whole process, all threads together, so work done by the simulator's
// own threads counts as well. Time spent asleep adds nothing.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The phone waited for a slow answer's time in a loop, a core's worth.
TEST(SimFaults, AWaitingAnswerCostsNoCpu) {
  QuietPhone sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Set([](Switches& s) {
    // Longer than the 2000 ms sleep below, so the measured stretch lies wholly inside the wait for
    // the answer.
    s.LatencyMs = 2500;
    s.Baud = 19200;
  });
  sim.client->SetSpeed(B19200);
  const double before = CpuSeconds();
  sim.client->Write("AT\r");
  std::this_thread::sleep_for(Ms(2000));
  // 50 ms in 2 seconds is 2.5 percent of one core; a busy loop would use close to 2 seconds.
  EXPECT_LT(CpuSeconds() - before, 0.050);
  EXPECT_EQ(sim.client->ReadAnswer(), "\r\nOK\r\n");
}

}  // namespace
}  // namespace phonesim
