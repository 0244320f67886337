// The simulated phone's command interpreter, spoken to over its pty.
#include <gtest/gtest.h>

#include "pty_client.h"
#include "unit/texts/named_case.h"

namespace phonesim {
namespace {

using testing::PhoneOnPty;

// The echo repeats the command with its CR, and the answer then opens with CR LF, hence the two
// CRs in a row. Echo applies to characters as they arrive, so a command that changes it is itself
// echoed under the old setting.
TEST(SimCommandLine, EchoIsOnAtPowerOnAndFollowsAteAndAtz) {
  PhoneOnPty sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  EXPECT_EQ(sim.Ask("AT"), "AT\r\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("ATE0"), "ATE0\r\r\nOK\r\n");  // echoed while still on
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");
  // Echo is still off while ATZ is being received; the reset shows only in the next command.
  EXPECT_EQ(sim.Ask("ATZ"), "\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT"), "AT\r\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("ATE1"), "ATE1\r\r\nOK\r\n");
}

struct ModeCase {
  const char* name;
  // Lines sent before the command under test, with their answers discarded. They run in order, so
  // a later one is already answered in the mode set by an earlier one.
  std::vector<const char*> setup;
  const char* command;
  const char* answer;
};

class SimResultModes : public ::testing::TestWithParam<ModeCase> {};

// Echo goes off first so that the expected strings hold the answer alone. Under ATQ1 no final
// result arrives to mark the end, so the answers are read with AskIdle instead of Ask.
TEST_P(SimResultModes, FramesTheAnswer) {
  PhoneOnPty sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  ASSERT_EQ(sim.Ask("ATE0"), "ATE0\r\r\nOK\r\n");
  for (const char* line : GetParam().setup) sim.AskIdle(line);
  EXPECT_EQ(sim.AskIdle(GetParam().command), GetParam().answer);
}

// ATV0 drops the CR LF in front and shortens the result to a digit and CR, 0 for OK and 4 for
// ERROR. AT+CMEE=7 is a known command with a value out of range, so its error follows the CMEE
// setting, while an unknown command gives plain ERROR under any setting tried here. ATZ restores
// the defaults before its own result is framed, so even after ATV0 and ATQ1 it answers a verbose
// OK. Basic commands follow each other directly; extended ones are separated by semicolons.
INSTANTIATE_TEST_SUITE_P(
    Modes, SimResultModes,
    ::testing::Values(
        ModeCase{"VerboseOk", {}, "AT", "\r\nOK\r\n"},
        ModeCase{"VerboseInformation", {}, "AT+CREG?", "\r\n+CREG: 0,1\r\n\r\nOK\r\n"},
        ModeCase{"NumericOk", {"ATV0"}, "AT", "0\r"},
        ModeCase{"NumericError", {"ATV0"}, "AT+CMEE=7", "4\r"},
        ModeCase{"NumericInformation", {"ATV0"}, "AT+CMEE?", "+CMEE: 0\r\n0\r"},
        ModeCase{"NumericExtendedError", {"ATV0", "AT+CMEE=1"}, "AT+CMEE=7", "+CME ERROR: 4\r"},
        ModeCase{"QuietHidesResults", {"ATQ1"}, "AT+CMEE?", "\r\n+CMEE: 0\r\n"},
        ModeCase{"CmeePlain", {}, "AT+CMEE=7", "\r\nERROR\r\n"},
        ModeCase{"CmeeNumeric", {"AT+CMEE=1"}, "AT+CMEE=7", "\r\n+CME ERROR: 4\r\n"},
        ModeCase{"CmeeVerbose",
                 {"AT+CMEE=2"},
                 "AT+CMEE=7",
                 "\r\n+CME ERROR: operation not supported\r\n"},
        ModeCase{"UnknownIsPlainErrorEvenVerbose", {"AT+CMEE=2"}, "AT+KXYZ", "\r\nERROR\r\n"},
        ModeCase{"ResetRestoresDefaults", {"ATV0", "AT+CMEE=2", "ATQ1"}, "ATZ", "\r\nOK\r\n"},
        ModeCase{"Concatenated", {}, "ATV1Q0+CMEE=1;+CMEE?", "\r\n+CMEE: 1\r\n\r\nOK\r\n"},
        ModeCase{"ConcatenationStopsAtError", {}, "AT+CMEE=1;+KXYZ;+CMEE?", "\r\nERROR\r\n"},
        ModeCase{"SRegister", {"ATS7=45"}, "ATS7?", "\r\n045\r\n\r\nOK\r\n"},
        ModeCase{
            "LowerCase", {}, "at+creg=2;+creg?", "\r\n+CREG: 2,1,\"2AF8\",\"0D57\"\r\n\r\nOK\r\n"}),
    kavlor::CaseName());

struct ProfileCase {
  const char* name;
  Profile profile;
  const char* extensionsAnswer;
};

class SimInitialisation : public ::testing::TestWithParam<ProfileCase> {};

// Runs the start sequence a client would send and then asks for the ^SMGL extension. The profile
// changes only that last answer in this test; the generic one gives plain ERROR although AT+CMEE=2
// is in force.
TEST_P(SimInitialisation, AnswersTheSequenceAndTheExtensionTestByProfile) {
  Options options;
  options.PhoneProfile = GetParam().profile;
  PhoneOnPty sim(options);
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  EXPECT_EQ(sim.Ask("ATZ"), "ATZ\r\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("ATE0"), "ATE0\r\r\nOK\r\n");
  for (const char* line : {"ATV1", "ATQ0", "AT+CREG=2", "AT+CMEE=2"})
    EXPECT_EQ(sim.Ask(line), "\r\nOK\r\n") << line;
  EXPECT_EQ(sim.Ask("AT^SMGL=?"), GetParam().extensionsAnswer);
  EXPECT_EQ(sim.phone.Commands(),
            (std::vector<std::string>{"ATZ", "ATE0", "ATV1", "ATQ0", "AT+CREG=2", "AT+CMEE=2",
                                      "AT^SMGL=?"}));
  // A ^S command refused by the generic modem is known, not unknown.
  EXPECT_TRUE(sim.phone.UnknownCommands().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, SimInitialisation,
    ::testing::Values(ProfileCase{"Maker", Profile::kMaker, "\r\n^SMGL: (0-4)\r\n\r\nOK\r\n"},
                      ProfileCase{"Generic", Profile::kGeneric, "\r\nERROR\r\n"}),
    kavlor::CaseName());

TEST(SimCommandLine, AssemblesLinesFromAnyChunksAndLineEnds) {
  PhoneOnPty sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Ask("ATE0");
  // A second CR, CR LF, and a line split over writes each give one command.
  sim.client->Write("AT+CREG=1\r\r");
  EXPECT_EQ(sim.client->ReadAnswer(), "\r\nOK\r\n");
  // The pieces are not a line until the CR arrives, and the LF after it must not start an empty
  // command.
  sim.client->Write("AT+CM");
  sim.client->Write("EE=1\r\n");
  EXPECT_EQ(sim.client->ReadAnswer(), "\r\nOK\r\n");
  // Backspace edits; a control character is dropped, other noise before
  // "AT" skipped.
  sim.client->Write("\x13xAT+CMEX\bE?\r");
  // The control character goes, the backspace removes the X, and the stray x stays in the recorded
  // line although the command after it runs. The value 1 comes from the split line above.
  EXPECT_EQ(sim.client->ReadAnswer(), "\r\n+CMEE: 1\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.client->ReadFor(30), "");  // nothing more came of the extra CR and LF
  EXPECT_EQ(sim.phone.Commands(),
            (std::vector<std::string>{"ATE0", "AT+CREG=1", "AT+CMEE=1", "xAT+CMEE?"}));
}

TEST(SimCommandLine, RecordsUnknownCommands) {
  PhoneOnPty sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Ask("ATE0");
  EXPECT_EQ(sim.Ask("AT+KXYZ=1"), "\r\nERROR\r\n");
  // The first command takes effect before the second fails, so numeric errors are on from here and
  // the malformed command below answers +CME ERROR: 4. The record keeps the whole line, not just
  // the part that was unknown.
  EXPECT_EQ(sim.Ask("AT+CMEE=1;+KABC?"), "\r\nERROR\r\n");
  EXPECT_EQ(sim.Ask("AT+CMEE=\"1"), "\r\n+CME ERROR: 4\r\n");  // known, malformed
  // A line without "AT" is ignored, as a phone does, but recorded.
  sim.client->Write("HELLO\r");
  // ATE0, the three lines asked above and HELLO make five. Waiting for the count shows that the
  // line was taken in before silence is checked.
  ASSERT_TRUE(sim.phone.WaitForCommands(5));
  EXPECT_EQ(sim.client->ReadFor(30), "");
  // A line longer than the phone's buffer is refused.
  EXPECT_EQ(sim.Ask("AT+CMEE=" + std::string(5000, '1')), "\r\nERROR\r\n");
  // The malformed and the overlong line were refused but are not listed as unknown.
  EXPECT_EQ(sim.phone.UnknownCommands(),
            (std::vector<std::string>{"AT+KXYZ=1", "AT+CMEE=1;+KABC?", "HELLO"}));
}

TEST(SimCommandLine, ReportsRegistrationAndCellChangesBySetting) {
  PhoneOnPty sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Ask("ATE0");
  sim.phone.SetCell(0x2AF8, 0x0D60);  // mode 0: silent
  sim.Ask("AT+CREG=1");
  // No read follows at once; had this change been reported, its line would come out ahead of the
  // registration report read below.
  sim.phone.SetCell(0x2AF8, 0x0D61);  // mode 1: only the registration
  sim.phone.SetRegistration(5);
  EXPECT_EQ(sim.client->ReadLine(), "\r\n+CREG: 5\r\n");
  sim.Ask("AT+CREG=2");
  sim.phone.SetCell(0x2AF9, 0x1F02);
  // A report sent unasked leaves out the setting, whereas the answer to the query below puts it
  // first: "5" here, "2,5" there.
  EXPECT_EQ(sim.client->ReadLine(), "\r\n+CREG: 5,\"2AF9\",\"1F02\"\r\n");
  EXPECT_EQ(sim.Ask("AT+CREG?"), "\r\n+CREG: 2,5,\"2AF9\",\"1F02\"\r\n\r\nOK\r\n");
}

TEST(SimCommandLine, CellChangeTimerReportsNewCells) {
  PhoneOnPty sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.Ask("ATE0");
  sim.Ask("AT+CREG=2");
  sim.phone.ChangeSwitches([](Switches& s) { s.CellChangeMs = 5; });
  // Reading until the closing quote and line end avoids comparing half a report. The cell starts
  // at 0D57, so the next is 0D58.
  std::string reports = sim.client->ReadUntil(
      [](const std::string& s) { return s.find("\"0D58\"\r\n") != std::string::npos; });
  // The first report is the next cell; later ones may follow at once.
  const std::string first = "\r\n+CREG: 1,\"2AF8\",\"0D58\"\r\n";
  EXPECT_EQ(reports.substr(0, first.size()), first);
}

// A command that takes data after a prompt, as the message and object areas do.
void AddDataCommand(PtyPhone& phone, std::string& received) {
  // The handler keeps a reference to the caller's string and writes to it when data arrive, so
  // that string must still exist whenever the command is used. AwaitData sends the prompt, and the
  // inner function runs later and supplies the final result.
  phone.WithPhone([&](Phone& p) {
    p.Table().Add("+KDATA", CommandForm::kSet, [&](Exchange& x) {
      return x.AwaitData([&](Exchange& y, std::string_view data) {
        received = std::string(data);
        y.Line("+KDATA: " + std::to_string(data.size()));
        return Final::Ok();
      });
    });
  });
}

TEST(SimCommandLine, DataPromptTakesDataUpToCtrlZ) {
  PhoneOnPty sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  std::string received;
  AddDataCommand(sim.phone, received);
  sim.Ask("ATE0");
  // The client ends the command with two CRs; the second is no data.
  sim.client->Write("AT+KDATA=5\r\r");
  EXPECT_EQ(sim.client->ReadAnswer(), "\r\n> ");
  // A CR ends a line in command mode but is ordinary data after the prompt: 4 + 1 + 2 gives the 7
  // bytes reported. Ctrl-Z ends the data and is not counted.
  sim.client->Write("0011\r00");
  sim.client->Write("\x1A");
  EXPECT_EQ(sim.client->ReadAnswer(), "\r\n+KDATA: 7\r\n\r\nOK\r\n");
  EXPECT_EQ(received, "0011\r00");
  EXPECT_EQ(sim.Ask("AT"), "\r\nOK\r\n");  // back in command mode
}

TEST(SimCommandLine, EscapeCancelsTheData) {
  PhoneOnPty sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  std::string received = "untouched";
  AddDataCommand(sim.phone, received);
  sim.Ask("ATE0");
  EXPECT_EQ(sim.Ask("AT+KDATA=5"), "\r\n> ");
  sim.client->Write("0011\x1B");
  EXPECT_EQ(sim.client->ReadAnswer(), "\r\nOK\r\n");
  // Escape drops what was typed and skips the data handler, so the string keeps its old value
  // although the answer is OK.
  EXPECT_EQ(received, "untouched");
  EXPECT_EQ(sim.Ask("AT+CMEE?"), "\r\n+CMEE: 0\r\n\r\nOK\r\n");
}

}  // namespace
}  // namespace phonesim
