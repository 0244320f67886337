// kavlor-phonesim as a program: first line, link, signals, state file.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/process.h"
#include "unit/sim/pty_client.h"
#include "unit/storage/temp_folder.h"

namespace {

using kavlor::testing::Phonesim;
using kavlor::testing::ReadFile;
using kavlor::testing::TempFolder;

// One line to the phone, its answer up to the final result.
std::string AskDevice(const std::string& device, const std::string& line) {
  // A client is opened anew for each call, while what a line sets, such as ATE0, stays in the
  // simulator for the next call.
  phonesim::testing::PtyClient client(device);
  // The failure comes back as text, so it shows up as a mismatch in the caller's comparison
  // instead of a wait for an answer.
  if (!client.IsOpen()) return "cannot open";
  client.Write(line + "\r");
  return client.ReadAnswer(5000);
}

TEST(PhonesimProgram, PrintsTheDeviceAndRemovesItsLinkOnSignal) {
  // Stop ends the simulator, so each signal gets a simulator, a folder and a link of its own.
  for (int signal : {SIGTERM, SIGINT}) {
    TempFolder folder;
    const std::string link = folder / "link";
    const std::string log = folder / "log";
    Phonesim sim({"--profile", "generic", "--link", link, "--log", log});
    const std::string& device = sim.Device();
    // rfind with position 0 tests only the start of the string, so 0 means the path begins with
    // /dev/. The later steps need that path, hence ASSERT.
    ASSERT_EQ(device.rfind("/dev/", 0), 0u) << device;
    EXPECT_EQ(std::filesystem::read_symlink(link), device);
    // Asked through the link, the next one through the device path: both must lead to the same
    // simulator. The answer holds the echo with its \r, then the result between line ends.
    EXPECT_EQ(AskDevice(link, "AT^SMGL=?"), "AT^SMGL=?\r\r\nERROR\r\n");
    EXPECT_EQ(AskDevice(device, "AT+KXYZ"), "AT+KXYZ\r\r\nERROR\r\n");
    // Exit status 0 means the signal was handled; a process killed by it would give -1.
    EXPECT_EQ(sim.Stop(signal), 0);
    // is_symlink looks at the link itself. exists() would follow it and also be false for a link
    // left behind whose device is gone.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("!!! UNKNOWN COMMAND: AT+KXYZ"), std::string::npos) << text;
  }
}

// The first simulator must have ended before its state file is read and handed to the second one,
// because the file is written on exit.
TEST(PhonesimProgram, SavesTheStateOnExitAndStartsFromIt) {
  TempFolder folder;
  const std::string state = folder / "state";
  {
    Phonesim sim({"--empty", "--save-state", state});
    ASSERT_FALSE(sim.Device().empty());
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
  }
  const std::string text = ReadFile(state);
  // Only the head of the file is fixed here; what follows depends on the state saved.
  EXPECT_EQ(text.rfind("# kavlor-phonesim state\n[phone]\n", 0), 0u) << text;
  Phonesim again({"--state", state, "--latency", "1", "--baud", "115200"});
  ASSERT_FALSE(again.Device().empty());
  EXPECT_EQ(AskDevice(again.Device(), "AT+CREG?"), "AT+CREG?\r\r\n+CREG: 0,1\r\n\r\nOK\r\n");
  EXPECT_EQ(again.Stop(SIGTERM), 0);
}

TEST(PhonesimProgram, TakesTheFaultSwitches) {
  // The leftover is the answer of a command this client never sent: it arrives between the echo of
  // the first line and that line's own OK.
  Phonesim sim({"--sim-pin", "--empty-not-found", "--atz-resets-memory", "--leftover", "AT+CGMI"});
  ASSERT_FALSE(sim.Device().empty());
  {
    phonesim::testing::PtyClient client(sim.Device());
    client.Write("ATE0\r");
    const std::string expected = "ATE0\r\r\nMOBILIX\r\n\r\nOK\r\n\r\nOK\r\n";
    // Waiting for the expected length gets past the leftover's OK, which is a final result too and
    // would end a read that stops at the first one.
    EXPECT_EQ(client.ReadUntil([&](const std::string& s) { return s.size() >= expected.size(); }),
              expected);
  }
  // From here the answers carry no echo, since the ATE0 of the closed client still holds.
  EXPECT_EQ(AskDevice(sim.Device(), "AT+CPIN?"), "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n");
  // Selecting ME in the same line gives the ATZ below something to undo.
  EXPECT_EQ(AskDevice(sim.Device(), "AT+CPIN=\"1234\";+CPBS=\"ME\""), "\r\nOK\r\n");
  // ATZ puts the memory back to SM and would turn the echo on again, hence the E0 behind it.
  // +CMEE=2 asks for errors in words, so the empty position 4 reads "not found" instead of a bare
  // ERROR.
  EXPECT_EQ(AskDevice(sim.Device(), "ATZ;E0;+CMEE=2;+CPBS?;+CPBR=4"),
            "\r\n+CPBS: \"SM\",16,250\r\n\r\n+CME ERROR: not found\r\n");
  EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(PhonesimProgram, TakesTheRangeAndLineSwitches) {
  Phonesim refusing({"--ranges-refused", "--no-concatenation"});
  EXPECT_EQ(AskDevice(refusing.Device(), "AT+CPBR=1,4"), "AT+CPBR=1,4\r\r\nERROR\r\n");
  // Both commands are valid; it is their sharing of one line that is refused.
  EXPECT_EQ(AskDevice(refusing.Device(), "AT+CMEE?;+CREG?"), "AT+CMEE?;+CREG?\r\r\nERROR\r\n");
  Phonesim halving({"--half-ranges", "--commands-per-line", "1"});
  // Half of the range 1 to 4 is 1 and 2, so entry 2 must be there and entry 3 must not, although
  // the answer reports no error.
  const std::string half = AskDevice(halving.Device(), "AT+CPBR=1,4");
  EXPECT_NE(half.find("+CPBR: 2,"), std::string::npos) << half;
  EXPECT_EQ(half.find("+CPBR: 3,"), std::string::npos) << half;
  // With one command per line the second is dropped silently: the OK follows the first one's
  // result.
  EXPECT_EQ(AskDevice(halving.Device(), "AT+CMEE?;+CREG?"),
            "AT+CMEE?;+CREG?\r\r\n+CMEE: 0\r\n\r\nOK\r\n");
}

TEST(PhonesimProgram, TakesTheRateSwitches) {
  Phonesim refusing({"--baud", "19200", "--ipr-refused"});
  EXPECT_EQ(AskDevice(refusing.Device(), "AT+IPR?"), "AT+IPR?\r\r\nERROR\r\n");
  Phonesim fixed({"--baud", "19200", "--fixed-rate"});
  EXPECT_EQ(AskDevice(fixed.Device(), "AT+IPR=?"), "AT+IPR=?\r\r\n+IPR: (19200),()\r\n\r\nOK\r\n");
  // The pause and ATZ's return to 19200: after the OK at 19200 the line
  // runs at 57600, deaf at first; ATZ at 57600 is answered at it, and the
  // line goes back to 19200 after the same pause.
  Phonesim pausing({"--baud", "19200", "--rate-pause", "200", "--atz-restores-rate"});
  phonesim::testing::PtyClient client(pausing.Device());
  client.Write("ATE0;+IPR=57600\r");
  EXPECT_EQ(client.ReadAnswer(), "ATE0;+IPR=57600\r\r\nOK\r\n");
  // The client changes its speed only after reading the OK, which still comes at the old rate.
  client.SetSpeed(B57600);
  client.Write("AT\r");
  // These 100 ms lie within the 200 ms pause, so the AT brings neither an echo nor an answer.
  EXPECT_EQ(client.ReadFor(100), "");
  // Together with the 100 ms above this waits 300 ms, longer than the pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  client.Write("ATZ\r");
  EXPECT_EQ(client.ReadAnswer(), "\r\nOK\r\n");
  client.SetSpeed(B19200);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its switch back, too
  client.Write("AT+IPR?\r");
  // The echo is back although ATE0 was sent earlier, because ATZ reset that as well.
  EXPECT_EQ(client.ReadAnswer(), "AT+IPR?\r\r\n+IPR: 19200\r\n\r\nOK\r\n");
}

// Each line damage as the client sees it: two answers of AT+CGMI, on a
// phone with echo on.
TEST(PhonesimProgram, TakesTheLineDamageSwitches) {
  // Two answers are kept because some damage strikes once and some repeats: the noise is gone from
  // the second, while the stale answer with --damage-times 0 comes both times.
  struct Row {
    std::vector<std::string> args;
    std::string first;
    std::string second;
  };
  const std::string stale = "\r\n+CPBR: 99,\"+19999999\",145,\"CIZI\"\r\n\r\nOK\r\n";
  const std::string answer = "\r\nMOBILIX\r\n\r\nOK\r\n";
  const Row rows[] = {
      {{"--noise-before", "at+cgmi"}, "AT+CGMI\r\r\n\x7f#@!~^%\r\n" + answer, "AT+CGMI\r" + answer},
      {{"--stale-before", "AT+CGMI", "--damage-times", "0"},
       "AT+CGMI\r" + stale + answer,
       "AT+CGMI\r" + stale + answer},
      {{"--echo", "doubled"}, "AT+CGMI\rAT+CGMI\r" + answer, "AT+CGMI\rAT+CGMI\r" + answer},
      {{"--echo", "lower"}, "at+cgmi\r" + answer, "at+cgmi\r" + answer},
      {{"--lf-only"}, "AT+CGMI\r\nMOBILIX\n\nOK\n", "AT+CGMI\r\nMOBILIX\n\nOK\n"},
      {{"--unsolicited-between", "--unsolicited-inside"},
       "AT+CGMI\r\r\nRING\r\n\r\nMOBILIX\r\n\r\n+CMTI: \"SM\",3\r\n\r\nOK\r\n",
       "AT+CGMI\r\r\n+CREG: 1,\"2AF8\",\"0D57\"\r\n\r\nMOBILIX\r\n\r\n+CLIP: "
       "\"+420603123456\",145\r\n\r\nOK\r\n"},
  };
  for (const Row& row : rows) {
    // A new simulator for each row starts its damage afresh.
    Phonesim sim(row.args);
    phonesim::testing::PtyClient client(sim.Device());
    for (const std::string& expected : {row.first, row.second}) {
      client.Write("AT+CGMI\r");
      // A stale answer has an OK of its own, so the read goes by length and not by the first final
      // result.
      EXPECT_EQ(client.ReadUntil([&](const std::string& s) { return s.size() >= expected.size(); }),
                expected)
          << row.args[0];
    }
  }
  Phonesim other({"--echo", "other"});
  phonesim::testing::PtyClient client(other.Device());
  // Both lines go in one write. The first is echoed correctly, the second with the echo of the
  // first, so AT stands before the answer to AT+CGMI.
  client.Write("AT\rAT+CGMI\r");
  const std::string expected = "AT\r\r\nOK\r\nAT\r" + answer;
  EXPECT_EQ(client.ReadUntil([&](const std::string& s) { return s.size() >= expected.size(); }),
            expected);
  Phonesim noisy({"--garbage", "16"});
  const std::string garbled = AskDevice(noisy.Device(), "AT+CGMI");
  // The garbage bytes are not compared, only their number and place: 8 bytes of echo, 16 of
  // garbage and 17 of answer make 41.
  EXPECT_EQ(garbled.size(), std::string("AT+CGMI\r").size() + 16 + answer.size()) << garbled;
  EXPECT_TRUE(garbled.ends_with(answer)) << garbled;
}

TEST(PhonesimProgram, RefusesBadUsage) {
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{"--profile", "nokia"},
                                             {"--latency", "soon"},
                                             {"--empty", "--state", "x"},
                                             {"--baud"},
                                             {"--leftover"},
                                             {"--commands-per-line", "all"},
                                             {"--echo", "twice"},
                                             {"--rate-pause", "long"},
                                             {"--frobnicate"}}) {
    Phonesim sim(args);
    // Bad usage ends the program before it prints a device, so Device() stays empty and Wait
    // collects the status.
    EXPECT_EQ(sim.Device(), "");
    EXPECT_EQ(sim.Wait(), 2) << args[0];
  }
  TempFolder folder;
  Phonesim missing({"--state", folder / "no_such_state"});
  // The usage is correct here and the file is what fails, so the status is 1 and not 2.
  EXPECT_EQ(missing.Wait(), 1);
}

}  // namespace
