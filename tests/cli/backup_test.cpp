// kavlor backup and restore as programs against kavlor-phonesim.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "cli/process.h"
#include "storage/phone_capabilities.h"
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
  const int silentAfter = CommandIndex(ReadFile(log), "AT+CPBR=", 4);
  ASSERT_GT(silentAfter, 0);

  Phonesim phone({"--silent-after", std::to_string(silentAfter)});
  Outcome cut = Kavlor(home, {"--device", phone.Device(), "backup"});
  EXPECT_EQ(cut.exit, 1);
  EXPECT_NE(cut.err.find("Chyba: Telefon neodpověděl včas"), std::string::npos) << cut.err;
  EXPECT_NE(cut.out.find("Záloha nebyla dokončena: telefon přestal odpovídat."), std::string::npos)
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

// The files of a backup folder as a restore sees them: the time of the
// list left out, which differs from run to run.
std::map<std::string, std::string> BackupFiles(const std::string& folder) {
  std::map<std::string, std::string> files = FolderFiles(folder);
  std::string& manifest = files["KAVLORDE_zaloha.txt"];
  const size_t time = manifest.find("\ncas ");
  if (time != std::string::npos) manifest.erase(time, manifest.find('\n', time + 1) - time);
  return files;
}

// The names of the files that differ between two snapshots.
std::string ChangedFiles(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& after) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : before) names.insert(name);
  for (const auto& [name, bytes] : after) names.insert(name);
  std::string changed;
  for (const std::string& name : names) {
    if (!before.contains(name) || !after.contains(name) || before.at(name) != after.at(name))
      changed += name + " ";
  }
  return changed;
}

bool HasStagingFolder(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".kavlor-staging-", 0) == 0) return true;
  }
  return false;
}

// An earlier backup of an empty phone, and a backup of the demo phone killed
// after `renames` renames of its commit.
struct KilledCommit {
  TempFolder home;
  std::string folder = home / "zaloha";
  std::map<std::string, std::string> earlier;
  std::map<std::string, std::string> later;
  Phonesim phone;

  explicit KilledCommit(int renames) {
    {
      Phonesim empty({"--empty"});
      EXPECT_EQ(Kavlor(home, {"--device", empty.Device(), "backup", "--to", folder}).exit, 0);
    }
    earlier = BackupFiles(folder);
    const std::string reference = home / "reference";
    EXPECT_EQ(Kavlor(home, {"--device", phone.Device(), "backup", "--to", reference}).exit, 0);
    later = BackupFiles(reference);
    Outcome killed =
        RunProgram({KavlorPath(), "--device", phone.Device(), "backup", "--to", folder},
                   {.env = {{"KAVLOR_HOME", home.Path()},
                            {"KAVLOR_TEST_KILL_AFTER_RENAMES", std::to_string(renames)}}});
    EXPECT_EQ(killed.exit, -1) << killed.out;
    EXPECT_TRUE(HasStagingFolder(folder));
  }
  // The next run: a restore that looks at the folder and writes nothing.
  Outcome NextRun() {
    return Kavlor(home, {"--device", phone.Device(), "restore", "--from", folder});
  }
};

class KillDuringCommit : public ::testing::TestWithParam<int> {};

// Whatever rename the kill came after, the next run finds the new backup
// whole: every new file was on disk before the first rename.
TEST_P(KillDuringCommit, TheNextRunFindsOneWholeBackup) {
  KilledCommit commit(GetParam());
  Outcome next = commit.NextRun();
  EXPECT_NE(next.out.find("Telefon odpovídá záloze; není co zapsat."), std::string::npos)
      << next.out << next.err;
  EXPECT_EQ(ChangedFiles(BackupFiles(commit.folder), commit.later), "");
  EXPECT_FALSE(HasStagingFolder(commit.folder));
}

std::string RenamesName(const ::testing::TestParamInfo<int>& info) {
  return "After" + std::to_string(info.param);
}

// A full backup of the demo phone puts 17 files in place.
INSTANTIATE_TEST_SUITE_P(Renames, KillDuringCommit, ::testing::Range(1, 18), RenamesName);

// A new file lost from the staging folder: the earlier backup comes back
// whole instead.
TEST(Backup, AnInterruptedCommitMissingANewFileGoesBackToTheEarlierFiles) {
  KilledCommit commit(3);
  for (const auto& entry : fs::recursive_directory_iterator(commit.folder)) {
    if (entry.path().filename() == "KAVLORDE_zaloha.txt" &&
        entry.path().parent_path().filename().string().rfind(".kavlor-staging-", 0) == 0) {
      fs::remove(entry.path());
      break;
    }
  }
  commit.NextRun();
  EXPECT_EQ(ChangedFiles(BackupFiles(commit.folder), commit.earlier), "");
  EXPECT_FALSE(HasStagingFolder(commit.folder));
}

// The second of two backups into one folder is refused while the first
// runs; the first completes on its own.
TEST(Backup, ASecondBackupIntoTheSameFolderIsRefused) {
  TempFolder home;
  const std::string folder = home / "zaloha";
  const std::string log = home / "phone.log";
  Phonesim slow({"--latency", "10", "--log", log});
  Background first({KavlorPath(), "--device", slow.Device(), "backup", "--to", folder},
                   {.env = {{"KAVLOR_HOME", home.Path()}}});
  for (int wait = 0; wait < 600 && ReadFile(log).find("AT+CPBR=") == std::string::npos; ++wait) {
    usleep(10 * 1000);
  }
  Phonesim other({"--profile", "generic"});
  Outcome second = Kavlor(home, {"--device", other.Device(), "backup", "--to", folder});
  EXPECT_EQ(second.exit, 1);
  EXPECT_NE(second.out.find("Se složkou " + folder + "/ právě pracuje jiná záloha nebo obnova"),
            std::string::npos)
      << second.out;
  EXPECT_EQ(first.Wait(), 0);
  Outcome restore = Kavlor(home, {"--device", other.Device(), "restore", "--from", folder});
  EXPECT_EQ(restore.err.find("Zálohu nelze načíst"), std::string::npos) << restore.err;
}

// A folder where a file should go: nothing is replaced, and the message
// names the file and the cause.
TEST(Backup, ADirectoryInTheWayReplacesNothing) {
  TempFolder home;
  Phonesim phone;
  ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup"}).exit, 0);
  fs::remove(home / "KAVLORDE_operatori.csv");
  fs::create_directory(home / "KAVLORDE_operatori.csv");
  const std::map<std::string, std::string> earlier = FolderFiles(home.Path());
  Outcome blocked = Kavlor(home, {"--device", phone.Device(), "backup"});
  EXPECT_EQ(blocked.exit, 1);
  EXPECT_NE(blocked.out.find("Soubor nelze vytvořit: " + home / "KAVLORDE_operatori.csv" +
                             " (v cestě je složka). Nic nebylo zapsáno"),
            std::string::npos)
      << blocked.out;
  EXPECT_EQ(ChangedFiles(FolderFiles(home.Path()), earlier), "");
  EXPECT_FALSE(HasStagingFolder(home.Path()));
}

// New files of personal data are their owner's alone; a replaced file keeps
// its mode; a symbolic link keeps pointing at the file it names, which gets
// the new content.
TEST(Backup, KeepsModesAndFollowsSymbolicLinks) {
  TempFolder home;
  Phonesim phone;
  ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup"}).exit, 0);
  const std::map<std::string, std::string> earlier = FolderFiles(home.Path());
  auto mode = [](const std::string& path) {
    return fs::status(path).permissions() & fs::perms::all;
  };
  const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  for (const char* personal :
       {"KAVLORDE.csv", "KAVLORDE.DBF", "KAVLORDE_volani.csv", "KAVLORDE_zpravy.csv",
        "KAVLORDE_zpravy.pdu", "KAVLORDE.VCS", "KAVLORDE_AD1.VCF"}) {
    EXPECT_EQ(mode(home / personal), ownerOnly) << personal;
  }
  fs::permissions(home / "KAVLORDE_info.txt", ownerOnly | fs::perms::group_read);
  fs::permissions(home / "KAVLORDE_zpravy.pdu", ownerOnly | fs::perms::group_read);
  fs::create_directory(home / "jinde");
  fs::rename(home / "KAVLORDE_operatori.csv", home / "jinde/operatori.csv");
  WriteFile(home / "jinde/operatori.csv", "stary\r\n");
  fs::create_symlink("jinde/operatori.csv", home / "KAVLORDE_operatori.csv");

  ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup"}).exit, 0);
  EXPECT_EQ(mode(home / "KAVLORDE_info.txt"), ownerOnly | fs::perms::group_read);
  EXPECT_EQ(mode(home / "KAVLORDE_zpravy.pdu"), ownerOnly | fs::perms::group_read);
  EXPECT_TRUE(fs::is_symlink(home / "KAVLORDE_operatori.csv"));
  EXPECT_EQ(ReadFile(home / "jinde/operatori.csv"), earlier.at("KAVLORDE_operatori.csv"));
}

// The commands of a simulator's log that change the phone.
std::string Writes(const std::string& log) {
  std::string writes;
  std::stringstream commands(log);
  for (std::string line; std::getline(commands, line);) {
    for (const char* write : {"AT+CPBW=", "AT+CMGW", "AT+CMGD=", "AT^SBNW=\"", "AT^SPLW=1"}) {
      if (line.find(write) != std::string::npos) writes += line + "\n";
    }
  }
  return writes;
}

struct Damage {
  const char* name;
  const char* file;
  enum How {
    Truncated,
    Emptied,
    Garbage,
    BitFlip,
    Appended,
    HeaderEdit,
    Reordered,
    ReEncoded,
    Swapped,
  } how;
};

// One backup of the seeded phone for every damage, and one of the plain
// modem for the files it swaps in.
class DamagedBackup : public ::testing::TestWithParam<Damage> {
 protected:
  static void SetUpTestSuite() {
    seeded_ = new TempFolder;
    other_ = new TempFolder;
    Phonesim phone;
    Kavlor(*seeded_, {"--device", phone.Device(), "backup"});
    Phonesim modem({"--profile", "generic"});
    Kavlor(*other_, {"--device", modem.Device(), "backup"});
  }
  static void TearDownTestSuite() {
    delete seeded_;
    delete other_;
  }
  static TempFolder* seeded_;
  static TempFolder* other_;
};
TempFolder* DamagedBackup::seeded_ = nullptr;
TempFolder* DamagedBackup::other_ = nullptr;

// The file as the damage leaves it.
std::string Damaged(const Damage& damage, std::string bytes, const std::string& other) {
  const bool bitmap = std::string_view(damage.file).ends_with(".BMP");
  const bool midi = std::string_view(damage.file).ends_with(".MID");
  switch (damage.how) {
    case Damage::Truncated:
      return bytes.substr(0, bytes.size() / 2);
    case Damage::Emptied:
      return {};
    case Damage::Garbage:
      return std::string(bytes.size(), '\x5a');
    case Damage::BitFlip:
      bytes[bytes.size() * 2 / 3] ^= 0x24;
      return bytes;
    case Damage::Appended:
      return bytes + std::string(65536, '\0');
    case Damage::HeaderEdit:
      if (bitmap) {
        bytes[10] = static_cast<char>(bytes[10] - 2);  // the offset to the pixels
      } else if (midi) {
        bytes[9] = 1;  // format 1
      } else {
        bytes[0] = static_cast<char>(std::islower(bytes[0]) ? std::toupper(bytes[0])
                                                            : std::tolower(bytes[0]));
      }
      return bytes;
    case Damage::Reordered: {
      // The first two lines change places.
      const size_t first = bytes.find('\n') + 1;
      const size_t second = bytes.find('\n', first) + 1;
      return bytes.substr(first, second - first) + bytes.substr(0, first) + bytes.substr(second);
    }
    case Damage::ReEncoded: {
      // Saved again as UTF-16 by an editor: a byte-order mark, each
      // character in two bytes.
      std::string wide = "\xff\xfe";
      for (const char c : bytes) wide += std::string{c, '\0'};
      return wide;
    }
    case Damage::Swapped:
      return other;
  }
  return bytes;
}

// A damaged file of any kind makes the restore refuse the backup before it
// plans anything, naming the file: an empty phone gets no write at all.
TEST_P(DamagedBackup, IsRefusedAndNothingIsWritten) {
  const Damage& damage = GetParam();
  TempFolder home;
  fs::copy(seeded_->Path(), home.Path(), fs::copy_options::recursive);
  fs::remove(home / ".kavlor-zaloha.lock");
  const std::string path = home / damage.file;
  const std::string bytes = ReadFile(path);
  ASSERT_FALSE(bytes.empty()) << damage.file;
  std::string other;
  if (damage.how == Damage::Swapped) {
    const std::string name = damage.file;
    // A card, logo or melody of another slot; the plain modem's phonebook.
    other = ReadFile(name == "KAVLORDE_AD2.VCF" ? home / "KAVLORDE_AD3.VCF"
                     : name == "KAVLORD0.BMP"   ? home / "KAVLORD2.BMP"
                     : name == "KAVLORD2.MID"   ? home / "KAVLORD5.MID"
                                                : *other_ / damage.file);
    ASSERT_FALSE(other.empty());
    ASSERT_NE(other, bytes);
  }
  WriteFile(path, Damaged(damage, bytes, other));
  const std::string log = home / "phone.log";
  Phonesim empty({"--empty", "--log", log});
  Outcome restore = Kavlor(home, {"--device", empty.Device(), "restore", "--yes"}, "4321\n");
  EXPECT_EQ(restore.exit, 1);
  const bool named = restore.err.find("Soubor se od zálohy změnil: " + path) != std::string::npos ||
                     restore.err.find("Zálohu nelze načíst: " + path) != std::string::npos;
  EXPECT_TRUE(named) << restore.err;
  EXPECT_EQ(Writes(ReadFile(log)), "");
}

// The local phonebook is proved by its rows: saved again in another order
// it is the backup's; with a name changed it is restored only when asked by
// name, and the plan says so.
TEST(Restore, AChangedLocalPhonebookIsRestoredOnlyWithAcceptChanged) {
  TempFolder home;
  Phonesim phone;
  ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup"}).exit, 0);
  const std::string path = home / "KAVLORDE.csv";
  std::string rows = ReadFile(path);
  const size_t second = rows.find("\r\n") + 2;
  WriteFile(path, rows.substr(second) + rows.substr(0, second));
  // The desktop program's save of the contacts table writes its date.
  std::string table = ReadFile(home / "KAVLORDE.DBF");
  table[1] = 99;
  WriteFile(home / "KAVLORDE.DBF", table);
  Outcome same = Kavlor(home, {"--device", phone.Device(), "restore", "--show", "--yes"});
  EXPECT_EQ(same.exit, 0) << same.err;
  EXPECT_NE(same.out.find("Ověřen otiskem: " + path + "\n"), std::string::npos) << same.out;
  EXPECT_NE(same.out.find("Ověřen otiskem: " + (home / "KAVLORDE.DBF")), std::string::npos);
  EXPECT_NE(same.out.find("Telefon odpovídá záloze"), std::string::npos) << same.out;

  const size_t name = rows.find("\"Jana\"");
  ASSERT_NE(name, std::string::npos);
  WriteFile(path, rows.replace(name, 6, "\"Hana\""));
  Outcome refused = Kavlor(home, {"--device", phone.Device(), "restore", "--yes"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.err.find("Soubor se od zálohy změnil: " + path + "; nic nebylo zapsáno."),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("--accept-changed"), std::string::npos) << refused.err;

  Outcome accepted =
      Kavlor(home, {"--device", phone.Device(), "restore", "--yes", "--accept-changed"}, "4321\n");
  EXPECT_EQ(accepted.exit, 0) << accepted.out << accepted.err;
  EXPECT_NE(accepted.out.find("Přijat změněný soubor (--accept-changed): " + path),
            std::string::npos)
      << accepted.out;
  EXPECT_NE(accepted.out.find("Telefonní seznam: přidat 0, změnit 1, smazat 0"), std::string::npos)
      << accepted.out;
}

// The list of files as an earlier version wrote it: without the lines that
// start with one of `prefixes`.
std::string ListWithout(const std::string& list, std::initializer_list<const char*> prefixes) {
  std::stringstream in(list);
  std::string line, earlier;
  while (std::getline(in, line)) {
    if (std::none_of(prefixes.begin(), prefixes.end(),
                     [&line](const char* prefix) { return line.rfind(prefix, 0) == 0; }))
      earlier += line + "\n";
  }
  return earlier;
}

// A list of an earlier version has no digests: the restore goes by the
// counts and says that it could not prove the files.
TEST(Restore, AListWithoutDigestsRestoresOnCountsAndSaysSo) {
  TempFolder home;
  Phonesim phone;
  ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup"}).exit, 0);
  const std::string list = home / "KAVLORDE_zaloha.txt";
  WriteFile(list, ListWithout(ReadFile(list), {"otisk", "telefon "}));
  Outcome restore = Kavlor(home, {"--device", phone.Device(), "restore", "--show", "--yes"});
  EXPECT_EQ(restore.exit, 0) << restore.err;
  EXPECT_NE(restore.out.find("soubory nelze ověřit"), std::string::npos) << restore.out;
  EXPECT_NE(restore.out.find("Neověřen: " + (home / "KAVLORDE.VCS")), std::string::npos)
      << restore.out;
  EXPECT_EQ(restore.out.find("Ověřen otiskem"), std::string::npos) << restore.out;
}

// A backup of another phone into a folder that holds one: from a script it
// writes nothing and names both phones, whether the folder's list names its
// phone or (an earlier version's) only its information file does; asked
// to, it replaces the other phone's backup whole, without calling what the
// other phone had and this one lacks refused.
TEST(Backup, AnotherPhonesBackupIsReplacedOnlyWhenAsked) {
  TempFolder home;
  {
    Phonesim phone;
    ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup"}).exit, 0);
  }
  const std::string list = home / "KAVLORDE_zaloha.txt";
  const std::string earlier = ListWithout(ReadFile(list), {"telefon "});
  Phonesim modem({"--profile", "generic"});
  for (const std::string& written : {ReadFile(list), earlier}) {
    WriteFile(list, written);
    const auto before = BackupFiles(home.Path());
    Outcome refused = Kavlor(home, {"--device", modem.Device(), "backup"});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_NE(refused.out.find("Ve složce " + home.Path() +
                               " je záloha jiného telefonu (MOBILIX MX35 (IMEI 350123456789012)); "
                               "tento telefon je GENERIC GSM MODEM 900/1800 (IMEI "
                               "351234567890128). Nic nebylo zapsáno."),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("--to SLOŽKA"), std::string::npos);
    EXPECT_NE(refused.out.find("--replace-other"), std::string::npos);
    EXPECT_EQ(refused.out.find("odmítl"), std::string::npos) << refused.out;
    EXPECT_EQ(ChangedFiles(before, BackupFiles(home.Path())), "");
  }
  Outcome replaced = Kavlor(home, {"--device", modem.Device(), "backup", "--replace-other"});
  EXPECT_EQ(replaced.exit, 0) << replaced.out << replaced.err;
  const std::string now = ReadFile(list);
  EXPECT_NE(now.find("telefon info 351234567890128 \"GENERIC\" \"GSM MODEM 900/1800\""),
            std::string::npos)
      << now;
  EXPECT_NE(now.find("druh logos zadny 0"), std::string::npos) << now;
  EXPECT_EQ(now.find("KAVLORD0.BMP"), std::string::npos) << now;
  // The same phone again: no question.
  EXPECT_EQ(Kavlor(home, {"--device", modem.Device(), "backup"}).exit, 0);
}

// A phone whose messages cannot be listed looks as if it held none: the
// restore plans nothing for it (storing every message again would double
// them) and writes nothing at all.
TEST(Restore, APhoneReadThatFailsPlansNothing) {
  TempFolder home;
  const std::string log = home / "phone.log";
  Phonesim phone({"--log", log, "--error-for", "AT^SMGL=4"});
  {
    Phonesim clean;
    ASSERT_EQ(Kavlor(home, {"--device", clean.Device(), "backup"}).exit, 0);
  }
  Outcome restore = Kavlor(home, {"--device", phone.Device(), "restore", "--yes"});
  EXPECT_EQ(restore.exit, 1);
  EXPECT_NE(restore.err.find(
                "Telefon nebyl načten celý: telefon odmítl příkaz při čtení (Zprávy SMS); nic "
                "nebylo zapsáno."),
            std::string::npos)
      << restore.out << restore.err;
  EXPECT_EQ(restore.out.find("Zprávy SMS: přidat"), std::string::npos) << restore.out;
  EXPECT_EQ(Writes(ReadFile(log)), "");
  for (const auto& entry : fs::directory_iterator(home.Path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("KAVLORDE_pred_obnovou_", 0),
              std::string::npos);
  }
}

class KilledRestore : public ::testing::TestWithParam<int> {};

// A restore (of an empty phone's backup: everything goes) killed after a
// number of its commands, while it reads, writes or reads back: the folder
// it kept before its first write brings the phone back to where it was.
TEST_P(KilledRestore, TheUndoFolderBringsThePhoneBack) {
  TempFolder home;
  const std::string log = home / "phone.log";
  Phonesim phone({"--log", log});
  ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup", "--to", home / "before"}).exit, 0);
  {
    Phonesim empty({"--empty"});
    ASSERT_EQ(Kavlor(home, {"--device", empty.Device(), "backup", "--to", home / "empty"}).exit, 0);
  }
  auto commands = [&] {
    const std::string text = ReadFile(log);
    int n = 0;
    for (size_t at = text.find(" > "); at != std::string::npos; at = text.find(" > ", at + 1)) ++n;
    return n;
  };
  const int killAt = commands() + GetParam();
  Background restore(
      {KavlorPath(), "--device", phone.Device(), "restore", "--from", home / "empty", "--yes"},
      {.env = {{"KAVLOR_HOME", home.Path()}}, .input = "4321\n"});
  for (int wait = 0; wait < 5000 && commands() < killAt; ++wait) usleep(1000);
  ASSERT_GE(commands(), killAt);
  restore.Stop(SIGKILL);

  std::string undo;
  for (const auto& entry : fs::directory_iterator(home / "empty")) {
    if (entry.path().filename().string().rfind("KAVLORDE_pred_obnovou_", 0) == 0)
      undo = entry.path().string();
  }
  ASSERT_FALSE(undo.empty());
  Outcome back =
      Kavlor(home, {"--device", phone.Device(), "restore", "--from", undo, "--yes"}, "4321\n");
  EXPECT_EQ(back.exit, 0) << back.out << back.err;
  ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup", "--to", home / "after"}).exit, 0);
  EXPECT_EQ(ChangedFiles(BackupFiles(home / "before"), BackupFiles(home / "after")), "");
}

std::string CommandsName(const ::testing::TestParamInfo<int>& info) {
  return "After" + std::to_string(info.param) + "Commands";
}

// Of the demo phone's restore: about 70 commands read it, 200 empty it, the
// rest (about 40) read it back.
INSTANTIATE_TEST_SUITE_P(Commands, KilledRestore, ::testing::Values(80, 100, 150, 210, 250, 275),
                         CommandsName);

std::vector<Damage> Damages() {
  std::vector<Damage> damages;
  const std::vector<std::pair<const char*, const char*>> files = {
      {"Phonebook", "KAVLORDE.csv"},       {"ContactsTable", "KAVLORDE.DBF"},
      {"Messages", "KAVLORDE_zpravy.pdu"}, {"Calendar", "KAVLORDE.VCS"},
      {"Card", "KAVLORDE_AD2.VCF"},        {"Logo", "KAVLORD0.BMP"},
      {"Melody", "KAVLORD2.MID"},          {"Operators", "KAVLORDE_operatori.csv"}};
  for (const auto& [name, file] : files) {
    const std::string_view path = file;
    const bool binary = path.ends_with(".BMP") || path.ends_with(".MID") || path.ends_with(".DBF");
    for (const Damage::How how :
         {Damage::Truncated, Damage::Emptied, Damage::Garbage, Damage::BitFlip, Damage::Appended,
          Damage::HeaderEdit, Damage::Reordered, Damage::ReEncoded, Damage::Swapped}) {
      // Rows of the local phonebook in another order are the same rows, and
      // bytes after the contacts table's last record are no record.
      if (how == Damage::Reordered && (binary || path == "KAVLORDE.csv")) continue;
      if (how == Damage::Appended && path == "KAVLORDE.DBF") continue;
      // The files with a header.
      if (how == Damage::HeaderEdit && !(path.ends_with(".BMP") || path.ends_with(".MID") ||
                                         path.ends_with(".VCF") || path.ends_with(".VCS")))
        continue;
      if (how == Damage::ReEncoded && binary) continue;
      if (how == Damage::Swapped &&
          (path.ends_with(".pdu") || path.ends_with(".VCS") || path.ends_with("operatori.csv")))
        continue;
      damages.push_back({name, file, how});
    }
  }
  return damages;
}

std::string DamageName(const ::testing::TestParamInfo<Damage>& info) {
  static constexpr const char* kHow[] = {"Truncated", "Emptied",   "Garbage",
                                         "BitFlip",   "Appended",  "HeaderEdit",
                                         "Reordered", "ReEncoded", "Swapped"};
  return std::string(info.param.name) + kHow[info.param.how];
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedBackup, ::testing::ValuesIn(Damages()), DamageName);

// Each kind of command a backup of the demo phone sends, as the simulator
// recorded a clean run (positions and slots stand for their kind).
constexpr const char* kBackupCommands[] = {
    "AT",
    "ATZ",
    "ATE0",
    "ATV1",
    "ATQ0",
    "AT+CREG=2",
    "AT+CMEE=2",
    "AT^SMGL=?",
    "AT+CPIN?",
    "AT+CPBS=?",
    "AT^SBNR=?",
    "AT+CPBS=\"ON\"",
    "AT+CPBS?",
    "AT+CPBR=1",
    "AT+CPBS=\"ME\"",
    "AT+CPBS=\"FD\"",
    "AT+CPBS=\"SM\"",
    "AT^SBNR=\"VCF\",2",
    "AT+CPBS=\"MC\"",
    "AT+CPBS=\"RC\"",
    "AT+CPBS=\"DC\"",
    "AT+CPBS=\"LD\"",
    "AT+CPMS=?",
    "AT+CPMS=\"ME\"",
    "AT^SMGL=4",
    "AT+CPMS=\"SM\"",
    "AT^SBNR=\"VCS\",1",
    "AT^SBNR=\"BMP\",0",
    "AT^SBNR=\"MID\",0",
    "AT+COPN",
    "AT^SPLR=?",
    "AT^SPLR=1,8",
    "AT+CGMI",
    "AT+CGMM",
    "AT+CGMR",
    "AT+CGSN",
    "AT+CBC",
    "AT+CSQ",
    "AT+CREG?",
    "AT+COPS?",
    "AT+CIMI",
    "AT^SCID",
};

// The character set of the names, switched around the phonebook reads: a
// phone that refuses it is read in GSM, the backup goes on.
constexpr const char* kBackupCharsetCommands[] = {"AT+CSCS=?", "AT+CSCS=\"UCS2\"",
                                                  "AT+CSCS=\"GSM\""};

// The lines of several slot reads a backup sends; a phone that refuses them
// is read one slot a command (the fast backup's tests).
constexpr const char* kBackupLines[] = {
    "AT^SBNR=\"VCF\",1;^SBNR=\"VCF\",2",
    "AT^SBNR=\"VCS\",1;^SBNR=\"VCS\",2",
    "AT^SBNR=\"BMP\",0;^SBNR=\"BMP\",1",
    "AT^SBNR=\"MID\",0;^SBNR=\"MID\",1",
};

// A command's kind: a number at the end stands for every position or slot,
// two ("1,50") for every range; a line of several commands has the kind of
// its first.
std::string CommandKind(std::string command) {
  if (const size_t next = command.find(';'); next != std::string::npos)
    return CommandKind(command.substr(0, next)) + ";...";
  if (command == "ATE0" || command == "ATV1" || command == "ATQ0") return command;
  auto dropNumber = [&] {
    while (!command.empty() && std::isdigit(static_cast<unsigned char>(command.back())))
      command.pop_back();
  };
  dropNumber();
  if (command.ends_with(",") && command.size() > 1 &&
      std::isdigit(static_cast<unsigned char>(command[command.size() - 2]))) {
    command.pop_back();
    dropNumber();
  }
  return command;
}

// The kinds of command in a simulator's log.
std::set<std::string> CommandKinds(const std::string& log) {
  std::set<std::string> kinds;
  std::stringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t received = line.find(" > ");
    if (received == std::string::npos) continue;
    const std::string command = line.substr(received + 3);
    if (command.rfind("data", 0) != 0) kinds.insert(CommandKind(command));
  }
  return kinds;
}

// The table covers what a backup sends: a command added to the backup needs
// its row.
TEST(Backup, EveryCommandOfABackupHasItsErrorRow) {
  TempFolder home;
  const std::string log = home / "phone.log";
  {
    Phonesim phone({"--log", log});
    ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup"}).exit, 0);
  }
  std::set<std::string> rows;
  for (const char* command : kBackupCommands) rows.insert(CommandKind(command));
  for (const char* line : kBackupLines) rows.insert(CommandKind(line));
  for (const char* command : kBackupCharsetCommands) rows.insert(CommandKind(command));
  for (const std::string& kind : CommandKinds(ReadFile(log)))
    EXPECT_TRUE(rows.contains(kind)) << kind;
}

class RefusedCommand : public ::testing::TestWithParam<const char*> {};

// A phone that answers one command of the backup with ERROR: the backup
// fails and the earlier backup stays as it was, byte for byte.
TEST_P(RefusedCommand, FailsTheBackupAndKeepsTheEarlierFiles) {
  TempFolder home;
  {
    Phonesim phone;
    ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup"}).exit, 0);
  }
  const std::map<std::string, std::string> earlier = FolderFiles(home.Path());
  Phonesim refusing({"--error-for", GetParam()});
  Outcome backup = Kavlor(home, {"--device", refusing.Device(), "backup"});
  EXPECT_EQ(backup.exit, 1) << backup.out << backup.err;
  EXPECT_EQ(ChangedFiles(earlier, FolderFiles(home.Path())), "");
}

// What the phone took is kept for the next backup, unless it reads exactly.
TEST(Backup, KeepsWhatThePhoneTookUnlessExact) {
  TempFolder home;
  Phonesim phone;
  ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup", "--exact"}).exit, 0);
  EXPECT_FALSE(std::filesystem::exists(home / kCapabilitiesFileName));
  ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup"}).exit, 0);
  EXPECT_NE(ReadFile(home / kCapabilitiesFileName).find("Ranges=yes"), std::string::npos);
}

// A SIM that waits for its PIN refuses its phonebook: never saved as empty.
TEST(Backup, ASimWaitingForItsPinKeepsTheEarlierFiles) {
  TempFolder home;
  {
    Phonesim phone;
    ASSERT_EQ(Kavlor(home, {"--device", phone.Device(), "backup"}).exit, 0);
  }
  const std::map<std::string, std::string> earlier = FolderFiles(home.Path());
  Phonesim locked({"--sim-pin"});
  Outcome backup = Kavlor(home, {"--device", locked.Device(), "backup"});
  EXPECT_EQ(backup.exit, 1) << backup.out << backup.err;
  EXPECT_EQ(ChangedFiles(earlier, FolderFiles(home.Path())), "");
}

std::string CommandName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name;
  for (const char* c = info.param; *c != 0; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    if (*c == '=') name += "Is";
    if (*c == '?') name += "Query";
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, RefusedCommand, ::testing::ValuesIn(kBackupCommands),
                         CommandName);

class RefusedCharset : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedCharset, LeavesTheNamesInGsm) {
  TempFolder home;
  Phonesim refusing({"--error-for", GetParam()});
  Outcome backup = Kavlor(home, {"--device", refusing.Device(), "backup"});
  EXPECT_EQ(backup.exit, 0) << backup.out << backup.err;
  EXPECT_NE(FolderFiles(home.Path())["KAVLORDE.csv"].find("Jana Hor"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Commands, RefusedCharset, ::testing::ValuesIn(kBackupCharsetCommands),
                         CommandName);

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
