// The program's own folders and its lock file are never reached through a
// symbolic link: what a link names stays as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "storage/atomic_file.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

namespace fs = std::filesystem;

class OwnFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(outside_ / "album");
    WriteFile(outside_ / "a.jpg", "photo a");
    WriteFile(outside_ / "album/b.jpg", "photo b");
    before_ = FolderTree(outside_.Path());
  }
  TempFolder home_;
  TempFolder outside_;
  std::map<std::string, std::string> before_;
};

TEST_F(OwnFolders, ALinkInTheirPlaceIsLeftAloneAndWhatItNamesStays) {
  const std::string staging = home_ / ".kavlor-staging-1";
  fs::create_directory_symlink(outside_.Path(), staging);
  EXPECT_EQ(CheckOwnFolder(staging), ELOOP);
  EXPECT_EQ(MakeOwnFolder(staging + "/"), ELOOP);
  EXPECT_EQ(RemoveOwnFolder(staging + "/"), ELOOP);
  EXPECT_TRUE(fs::is_symlink(staging));

  // A lock whose name is a link, to a file or to nothing yet, is not opened.
  const std::string lock = home_ / ".kavlor-zaloha.lock";
  for (const std::string& named : {outside_ / "a.jpg", outside_ / "new.lock"}) {
    fs::remove(lock);
    fs::create_symlink(named, lock);
    FileLock held;
    EXPECT_EQ(held.Acquire(lock), ELOOP) << named;
  }
  EXPECT_EQ(FolderTree(outside_.Path()), before_);
}

// A folder of the program's own goes with all it holds; a link inside goes
// as a link.
TEST_F(OwnFolders, RemovingOneRemovesTheLinksInsideNotWhatTheyName) {
  const std::string own = home_ / ".kavlor-staging-2/";
  ASSERT_EQ(MakeOwnFolder(own), 0);
  EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(MakeOwnFolder(own), 0);  // found again: still ours
  fs::create_directories(own + "puvodni");
  WriteFile(own + "puvodni/KAVLORDE.csv", "earlier");
  fs::create_directory_symlink(outside_.Path(), own + "puvodni/link");
  fs::create_symlink(outside_ / "a.jpg", own + "file-link");
  EXPECT_EQ(RemoveOwnFolder(own), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(own)));
  EXPECT_EQ(RemoveOwnFolder(own), 0);  // nothing there
  EXPECT_EQ(FolderTree(outside_.Path()), before_);
}

}  // namespace
}  // namespace kavlor::testing
