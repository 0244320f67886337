// kavlor backup and restore as programs against kavlor-phonesim.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

namespace fs = std::filesystem;

// The lines of the backup's list of files that name a kind's state, with
// the kinds that a restore cannot bring back left out.
std::string KindLines(const std::string& manifest) {
  std::stringstream in(manifest);
  std::string line, kept;
  while (std::getline(in, line)) {
    if (line.rfind("cas ", 0) == 0 || line.find(" calls ") != std::string::npos ||
        line.find(" info ") != std::string::npos) {
      continue;
    }
    kept += line + "\n";
  }
  return kept;
}

Outcome Kavlor(const TempFolder& home, std::vector<std::string> args, std::string input = {}) {
  args.insert(args.begin(), KavlorPath());
  return RunProgram(args, {.env = {{"KAVLOR_HOME", home.Path()}}, .input = std::move(input)});
}

class RoundTrip : public ::testing::TestWithParam<std::string> {};

// Backup of the seeded phone, restore onto an empty phone of the same
// profile (the fixed-dialling memory wants PIN2, given on standard input),
// and a second backup that holds exactly what the first did.
TEST_P(RoundTrip, RestoreOntoAnEmptyPhoneGivesTheSameBackup) {
  const std::string profile = GetParam();
  TempFolder home;
  const std::string first = home / "first";
  const std::string second = home / "second";
  {
    Phonesim seeded({"--profile", profile});
    Outcome backup = Kavlor(home, {"--device", seeded.Device(), "backup", "--to", first});
    ASSERT_EQ(backup.exit, 0) << backup.out << backup.err;
    EXPECT_NE(backup.out.find("Záloha telefonu: " + first + "/\n"), std::string::npos)
        << backup.out;
  }
  Phonesim empty({"--profile", profile, "--empty"});
  Outcome restore =
      Kavlor(home, {"--device", empty.Device(), "restore", "--from", first, "--yes"}, "4321\n");
  ASSERT_EQ(restore.exit, 0) << restore.out << restore.err;
  EXPECT_NE(restore.out.find("Telefonní seznam: přidat "), std::string::npos) << restore.out;
  EXPECT_NE(restore.out.find("Stav telefonu před obnovou: " + first + "/KAVLORDE_pred_obnovou_"),
            std::string::npos)
      << restore.out;
  Outcome again = Kavlor(home, {"--device", empty.Device(), "backup", "--to", second});
  ASSERT_EQ(again.exit, 0) << again.out << again.err;

  std::map<std::string, std::string> before = FolderFiles(first);
  std::map<std::string, std::string> after = FolderFiles(second);
  EXPECT_EQ(KindLines(before["KAVLORDE_zaloha.txt"]), KindLines(after["KAVLORDE_zaloha.txt"]));
  for (const auto& [name, bytes] : before) {
    // The call lists and the device state are the phone's own, not restored.
    if (name.find("_volani") != std::string::npos || name.find("_info") != std::string::npos ||
        name == "KAVLORDE_zaloha.txt") {
      continue;
    }
    EXPECT_EQ(after[name], bytes) << name;
  }
  const bool maker = profile == "maker";
  EXPECT_EQ(before.count("KAVLORDE.VCS"), maker ? 1u : 0u);
  EXPECT_EQ(before.count("KAVLORD0.BMP"), maker ? 1u : 0u);
  EXPECT_GT(before["KAVLORDE.csv"].size(), 100u);
  EXPECT_GT(before["KAVLORDE_zpravy.pdu"].size(), 100u);

  // Nothing differs any more: the restore finds nothing to write. A plain
  // phone's listing marks the two unread messages read, the second backup's
  // too, so there the restore would store them unread again.
  Outcome idle = Kavlor(home, {"--device", empty.Device(), "restore", "--from", second});
  EXPECT_EQ(idle.exit, maker ? 0 : 1) << idle.out << idle.err;
  EXPECT_NE(idle.out.find(maker ? "Telefon odpovídá záloze; není co zapsat."
                                : "Zprávy SMS: přidat 0, změnit 2, smazat 0\n"),
            std::string::npos)
      << idle.out;
  EXPECT_NE(idle.out.find("Telefonní seznam: přidat 0, změnit 0, smazat 0\n"), std::string::npos)
      << idle.out;
}

INSTANTIATE_TEST_SUITE_P(Profiles, RoundTrip, ::testing::Values("maker", "generic"),
                         [](const auto& param) { return param.param; });

// The index (from 0) of the n-th command line that starts with `prefix` in a
// simulator log.
int CommandIndex(const std::string& log, const std::string& prefix, int n) {
  std::stringstream in(log);
  std::string line;
  int index = 0;
  while (std::getline(in, line)) {
    // "    0.559 > ATZ": the time, then what the phone received.
    const size_t received = line.find(" > ");
    if (received == std::string::npos) continue;
    const std::string command = line.substr(received + 3);
    if (command.rfind("data", 0) == 0) continue;
    if (command.rfind(prefix, 0) == 0 && --n == 0) return index;
    ++index;
  }
  return -1;
}

// The phone stops answering in the middle of the phonebook: the backup says
// so in the program's words, keeps what it read beside the earlier files
// and leaves those whole.
TEST(Backup, APhoneThatStopsAnsweringLeavesEarlierFilesWhole) {
  TempFolder home;
  const std::string log = home / "phone.log";
  {
    Phonesim phone({"--log", log});
    Outcome full = Kavlor(home, {"--device", phone.Device(), "backup"});
    ASSERT_EQ(full.exit, 0) << full.out << full.err;
  }
  const std::map<std::string, std::string> earlier = FolderFiles(home.Path());
  const int silentAfter = CommandIndex(ReadFile(log), "AT+CPBR=", 5);
  ASSERT_GT(silentAfter, 0);

  Phonesim phone({"--silent-after", std::to_string(silentAfter)});
  Outcome cut = Kavlor(home, {"--device", phone.Device(), "backup"});
  EXPECT_EQ(cut.exit, 1);
  EXPECT_NE(cut.err.find("Chyba: Timeout"), std::string::npos) << cut.err;
  EXPECT_NE(cut.out.find("Záloha nebyla dokončena: telefon přestal odpovídat (Timeout)."),
            std::string::npos)
      << cut.out;
  EXPECT_EQ(FolderFiles(home.Path()), earlier) << "an earlier file was changed";

  // What was read: the phonebook up to the silence, marked incomplete.
  fs::path kept;
  for (const auto& entry : fs::directory_iterator(home.Path())) {
    if (entry.path().filename().string().rfind("KAVLORDE_neuplna_", 0) == 0) kept = entry.path();
  }
  ASSERT_FALSE(kept.empty()) << cut.out;
  EXPECT_NE(cut.out.find(kept.string()), std::string::npos) << cut.out;
  const std::string manifest = ReadFile(kept / "KAVLORDE_zaloha.txt");
  EXPECT_NE(manifest.find("druh phonebook neuplny"), std::string::npos) << manifest;
  const std::string phonebook = ReadFile(kept / "KAVLORDE.csv");
  EXPECT_FALSE(phonebook.empty());
  EXPECT_LT(phonebook.size(), earlier.at("KAVLORDE.csv").size());
}

TEST(Backup, CtrlCStopsAfterTheCurrentItemAndKeepsWhatWasRead) {
  TempFolder home;
  const std::string log = home / "phone.log";
  Phonesim phone({"--latency", "20", "--log", log});
  Background backup({KavlorPath(), "--device", phone.Device(), "backup"},
                    {.env = {{"KAVLOR_HOME", home.Path()}}});
  // Interrupt once the phonebook is being read, as a user would.
  for (int wait = 0; wait < 600 && ReadFile(log).find("AT+CPBR=") == std::string::npos; ++wait) {
    usleep(10 * 1000);
  }
  ASSERT_NE(ReadFile(log).find("AT+CPBR="), std::string::npos);
  kill(backup.Pid(), SIGINT);
  EXPECT_EQ(backup.Wait(), 1);
  std::string out;
  for (std::string line = backup.ReadLine(); !line.empty(); line = backup.ReadLine()) {
    out += line + "\n";
  }
  EXPECT_NE(out.find("Záloha nebyla dokončena: přerušeno uživatelem."), std::string::npos) << out;
  EXPECT_NE(out.find("dřívější soubory zůstaly beze změny"), std::string::npos) << out;
  bool kept = false;
  for (const auto& entry : fs::directory_iterator(home.Path())) {
    kept = kept || entry.path().filename().string().rfind("KAVLORDE_neuplna_", 0) == 0;
  }
  EXPECT_TRUE(kept) << "what was read is kept apart";
  EXPECT_FALSE(fs::exists(home / "KAVLORDE.csv")) << "no file of a complete backup appears";
}

TEST(Backup, UsageErrors) {
  TempFolder home;
  EXPECT_EQ(Kavlor(home, {"--demo", "backup", "--only", "phonebook,nothing"}).exit, 2);
  EXPECT_EQ(Kavlor(home, {"--demo", "restore", "extra"}).exit, 2);
  Outcome missing = Kavlor(home, {"--demo", "restore", "--from", home / "none"});
  EXPECT_EQ(missing.exit, 1);
  EXPECT_NE(missing.err.find("Zálohu nelze načíst: " + home / "none" + "/KAVLORDE_zaloha.txt"),
            std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace kavlor::testing
