// The backup in fewer commands writes the files of the one-position-a-command
// backup, whatever the phone does with ranges.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "backup/backup.h"
#include "integration/sim_fixture.h"
#include "sim/phonebook.h"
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

TEST_F(FastBackupTest, ReadsThePhonebookInRanges) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  size_t exactLines = 0;
  size_t fastLines = 0;
  Backup("exact", true, exactLines);
  const std::vector<std::string> exactCommands = phone().Commands();
  Backup("fast", false, fastLines);
  const std::vector<std::string> commands = phone().Commands();
  // Every memory in ranges, none of it one position a command.
  const size_t reads = Count(commands, "AT+CPBR=");
  EXPECT_EQ(static_cast<size_t>(std::count_if(
                commands.begin(), commands.end(),
                [](const auto& c) { return c.starts_with("AT+CPBR=") && c.find(',') != c.npos; })),
            reads);
  EXPECT_LT(Count(commands, "AT+CPBR="), Count(exactCommands, "AT+CPBR=") / 4);
  EXPECT_LT(fastLines, exactLines);
}

const PhoneCase kPhones[] = {
    {"Ranges", [](phonesim::Switches&) {}},
    {"RangesRefused", [](phonesim::Switches& s) { s.RangesRefused = true; }},
    {"HalfRanges", [](phonesim::Switches& s) { s.HalfRanges = true; }},
    {"NotFoundForEmpty", [](phonesim::Switches& s) { s.NotFoundForEmpty = true; }},
    {"HalfRangesNotFound",
     [](phonesim::Switches& s) {
       s.HalfRanges = true;
       s.NotFoundForEmpty = true;
     }},
};

INSTANTIATE_TEST_SUITE_P(Phones, FastBackupTest, ::testing::ValuesIn(kPhones), CaseName());

}  // namespace
}  // namespace kavlor::testing
