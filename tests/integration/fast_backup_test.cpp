// The backup in fewer commands writes the files of the one-position-a-command
// backup, whatever the phone does with ranges.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "backup/backup.h"
#include "integration/sim_fixture.h"
#include "services/phonebook.h"
#include "sim/phonebook.h"
#include "storage/atomic_file.h"
#include "storage/phone_capabilities.h"
#include "storage/settings.h"
#include "unit/storage/temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

namespace fs = std::filesystem;

struct PhoneCase {
  const char* name;
  std::function<void(phonesim::Switches&)> faults;
};

class FastBackupTest : public SimLinkTest, public ::testing::WithParamInterface<PhoneCase> {
 protected:
  FastBackupTest()
      : folder_(fs::temp_directory_path() / ("kavlor-fast-it-" + std::to_string(::getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    settings.ProgramDir = folder_.string() + "/";
    settings.ProfileFileBase = "KAVLORDE";
  }
  ~FastBackupTest() override { fs::remove_all(folder_); }

  // The files of a backup into its own folder, and the command lines it took.
  std::map<std::string, std::string> Backup(const std::string& name, bool exact, size_t& lines) {
    settings.ExactReads = exact;
    phone().ClearCommands();
    BackupObserver observer;
    const std::string folder = (folder_ / name).string();
    const BackupReport report =
        RunBackup(link(), AllKinds(), FolderPlace(settings, folder), observer, settings, now);
    EXPECT_TRUE(report.Complete()) << name;
    lines = phone().Commands().size();
    return FolderFiles(folder);
  }

  // The record of the simulated phone; none when there is no such record.
  std::optional<PhoneCapabilities> Record() const {
    const auto records = LoadCapabilities(settings.ProgramDir);
    if (records.size() != 1) return std::nullopt;
    return records[0];
  }
  std::string RecordPath() const { return settings.ProgramDir + kCapabilitiesFileName; }

  static size_t Ranges(const std::vector<std::string>& commands) {
    return static_cast<size_t>(std::count_if(commands.begin(), commands.end(), [](const auto& c) {
      return c.starts_with("AT+CPBR=") && c.find(',') != c.npos;
    }));
  }

  static size_t Count(const std::vector<std::string>& commands, std::string_view start) {
    return static_cast<size_t>(std::count_if(commands.begin(), commands.end(),
                                             [&](const auto& c) { return c.starts_with(start); }));
  }

  Settings settings;
  FixedDateTime now{{2024, 5, 21, 10, 15, 0}};
  fs::path folder_;
};

TEST_P(FastBackupTest, WritesTheFilesOfTheExactBackup) {
  phonesim::Options options;
  GetParam().faults(options.InitialSwitches);
  ASSERT_TRUE(StartPhone(std::move(options)));
  // A full SIM beside the demo's gaps, so that ranges carry many entries.
  phone().WithPhone([](phonesim::Phone& p) {
    phonesim::PhonebookMemory* me = p.Get<phonesim::PhonebookArea>()->Find("ME");
    for (int i = 20; i <= 100; i += 3) me->Slots[i] = {"+42060" + std::to_string(i), 145, "Me"};
  });
  ASSERT_TRUE(Connect());
  size_t exactLines = 0;
  size_t fastLines = 0;
  const auto exact = Backup("exact", true, exactLines);
  const auto fast = Backup("fast", false, fastLines);
  ASSERT_FALSE(exact.empty());
  EXPECT_EQ(fast, exact);
}

TEST_F(FastBackupTest, ReadsThePhonebookInRangesAndSlotsInLines) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  size_t exactLines = 0;
  size_t fastLines = 0;
  Backup("exact", true, exactLines);
  const std::vector<std::string> exactCommands = phone().Commands();
  Backup("fast", false, fastLines);
  const std::vector<std::string> commands = phone().Commands();
  // Every memory in ranges, none of it one position a command.
  EXPECT_EQ(Ranges(commands), Count(commands, "AT+CPBR="));
  EXPECT_LT(Count(commands, "AT+CPBR="), Count(exactCommands, "AT+CPBR=") / 4);
  // Every object slot on a line of several.
  const size_t slots = Count(commands, "AT^SBNR=\"");
  EXPECT_GT(slots, 0u);
  EXPECT_EQ(
      static_cast<size_t>(std::count_if(
          commands.begin(), commands.end(),
          [](const auto& c) { return c.starts_with("AT^SBNR=\"") && c.find(';') != c.npos; })),
      slots);
  EXPECT_LT(slots, Count(exactCommands, "AT^SBNR=\"") / 4);
  EXPECT_LT(fastLines, exactLines);
}

// A phone that refuses ranges is learned once: the next backup tries none,
// sends fewer commands and writes the same files. The exact reads neither
// use nor write the record.
TEST_F(FastBackupTest, ThePhoneIsKnownOnTheNextBackup) {
  phonesim::Options options;
  options.InitialSwitches.RangesRefused = true;
  ASSERT_TRUE(StartPhone(std::move(options)));
  ASSERT_TRUE(Connect());
  size_t exactLines = 0;
  size_t firstLines = 0;
  size_t nextLines = 0;
  const auto exact = Backup("exact", true, exactLines);
  EXPECT_FALSE(fs::exists(RecordPath()));
  const auto first = Backup("first", false, firstLines);
  EXPECT_EQ(Ranges(phone().Commands()), 1u);
  // The name that finds the record is the information's, not asked twice.
  EXPECT_EQ(Count(phone().Commands(), "AT+CGMR"), 1u);
  ASSERT_TRUE(Record());
  EXPECT_EQ(Record()->Maker, "MOBILIX");
  EXPECT_EQ(Record()->Ranges, Learned::No);
  const auto next = Backup("next", false, nextLines);
  EXPECT_EQ(Ranges(phone().Commands()), 0u);
  EXPECT_LT(nextLines, firstLines);
  EXPECT_EQ(next, exact);
  EXPECT_EQ(first, exact);
  // Known or not, the exact reads stay as they were (less the AT+CSCS=? that
  // the connection asked once).
  Backup("exact-again", true, firstLines);
  EXPECT_EQ(firstLines + 1, exactLines);
}

// A phone that took ranges and now refuses them is read whole and learned
// again.
TEST_F(FastBackupTest, APhoneThatRefusesWhatItTookIsLearnedAgain) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  size_t lines = 0;
  const auto first = Backup("first", false, lines);
  ASSERT_TRUE(Record());
  EXPECT_EQ(Record()->Ranges, Learned::Yes);
  EXPECT_EQ(Record()->RangeBlock, kPhonebookRangeBlock);
  phone().ChangeSwitches([](phonesim::Switches& s) { s.RangesRefused = true; });
  EXPECT_EQ(Backup("refused", false, lines), first);
  ASSERT_TRUE(Record());
  EXPECT_EQ(Record()->Ranges, Learned::No);
}

// What the phone takes of lines of several slots is kept: the next backup
// asks no more a line than the phone answered, none on a phone that refused
// them, and a phone that refuses what it took is learned again.
TEST_F(FastBackupTest, TheRecordKeepsWhatThePhoneTakesOfLines) {
  phonesim::Options options;
  options.InitialSwitches.CommandsPerLine = 3;
  ASSERT_TRUE(StartPhone(std::move(options)));
  ASSERT_TRUE(Connect());
  size_t lines = 0;
  const auto exact = Backup("exact", true, lines);
  auto longest = [&] {
    size_t most = 0;
    for (const std::string& c : phone().Commands())
      if (c.starts_with("AT^SBNR=\""))
        most = std::max<size_t>(most, std::ranges::count(c, ';') + 1);
    return most;
  };
  EXPECT_EQ(Backup("first", false, lines), exact);
  ASSERT_TRUE(Record());
  EXPECT_EQ(Record()->Concatenation, Learned::Yes);
  EXPECT_EQ(Record()->SlotsPerLine, 3);
  EXPECT_EQ(Backup("known", false, lines), exact);
  EXPECT_EQ(longest(), 3u);
  phone().ChangeSwitches([](phonesim::Switches& s) {
    s.CommandsPerLine = 0;
    s.NoConcatenation = true;
  });
  size_t refusedLines = 0;
  EXPECT_EQ(Backup("refused", false, refusedLines), exact);
  ASSERT_TRUE(Record());
  EXPECT_EQ(Record()->Concatenation, Learned::No);
  EXPECT_EQ(Backup("known-refusing", false, lines), exact);
  EXPECT_EQ(longest(), 1u);
  EXPECT_LT(lines, refusedLines);
}

// A damaged record, or one that names this phone but not what it offers,
// is no knowledge: the backup tries ranges as on first contact and writes
// the record anew.
TEST_F(FastBackupTest, ADamagedRecordIsLearnedAgain) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  size_t lines = 0;
  const auto exact = Backup("exact", true, lines);
  const std::string key = "[Telefon1]\nMaker=MOBILIX\nModel=MX35\nRevision=21\n";
  const std::string known = "Ranges=no\nRangeBlock=0\nConcatenation=?\nSlotsPerLine=0\n";
  const std::string damaged[] = {
      std::string("\0\xff[Telefon1\x1a", 12),
      key + "Ranges=no\n",
      key + known + "Memories=SM,ME\nObjects=-\n",
      key + known + "Memories=-\nObjects=BMP 0-3,MID 0-9,VCS 1-50,VCF 1-99\n",
  };
  for (const std::string& content : damaged) {
    ASSERT_TRUE(WriteFileAtomically(RecordPath(), content));
    EXPECT_EQ(Backup("fast", false, lines), exact);
    EXPECT_GT(Ranges(phone().Commands()), 0u);
    ASSERT_TRUE(Record());
    EXPECT_EQ(Record()->Ranges, Learned::Yes);
  }
}

const PhoneCase kPhones[] = {
    {"Ranges", [](phonesim::Switches&) {}},
    {"RangesRefused", [](phonesim::Switches& s) { s.RangesRefused = true; }},
    {"HalfRanges", [](phonesim::Switches& s) { s.HalfRanges = true; }},
    {"NotFoundForEmpty", [](phonesim::Switches& s) { s.NotFoundForEmpty = true; }},
    {"NoConcatenation", [](phonesim::Switches& s) { s.NoConcatenation = true; }},
    {"PartOfEachLine", [](phonesim::Switches& s) { s.CommandsPerLine = 3; }},
    {"HalfRangesNotFound",
     [](phonesim::Switches& s) {
       s.HalfRanges = true;
       s.NotFoundForEmpty = true;
     }},
};

INSTANTIATE_TEST_SUITE_P(Phones, FastBackupTest, ::testing::ValuesIn(kPhones), CaseName());

}  // namespace
}  // namespace kavlor::testing
