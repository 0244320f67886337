// The demo phone as the README shows it: from a script, in a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

namespace fs = std::filesystem;

// A backup of the demo phone, then its restore onto the empty demo phone,
// with no terminal and nothing on standard input: both succeed, and the
// user's own files beside the demo folder stay as they were.
TEST(Demo, TheBackupAndRestoreRoundTripRunsFromAScriptInItsOwnFolder) {
  TempFolder home;
  WriteFile(home / "KAVLORDE.csv", "\"SM\",1,\"Moje\",\"'+420777000111\",\" \",145\r\n");
  WriteFile(home / "Kavlor.ini", "[User]\r\nProfile=KAVLORDESK\r\n");
  const auto before = FolderFiles(home.Path());
  const std::string script = home / "round_trip.sh";
  WriteFile(script,
            "set -e\n"
            "PATH=" +
                fs::path(KavlorPath()).parent_path().string() +
                ":$PATH\n"
                "kavlor --demo backup\n"
                "kavlor --demo-empty restore --yes\n");
  const Outcome run = RunProgram({"/bin/sh", script}, {.env = {{"KAVLOR_HOME", home.Path()}}});
  ASSERT_EQ(run.exit, 0) << run.out << run.err;
  const std::string demo = home / "demo/";
  EXPECT_NE(run.err.find("Ukázka: soubory jsou ve složce " + demo + "\n"), std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("Záloha telefonu: " + demo + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Stav telefonu před obnovou: " + demo), std::string::npos) << run.out;
  // The fixed-dialling numbers too: the empty phone's PIN2 is entered.
  const size_t start = run.out.find("Telefonní seznam: zapsáno ");
  ASSERT_NE(start, std::string::npos) << run.out;
  const std::string phonebook = run.out.substr(start, run.out.find('\n', start) - start);
  EXPECT_TRUE(phonebook.ends_with(", odmítnuto 0, nesouhlasí 0")) << phonebook;
  EXPECT_TRUE(fs::exists(demo + "KAVLORDE_zaloha.txt"));
  auto after = FolderFiles(home.Path());
  after.erase("round_trip.sh");
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace kavlor::testing
