// Symbolic links (or a folder) under the names of the program's own folders
// and its lock: backup and restore leave them and what they name alone, and
// say so.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

namespace fs = std::filesystem;

// A process id that no program has now.
int DeadPid() {
  Background ended({"/bin/true"});
  const int pid = ended.Pid();
  ended.Wait();
  return pid;
}

// The undo folder's names for the next minute: a restore started now takes
// one of them.
std::vector<std::string> UndoNames() {
  std::vector<std::string> names;
  const std::time_t now = std::time(nullptr);
  for (int second = 0; second < 60; ++second) {
    const std::time_t at = now + second;
    std::tm local{};
    localtime_r(&at, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &local);
    names.push_back(std::string("KAVLORDE_pred_obnovou_") + stamp);
  }
  return names;
}

struct LinkCase {
  const char* name;
  // Puts the links into the demo folder, pointing at the outside folder;
  // returns them.
  std::function<std::vector<std::string>(const std::string& demo, const std::string& outside)>
      links;
  std::vector<std::string> command;
  int exit;
  const char* told;  // found in standard output or error
};

class LinkedNames : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkedNames, LeaveTheOutsideFolderAsItWas) {
  TempFolder home, outside;
  fs::create_directories(outside / "album");
  WriteFile(outside / "a.jpg", "photo a");
  WriteFile(outside / "album/b.jpg", "photo b");
  const auto before = FolderTree(outside.Path());
  const RunOptions options{.env = {{"KAVLOR_HOME", home.Path()}}};
  // An earlier backup, for the restore to start from.
  ASSERT_EQ(RunProgram({KavlorPath(), "--demo", "backup"}, options).exit, 0);
  const std::string demo = home / "demo/";
  const std::vector<std::string> links = GetParam().links(demo, outside.Path());

  std::vector<std::string> argv = GetParam().command;
  argv.insert(argv.begin(), KavlorPath());
  const Outcome run = RunProgram(argv, options);
  EXPECT_EQ(run.exit, GetParam().exit) << run.out << run.err;
  EXPECT_NE((run.out + run.err).find(GetParam().told), std::string::npos) << run.out << run.err;
  EXPECT_EQ(FolderTree(outside.Path()), before);
  for (const std::string& link : links) EXPECT_TRUE(fs::is_symlink(link)) << link;
}

std::vector<std::string> StaleStaging(const std::string& demo, const std::string& outside) {
  const std::string link = demo + ".kavlor-staging-" + std::to_string(DeadPid());
  fs::create_directory_symlink(outside, link);
  return {link};
}

std::vector<std::string> Lock(const std::string& demo, const std::string& outside) {
  const std::string link = demo + ".kavlor-zaloha.lock";
  fs::remove(link);
  fs::create_symlink(outside + "new.lock", link);
  return {link};
}

std::vector<std::string> LockFolder(const std::string& demo, const std::string&) {
  const std::string lock = demo + ".kavlor-zaloha.lock";
  fs::remove(lock);
  fs::create_directory(lock);
  return {};
}

std::vector<std::string> UndoFolders(const std::string& demo, const std::string& outside) {
  std::vector<std::string> links;
  for (const std::string& name : UndoNames()) {
    links.push_back(demo + name);
    fs::create_directory_symlink(outside, links.back());
  }
  return links;
}

const std::vector<std::string> kRestore = {"--demo-empty", "restore", "--yes"};

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkedNames,
    ::testing::Values(
        LinkCase{"StagingFolderAtABackup",
                 StaleStaging,
                 {"--demo", "backup"},
                 0,
                 "Ponecháno beze změny (symbolický odkaz nebo cizí, ne složka programu): "},
        LinkCase{"StagingFolderAtAPreview",
                 StaleStaging,
                 {"--demo", "restore", "--show"},
                 0,
                 "Ponecháno beze změny (symbolický odkaz nebo cizí, ne složka programu): "},
        LinkCase{"LockAtABackup",
                 Lock,
                 {"--demo", "backup"},
                 1,
                 "není soubor programu (symbolický odkaz, složka nebo cizí soubor)"},
        LinkCase{"LockAtARestore", Lock, kRestore, 1,
                 "není soubor programu (symbolický odkaz, složka nebo cizí soubor)"},
        LinkCase{"LockIsAFolder", LockFolder, {"--demo", "backup"}, 1, "není soubor programu"},
        LinkCase{"UndoFolder", UndoFolders, kRestore, 1,
                 "je tam symbolický odkaz, který program nevytvořil"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kavlor::testing
