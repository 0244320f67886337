// kavlor probe | at | ports and the global options, as a program.
#include <gtest/gtest.h>

#include <string>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

// Checks how the program reaches a phone and what it reports: through the built-in demo phone, a
// device named on the command line, or one read from the settings file. Each test runs separate
// processes and compares exit codes and output, with a simulator started where a real device name
// is needed. Global options are given both before and after the command, and both places must
// work.
TEST(ProbeCommand, FindsTheDemoPhone) {
  Outcome text = RunProgram({KavlorPath(), "--demo", "probe"});
  EXPECT_EQ(text.exit, 0) << text.err;
  EXPECT_NE(text.out.find("Telefon odpovídá: ano\nRozšířené příkazy: ano\n"), std::string::npos)
      << text.out;
  Outcome json = RunProgram({KavlorPath(), "--demo", "probe", "--json"});
  EXPECT_EQ(json.exit, 0);
  EXPECT_NE(json.out.find("\"phone\":true,\"extensions\":true}"), std::string::npos) << json.out;
}

TEST(ProbeCommand, FindsThePhoneOnTheSimulatorsDeviceForBothProfiles) {
  for (const char* profile : {"maker", "generic"}) {
    SCOPED_TRACE(profile);
    // A new simulator for each profile, ended when the loop body is left, so each turn has its own
    // device.
    Phonesim sim({"--profile", profile});
    ASSERT_FALSE(sim.Device().empty());
    Outcome o = RunProgram({KavlorPath(), "--json", "--device", sim.Device(), "probe"});
    EXPECT_EQ(o.exit, 0) << o.err;
    bool maker = std::string(profile) == "maker";
    // The whole line is compared: both profiles answer as a phone, but only maker has the
    // extensions.
    EXPECT_EQ(o.out, "{\"device\":\"" + sim.Device() +
                         "\",\"phone\":true,\"extensions\":" + (maker ? "true" : "false") + "}\n");
  }
}

TEST(ProbeCommand, ReportsAMissingDeviceInCzech) {
  Outcome o = RunProgram({KavlorPath(), "--device", "/dev/kavlor-none", "probe"});
  EXPECT_EQ(o.exit, 1);
  EXPECT_NE(o.err.find("Chyba: Zařízení /dev/kavlor-none neexistuje"), std::string::npos) << o.err;
  // The failed probe still prints its result on standard output, beside the error on the other
  // stream.
  EXPECT_NE(o.out.find("Telefon odpovídá: ne"), std::string::npos);
}

TEST(ProbeCommand, UsesTheDeviceSetting) {
  Phonesim sim;
  TempFolder home;
  // No --device is given below, so this line is the only place the program can learn the device
  // from.
  WriteFile(home / "Kavlor.ini", "[KavlorDesk]\r\nDevice=" + sim.Device() + "\r\n");
  Outcome o = RunProgram({KavlorPath(), "probe"}, {.env = {{"KAVLOR_HOME", home.Path()}}});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_NE(o.out.find("Zařízení: " + sim.Device()), std::string::npos) << o.out;
}

TEST(AtCommand, PrintsEachAnswerAndTracesWithoutSecrets) {
  TempFolder folder;
  const std::string trace = folder / "at.trace";
  Outcome o = RunProgram({KavlorPath(), "--demo", "--trace", trace, "at", "AT+CREG?",
                          "AT+CPIN=\"8642\"", "AT+CLCK=\"SC\",0,\"8642\""});
  EXPECT_NE(o.out.find("+CREG: 2,"), std::string::npos) << o.out;
  const std::string recorded = ReadFile(trace);
  // The trace writes the carriage return as the two characters \r and then ends its own line.
  EXPECT_NE(recorded.find("> AT+CREG?\\r\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("> AT+CPIN=****\\r\n"), std::string::npos) << recorded;
  // Only the last argument is masked; the facility and the mode stay readable.
  EXPECT_NE(recorded.find("> AT+CLCK=\"SC\",0,****\\r\n"), std::string::npos);
  // Searches the whole trace, so a code repeated in an answer would be caught too.
  EXPECT_EQ(recorded.find("8642"), std::string::npos) << "a PIN reached the trace";
}

// The README's way back: a backup of the demo phone restored onto an empty
// one writes what the empty phone lacks.
TEST(GlobalOptions, TheEmptyDemoPhoneTakesARestore) {
  TempFolder home;
  // Both phones use the same program folder, which is how the restore finds the backup made by the
  // earlier process.
  const RunOptions options{.env = {{"KAVLOR_HOME", home.Path()}}};
  EXPECT_EQ(RunProgram({KavlorPath(), "--demo-empty", "--json", "sms", "list"}, options).out,
            "[]\n");
  ASSERT_EQ(RunProgram({KavlorPath(), "--demo", "backup"}, options).exit, 0);
  const Outcome o = RunProgram({KavlorPath(), "--demo-empty", "restore", "--yes"}, options);
  EXPECT_NE(o.out.find("Zprávy SMS: zapsáno 11, odmítnuto 0, nesouhlasí 0"), std::string::npos)
      << o.out << o.err;
}

TEST(GlobalOptions, UsageErrorsExitWithTwo) {
  EXPECT_EQ(RunProgram({KavlorPath()}).exit, 2);
  EXPECT_EQ(RunProgram({KavlorPath(), "no-such-command"}).exit, 2);
  EXPECT_EQ(RunProgram({KavlorPath(), "--no-such-option", "probe"}).exit, 2);
  // --demo and --device each choose a phone, so giving both is an error.
  EXPECT_EQ(RunProgram({KavlorPath(), "--demo", "--device", "/dev/null", "probe"}).exit, 2);
}

TEST(PortsCommand, ListsWithoutFailing) {
  Outcome o = RunProgram({KavlorPath(), "ports", "--json"});
  EXPECT_EQ(o.exit, 0);
  // The machine may have any number of ports, so only the start of a JSON list is checked.
  EXPECT_EQ(o.out.front(), '[');
}

}  // namespace
}  // namespace kavlor::testing
