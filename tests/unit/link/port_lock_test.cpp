// UUCP lock files as other programs leave them: none, one of a process that
// is gone, one of a running program, our own, and what is no lock at all.
#include "link/port_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "unit/storage/temp_folder.h"

// Handed to posix_spawnp below so the children run with the test's own environment, PATH included;
// POSIX leaves this declaration to the program.
extern char** environ;

namespace kavlor::testing {
namespace {

namespace fs = std::filesystem;

// `program argument` with its standard input read from `input`.
pid_t Spawn(const char* program, const char* argument, const std::string& input = "/dev/null") {
  // The open on descriptor 0 happens in the child, not here. That matters to the PortHolder test,
  // where the child and not the test itself must be the one that has the device open.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  pid_t pid = 0;
  // The list ends at the first null, so Spawn("true", nullptr) passes the program name and no
  // arguments.
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  int result = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number instead of a PID; 0 is no child's PID, so it can stand
  // for failure.
  return result == 0 ? pid : 0;
}

// The PID is right-aligned in ten columns: 1234 becomes six spaces, "1234" and a newline. These
// eleven characters and the closing zero fit the 16 bytes.
std::string LockText(int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", pid);
  return text;
}

// Owns one child that sleeps for up to 30 seconds and the PID of one that has already ended. The
// live PID is good only while the object exists, so it must outlast the checks that use it.
class Processes {
 public:
  explicit Processes(const std::string& input = "/dev/null") {
    live_ = Spawn("sleep", "30", input);
    dead_ = Spawn("true", nullptr);
    // Reaping matters: an ended child that nobody has waited for keeps its PID as a zombie and
    // could still pass for a running process.
    waitpid(dead_, nullptr, 0);
  }
  ~Processes() {
    // Ends the sleep at once; otherwise the wait below would last for the rest of the 30 seconds.
    kill(live_, SIGKILL);
    waitpid(live_, nullptr, 0);
  }
  int Live() const { return live_; }
  int Dead() const { return dead_; }

 private:
  pid_t live_ = 0;
  pid_t dead_ = 0;
};

struct LockCase {
  const char* name;
  // What lies at LCK..ttyUSB0 before: "none", "live", "dead", "ours",
  // "garbage" or "link" (a link to another file).
  std::string before;
  UucpLockState state;
  bool holderNamed;
};

class UucpLockTable : public ::testing::TestWithParam<LockCase> {};

TEST_P(UucpLockTable, TakesFreeAndStaleLocksAndNamesTheLiveHolder) {
  const LockCase& c = GetParam();
  Processes processes;
  ASSERT_GT(processes.Live(), 0);
  TempFolder folder;
  const std::string lock = folder / "LCK..ttyUSB0";
  const std::string elsewhere = folder / "elsewhere";
  // The target of the symbolic link in the "link" row. It is written in every row, and its text
  // must survive, which shows that taking the lock did not write through the link.
  WriteFile(elsewhere, "keep");
  if (c.before == "live") WriteFile(lock, LockText(processes.Live()));
  if (c.before == "dead") WriteFile(lock, LockText(processes.Dead()));
  if (c.before == "ours") WriteFile(lock, LockText(getpid()));
  if (c.before == "garbage") WriteFile(lock, "\x01\x02");
  if (c.before == "link") fs::create_symlink(elsewhere, lock);

  // The folder goes in without the last character of Path(), yet the returned name must still
  // equal `lock`.
  UucpLock taken = TakeUucpLock(folder.Path().substr(0, folder.Path().size() - 1), "ttyUSB0");

  EXPECT_EQ(taken.state, c.state);
  EXPECT_EQ(ReadFile(elsewhere), "keep");
  if (c.state == UucpLockState::Taken) {
    EXPECT_EQ(taken.file, lock);
    // In the "link" row this shows that the link was replaced by a file of its own.
    EXPECT_FALSE(fs::is_symlink(lock));
    EXPECT_EQ(ReadFile(lock), LockText(getpid()));  // ten characters and a newline
    DropUucpLock(taken.file);
    EXPECT_FALSE(fs::exists(lock));
  } else {
    // Only the "live" row gets here, so the holder has to be the sleeping child.
    EXPECT_EQ(taken.holder.pid, processes.Live());
    EXPECT_EQ(taken.holder.program, "sleep");
    EXPECT_EQ(DescribeHolder(taken.holder), "sleep (PID " + std::to_string(processes.Live()) + ")");
    // Another's lock is never taken away.
    DropUucpLock(lock);
    EXPECT_EQ(ReadFile(lock), LockText(processes.Live()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locks, UucpLockTable,
    ::testing::Values(LockCase{"None", "none", UucpLockState::Taken, false},
                      LockCase{"Stale", "dead", UucpLockState::Taken, false},
                      LockCase{"Live", "live", UucpLockState::Held, true},
                      LockCase{"Ours", "ours", UucpLockState::Taken, false},
                      LockCase{"NamesNoProcess", "garbage", UucpLockState::Taken, false},
                      LockCase{"LinkIsNotFollowed", "link", UucpLockState::Taken, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(UucpLock, NoFolderMeansNoLockAndNoError) {
  TempFolder folder;
  // Skipped differs from Held: no holder stands in the way, and the empty file name tells that
  // nothing was created.
  UucpLock taken = TakeUucpLock(folder / "missing", "ttyUSB0");
  EXPECT_EQ(taken.state, UucpLockState::Skipped);
  EXPECT_TRUE(taken.file.empty());
}

TEST(PortHolder, NamesTheProcessThatHasTheDeviceOpen) {
  TempFolder folder;
  const std::string device = folder / "ttyFake0";
  WriteFile(device, "");
  // An ordinary file plays the device; the sleeping child keeps it open as its standard input.
  Processes processes(device);
  ASSERT_GT(processes.Live(), 0);
  PortHolder holder;
  // Until the child has opened it.
  for (int i = 0; i < 100 && holder.pid == 0; ++i, usleep(20 * 1000)) {
    holder = ProcessHolding(device);
  }
  EXPECT_EQ(holder.pid, processes.Live());
  EXPECT_EQ(holder.program, "sleep");
  // Nothing ever created or opened this path, and PID 0 is the answer for no holder.
  EXPECT_EQ(ProcessHolding(folder / "nobody").pid, 0);
}

}  // namespace
}  // namespace kavlor::testing
