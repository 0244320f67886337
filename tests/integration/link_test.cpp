// The channel and the connection over a real pty against the simulator.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "integration/sim_fixture.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

// An AT answered by OK and quiet, then the reset.
const std::vector<std::string> kProbe = {"AT", "ATZ"};

// Takes `a` by value, so kProbe and other lists stay as they are, and calls can be nested to join
// three parts.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Adds to the simulator fixture a folder of its own, where the trace for a recorded phone is
// written.
class LinkTest : public SimLinkTest {
 protected:
  // A phone that answers from a recorded trace: the initialisation, then
  // `steps` ("> " lines sent, "< " lines received, escaped as in --trace).
  bool StartRecordedPhone(const std::string& steps) {
    const std::string path = folder_ / "recorded.trace";
    // The doubled backslashes put the escapes \r and \n into the trace as text, while a single \n
    // ends a trace line. The probe, the reset and the initialisation come first because Connect()
    // sends them before any of the steps.
    std::string trace = "> AT\\r\n< \\r\\nOK\\r\\n\n> ATZ\\r\n< \\r\\nOK\\r\\n\n";
    for (const auto& command : InitialisationCommands())
      trace += "> " + command + "\\r\n< \\r\\nOK\\r\\n\n";
    WriteFile(path, trace + steps);
    phonesim::Options options;
    // The trace must be on disk before StartPhone, which gets only its path.
    options.ReplayPath = path;
    return StartPhone(std::move(options));
  }
  TempFolder folder_;
};

TEST_F(LinkTest, ConnectsWithOneProbeAndTheInitialisation) {
  for (auto profile : {phonesim::Profile::kMaker, phonesim::Profile::kGeneric}) {
    SCOPED_TRACE(profile == phonesim::Profile::kMaker ? "maker" : "generic");
    ASSERT_TRUE(StartPhone(profile));
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(link().Connected);
    EXPECT_EQ(link().ExtensionsAvailable, profile == phonesim::Profile::kMaker);
    // The whole list is compared, so a second probe or an extra query in either profile would fail
    // here.
    EXPECT_EQ(phone().Commands(), Concat(kProbe, InitialisationCommands()));
    EXPECT_TRUE(ui.Errors.empty());
    EXPECT_TRUE(link().ErrorText.empty());
    // Ends this round's phone so that the next profile starts with a new one. gtest calls TearDown
    // again after the test, so it has to bear repeated calls.
    TearDown();
  }
}

TEST_F(LinkTest, AnswerEndings) {
  ASSERT_TRUE(
      StartRecordedPhone("> AT+CSQ\\r\n< \\r\\n+CSQ: 17,99\\r\\n\\r\\nOK\\r\\n\n"
                         "> AT+CPBW=1\\r\n< \\r\\n+CME ERROR: 21\\r\\n\n"
                         "> AT+CPBW=2\\r\n< \\r\\n+CME ERROR: operation not supported\\r\\n\n"
                         "> AT+CPBR=1\\r\n< \\r\\n+CPBR: 1,\"5\",129,\"BOOK\"\\r\\n\n"
                         "< \\r\\nOK\\r\\n\n"));
  ASSERT_TRUE(Connect());

  // QueryLine gives the value without its prefix: "+CSQ: 17,99" becomes "17,99".
  EXPECT_EQ(link().QueryLine("AT+CSQ"), "17,99");
  EXPECT_TRUE(link().LastOk);

  ui.Errors.clear();
  link().RunCommand("AT+CPBW=1");
  EXPECT_FALSE(link().LastOk);
  // ErrorText keeps the phone's own words, while the user sees one general message for any such
  // refusal.
  EXPECT_EQ(link().ErrorText, "+CME ERROR: 21");
  EXPECT_TRUE(link().ReinitPending);
  EXPECT_EQ(ui.Errors, std::vector<std::string>{"Chyba při provádění příkazu"});

  // Longer than the last 30 characters: still the phone's error, not a
  // time-out.
  ui.Errors.clear();
  // The error has 12 characters up to the text and 23 in it, 35 in all, so its start lies outside
  // a window of 30.
  link().RunCommand("AT+CPBW=2");
  EXPECT_FALSE(link().LastOk);
  EXPECT_FALSE(link().TimedOut);
  EXPECT_EQ(link().ErrorText, "+CME ERROR: operation not supported");
  EXPECT_EQ(ui.Errors, std::vector<std::string>{"Chyba při provádění příkazu"});

  // A data line ending in OK does not end the wait; the final OK does.
  link().RunCommand("AT+CPBR=1");
  EXPECT_TRUE(link().LastOk);
  // The trace sends the entry and the OK as two received lines. Both are in the answer, so the
  // wait went on after the first.
  EXPECT_EQ(link().Answer(), "\r\n+CPBR: 1,\"5\",129,\"BOOK\"\r\n\r\nOK\r\n");
}

TEST_F(LinkTest, SilenceTimesOutAndTheNextCommandReinitialises) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  phone().ChangeSwitches([](phonesim::Switches& s) { s.NoAnswer = true; });
  // Cleared so that the check below can only be met by this command's own time-out.
  link().TimeoutSeen = false;
  int64_t before = clock.NowCentis();
  link().RunCommand("AT+CSQ");
  EXPECT_TRUE(link().TimedOut);
  EXPECT_FALSE(link().LastOk);
  EXPECT_TRUE(link().TimeoutSeen);
  EXPECT_TRUE(link().ReinitPending);
  // The full response time must have passed; a shorter wait would cut off slow phones.
  EXPECT_GT(clock.NowCentis() - before, kDefaultResponseTimeout);
  EXPECT_EQ(ui.Errors, std::vector<std::string>{"Timeout"});

  phone().ChangeSwitches([](phonesim::Switches& s) { s.NoAnswer = false; });
  // The record is emptied once the phone answers again, so it holds just what the next command
  // causes.
  phone().ClearCommands();
  ui.Errors.clear();
  link().RunCommand("AT");
  EXPECT_TRUE(link().LastOk);
  EXPECT_FALSE(link().ReinitPending);
  // The pending re-initialisation goes out ahead of the command itself. It starts at ATZ, without
  // the AT probe that opens a new connection.
  EXPECT_EQ(phone().Commands(), Concat(Concat({"ATZ"}, InitialisationCommands()), {"AT"}));
  EXPECT_TRUE(ui.Errors.empty()) << "the re-initialisation is silent";
}

TEST_F(LinkTest, APhoneSilentInTheReinitialisationIsGivenUpAtOnce) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  phone().ChangeSwitches([](phonesim::Switches& s) { s.NoAnswer = true; });
  phone().ClearCommands();
  const int64_t before = clock.NowCentis();
  // This time-out leaves a re-initialisation pending, so the first query of the loop sends ATZ
  // instead of its own command. When that stays unanswered too, the link is no longer connected
  // and the remaining queries end without sending.
  link().RunCommand("AT+CGMI");
  // The re-initialisation stops at its unanswered ATZ; nothing more is sent.
  for (const char* command : {"AT+CGMR", "AT+CGSN", "AT+CBC"}) {
    EXPECT_TRUE(link().QueryLine(command).empty());
    EXPECT_EQ(link().Outcome(), ReadOutcome::NotAnswered);
  }
  // In hundredths of a second: 30 seconds for all four commands together.
  EXPECT_LT(clock.NowCentis() - before, 3000);
  ASSERT_TRUE(phone().WaitForCommands(2));
  EXPECT_EQ(phone().Commands(), (std::vector<std::string>{"AT+CGMI", "ATZ"}));
  EXPECT_FALSE(link().Connected);
  EXPECT_TRUE(link().TimeoutSeen);
  // One message for the four commands, not one for each.
  EXPECT_EQ(ui.Errors, (std::vector<std::string>{"Timeout"}));
}

// The leftover ends in an OK of its own. Were it taken for the answer to the probe, every later
// answer would be read one command late, which the two queries at the end would show.
TEST_F(LinkTest, OutputLeftOverFromAnInterruptedCommandIsNoAnswer) {
  phonesim::Options options;
  // An earlier program was killed while the phone listed its messages; the
  // rest of the list still comes down a 9600 baud line.
  options.InitialSwitches.Leftover =
      "\r\n^SMGL: 1,1,,23\r\n07912470338016000404A1000000000000\r\n\r\nOK\r\n";
  options.InitialSwitches.Baud = 9600;
  ASSERT_TRUE(StartPhone(std::move(options)));
  // Must match the simulated line's 9600 baud set above.
  link().Speed = 9600;
  ASSERT_TRUE(Connect());
  EXPECT_TRUE(link().ExtensionsAvailable);
  EXPECT_EQ(link().QueryLine("AT+CGMI"), "MOBILIX");
  EXPECT_EQ(link().QueryLine("AT+CGSN").size(), 15u);
}

TEST_F(LinkTest, TheExtensionsAreLearntOnceAndKeptThroughReinitialisations) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(link().ExtensionsAvailable);
  // From here on the phone refuses the query for the extensions. If a re-initialisation asked it
  // again, ExtensionsAvailable would turn false.
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT^SMGL=?"; });
  // Set by hand to force a re-initialisation without a failed command before it.
  link().ReinitPending = true;
  link().RunCommand("AT");
  EXPECT_EQ(phone().Commands().back(), "AT");
  EXPECT_TRUE(link().ExtensionsAvailable);
}

TEST_F(LinkTest, AModemThatEndsItsPinStateWithoutOkIsHeardOut) {
  ASSERT_TRUE(StartRecordedPhone("> AT+CPIN?\\r\n< \\r\\n+CPIN: READY\\r\\n\n"));
  ASSERT_TRUE(Connect());
  const int64_t before = clock.NowCentis();
  EXPECT_EQ(link().QueryLine("AT+CPIN?"), "READY");
  EXPECT_EQ(link().Outcome(), ReadOutcome::Done);
  // Half the time-out is the bound because a wait that merely ran out would return the same text,
  // only later.
  EXPECT_LT(clock.NowCentis() - before, kDefaultResponseTimeout / 2);
  EXPECT_TRUE(ui.Errors.empty());
}

// The stream never pauses or ends, so the wait has to stop by size. Overflow and TimedOut are told
// apart: only the first may be set here.
TEST_F(LinkTest, EndlessStreamOverflows) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  phone().ChangeSwitches([](phonesim::Switches& s) { s.EndlessStream = true; });
  link().RunCommand("AT+CPBR=1");
  EXPECT_TRUE(link().Overflow);
  EXPECT_FALSE(link().TimedOut);
  EXPECT_FALSE(link().LastOk);
  EXPECT_TRUE(link().ReinitPending);
  EXPECT_LE(static_cast<size_t>(link().RxCount()), kMaxAnswerBytes);
  EXPECT_EQ(ui.Errors, std::vector<std::string>{"Málo místa pro příjem dat"});
}

// QuietErrors silences the message alone; LastOk and ReinitPending change as for any other
// refusal.
TEST_F(LinkTest, QuietErrorsShowNothingButAnErrorStillReinitialises) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  link().QuietErrors = true;
  link().RunCommand("AT+KAVLORUNKNOWN");
  EXPECT_FALSE(link().LastOk);
  EXPECT_TRUE(link().ReinitPending);
  EXPECT_TRUE(ui.Errors.empty());
  EXPECT_EQ(phone().UnknownCommands(), std::vector<std::string>{"AT+KAVLORUNKNOWN"});
}

TEST_F(LinkTest, TerminatorEndsTheWaitAtTheDataPrompt) {
  ASSERT_TRUE(
      StartRecordedPhone("> AT+CMGS=20\\r\n< \\r\\n> \n"
                         "> 0011\\x1A\n< \\r\\n+CMGS: 146\\r\\n\\r\\nOK\\r\\n\n"));
  ASSERT_TRUE(Connect());
  // With a terminator set, the prompt counts as success: LastOk is true although no OK has come
  // yet.
  link().Terminator = "> ";
  link().RunCommand("AT+CMGS=20");
  EXPECT_TRUE(link().LastOk);
  EXPECT_EQ(link().Answer(), "\r\n> ");
  // Cleared before the message text goes out, so that the next wait ends at the final OK again and
  // not at a prompt.
  link().Terminator.clear();
  // WriteText sends the text as it is, with no line end, as the trace expects. Byte 1A (Ctrl-Z)
  // ends the message, and the wait for the answer is a separate call.
  link().WriteText("0011\x1A");
  link().AwaitResponse();
  EXPECT_TRUE(link().LastOk);
  EXPECT_EQ(FirstAnswerLine(link().Answer()), "146");
}

TEST_F(LinkTest, UnsolicitedReportsDoNotBecomeTheNextAnswer) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  // A cell change reported between two commands (AT+CREG=2 is on).
  phone().SetCell(0x2AF8, 0x0D60);
  phone().SendUnsolicited("RING");
  // Both reports must be sent before the next command, or they could fall into the middle of its
  // answer and the test would check another case.
  ASSERT_TRUE(phone().WaitIdle());
  link().RunCommand("AT");
  EXPECT_TRUE(link().LastOk);
  EXPECT_EQ(link().Answer().find("+CREG"), std::string_view::npos);
  EXPECT_EQ(link().Answer().find("RING"), std::string_view::npos);
  // The registration query keeps its own answer.
  std::string registration = link().QueryLine("AT+CREG?");
  // Only the reporting mode, 2 from the initialisation, is compared; the fields after it are left
  // open.
  EXPECT_EQ(registration.rfind("2,", 0), 0u) << registration;
}

TEST_F(LinkTest, EchoingPhoneIsStillUnderstood) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  // A reboot turns echo back on and forgets the initialisation.
  phone().Reboot();
  // The echo is no part of the answer: QueryLine gives the value.
  EXPECT_EQ(link().QueryLine("AT+CREG?"), "0,1");
  EXPECT_TRUE(link().LastOk);
  EXPECT_EQ(link().Answer().find("AT+CREG?"), std::string_view::npos) << link().Answer();
}

TEST_F(LinkTest, ADeadPortIsGivenUpWithinThirtySeconds) {
  phonesim::Options options;
  options.InitialSwitches.NoAnswer = true;
  ASSERT_TRUE(StartPhone(std::move(options)));
  // Fast silence: a fake second per empty 1 ms poll.
  FakeClock fast(100, 1);
  // A separate link, since the fixture's own runs on another clock.
  PhoneLink silent(MakeSystemSerialPort(), ui, fast);
  silent.Device = phone().DevicePath();
  EXPECT_FALSE(silent.EnsureConnected());
  // 3000 hundredths are 30 seconds, which at 100 a poll is reached after about 30 empty polls.
  EXPECT_LT(fast.NowCentis(), 3000);
  EXPECT_TRUE(silent.ConnectFailed);
  EXPECT_FALSE(silent.PortOpen);
  // Probes only: no re-initialisation is sent into the silence.
  ASSERT_TRUE(phone().WaitForCommands(3));
  EXPECT_EQ(phone().Commands(), (std::vector<std::string>{"AT", "AT", "AT"}));
  EXPECT_EQ(ui.Errors, std::vector<std::string>{"Modem nebyl nalezen"});
  // A failed attempt is not repeated until the user asks.
  EXPECT_FALSE(silent.EnsureConnected());
  EXPECT_EQ(phone().Commands().size(), 3u);
}

TEST_F(LinkTest, EscapeCancelsTheSearchForAPhone) {
  phonesim::Options options;
  options.InitialSwitches.NoAnswer = true;
  ASSERT_TRUE(StartPhone(std::move(options)));
  ui.PressEscapeAfterYields(3);
  EXPECT_FALSE(Connect());
  // An undisturbed search sends three probes, so two at most show that Escape cut it short.
  EXPECT_LE(phone().Commands().size(), 2u);
  EXPECT_EQ(ui.Errors, std::vector<std::string>{"Modem nebyl nalezen"});
}

TEST_F(LinkTest, ToggleConnection) {
  ASSERT_TRUE(StartPhone());
  link().ToggleConnection();
  EXPECT_TRUE(link().Connected);
  link().ToggleConnection();
  EXPECT_FALSE(link().Connected);
  EXPECT_FALSE(link().PortOpen);
  link().ToggleConnection();
  EXPECT_TRUE(link().Connected);
}

TEST_F(LinkTest, PortOpenFailuresSayWhy) {
  ASSERT_TRUE(StartPhone());
  struct Case {
    std::string device;
    std::string text;
  };
  TempFolder folder;
  // An ordinary file can be opened but is no terminal, so it gets a different message from a
  // missing device.
  const std::string regular = folder / "not-a-tty";
  WriteFile(regular, "x");
  std::vector<Case> cases = {
      {"/dev/kavlor-no-such-device", "Port není k dispozici"},
      {regular, "The device identifier is invalid or unsupported."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    ui.Errors.clear();
    PhoneLink other(MakeSystemSerialPort(), ui, clock);
    other.Device = c.device;
    EXPECT_FALSE(other.EnsureConnected());
    EXPECT_EQ(ui.Errors, std::vector<std::string>{c.text});
  }

  // Open here already, then held by another program.
  ASSERT_TRUE(Connect());
  ui.Errors.clear();
  // The fixture's link holds the port within this same process, which has a message of its own,
  // without a program name or PID.
  PhoneLink second(MakeSystemSerialPort(), ui, clock);
  second.Device = phone().DevicePath();
  EXPECT_FALSE(second.EnsureConnected());
  EXPECT_EQ(ui.Errors, std::vector<std::string>{"Port je již otevřen"});
  // Lets go of the port so that only the child's lock is in the way below.
  link().Disconnect();

  // Opened before the fork so that the child inherits the descriptor. O_NOCTTY keeps the pty from
  // becoming the controlling terminal.
  int fd = open(phone().DevicePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  pid_t child = fork();
  if (child == 0) {
    // Another program holding the port.
    flock(fd, LOCK_EX);
    sleep(30);
    // Leaves without running the destructors and exit handlers copied from the parent. The sleep
    // only limits the child's life should the parent never kill it.
    _exit(0);
  }
  // The lock belongs to the open file shared by both processes, so closing this copy does not
  // release it while the child keeps its own.
  close(fd);
  // Gives the child time to take the lock before the third link tries the port.
  usleep(200 * 1000);
  ui.Errors.clear();
  PhoneLink third(MakeSystemSerialPort(), ui, clock);
  third.Device = phone().DevicePath();
  EXPECT_FALSE(third.EnsureConnected());
  ASSERT_EQ(ui.Errors.size(), 1u);
  // Linux keeps 15 characters of a process name, hence "integration_tes". The child is a fork and
  // bears the name of the test program.
  EXPECT_EQ(ui.Errors[0], "Port používá jiný program: integration_tes (PID " +
                              std::to_string(child) + ")");
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// A lost port sets the same flag and message as silence, but without waiting out the response
// time. The elapsed time is what separates the two cases.
TEST_F(LinkTest, PulledCableEndsTheWaitAtOnce) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  phone().Stop();
  int64_t before = clock.NowCentis();
  link().RunCommand("AT+CGMI");
  EXPECT_TRUE(link().TimedOut);
  EXPECT_LT(clock.NowCentis() - before, kDefaultResponseTimeout);
  EXPECT_EQ(ui.Errors, std::vector<std::string>{"Timeout"});
}

}  // namespace
}  // namespace kavlor::testing
