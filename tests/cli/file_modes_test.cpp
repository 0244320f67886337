// The modes of the files the commands create: the phone's and the user's
// data is readable by its owner alone, whatever the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

namespace fs = std::filesystem;

struct Creating {
  const char* name;
  // Run one after another; "OUT/" and "HOME/" stand for the output and the
  // program's folder.
  std::vector<std::vector<std::string>> commands;
};

class CreatedFiles : public ::testing::TestWithParam<Creating> {
 protected:
  void SetUp() override { umask_ = umask(022); }
  void TearDown() override { umask(umask_); }

  Outcome Run(std::vector<std::string> args, const std::string& input = {}) {
    for (std::string& arg : args) {
      if (arg.starts_with("OUT/")) arg = out_ / arg.substr(4);
      if (arg.starts_with("HOME/")) arg = home_ / arg.substr(5);
    }
    args.insert(args.begin(), KavlorPath());
    return RunProgram(args, {.env = {{"KAVLOR_HOME", home_.Path()}}, .input = input});
  }

  mode_t umask_ = 0;
  TempFolder home_;
  TempFolder out_;
};

// Every file under the program's folder and the output folder, the demo
// folder, the backup's files and the restore's undo folder included.
TEST_P(CreatedFiles, AreReadableByTheirOwnerAlone) {
  for (const auto& command : GetParam().commands) {
    const Outcome run = Run(command);
    ASSERT_EQ(run.exit, 0) << run.out << run.err;
  }
  int files = 0;
  for (const std::string& folder : {home_.Path(), out_.Path()}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      EXPECT_EQ(entry.status().permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write)
          << entry.path();
    }
  }
  EXPECT_GT(files, 0);
}

const std::vector<std::string> kBackup = {"--demo", "backup"};

INSTANTIATE_TEST_SUITE_P(
    Commands, CreatedFiles,
    ::testing::Values(
        Creating{"Backup", {kBackup}},
        Creating{"Restore", {kBackup, {"--demo-empty", "restore", "--yes"}}},
        Creating{"Trace", {{"--demo", "--trace", "OUT/trace.txt", "probe"}}},
        Creating{"LocalExport",
                 {{"--demo", "local", "export", "OUT/phone.csv", "--view", "phone"}}},
        Creating{"LocalImport", {kBackup, {"local", "import", "HOME/demo/KAVLORDE.csv"}}},
        Creating{"SmsExport", {{"--demo", "sms", "list", "--export", "OUT/sms.csv"}}},
        Creating{"PhonebookOutput", {{"--demo", "phonebook", "read", "--output", "OUT/book.csv"}}},
        Creating{"CardsOutput", {{"--demo", "cards", "read", "--output", "OUT/cards.vcf"}}},
        Creating{"CalendarOutput", {{"--demo", "calendar", "read", "--output", "OUT/cal.vcs"}}},
        Creating{"ObjectGet", {{"--demo", "object", "get", "bmp", "0", "OUT/logo.bmp"}}},
        Creating{"LogoGet", {{"--demo", "logo", "get", "0", "OUT/logo.bmp"}}},
        Creating{"MelodyGet", {{"--demo", "melody", "get", "1", "OUT/melody.mid"}}},
        Creating{"CellLog", {{"--demo", "cells", "--interval", "0", "--count", "1"}}}),
    [](const auto& row) { return std::string(row.param.name); });

// A file that is replaced or written again keeps the mode its owner gave it.
TEST_F(CreatedFiles, AReplacedFileKeepsItsMode) {
  const auto shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read;
  for (const char* name : {"book.csv", "trace.txt"}) {
    WriteFile(out_ / name, "old\n");
    fs::permissions(out_ / name, shared);
  }
  ASSERT_EQ(
      Run({"--demo", "--trace", "OUT/trace.txt", "phonebook", "read", "--output", "OUT/book.csv"})
          .exit,
      0);
  for (const char* name : {"book.csv", "trace.txt"}) {
    EXPECT_NE(ReadFile(out_ / name), "old\n") << name;
    EXPECT_EQ(fs::status(out_ / name).permissions() & fs::perms::all, shared) << name;
  }
}

}  // namespace
}  // namespace kavlor::testing
