// UUCP lock files and port holders on POSIX systems with /proc.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "link/port_lock.h"

namespace kavlor {
namespace {

// One read of at most 128 bytes, enough for a lock line or a command name. A missing, unreadable
// or empty file gives an empty string in each case, so callers treat them alike.
std::string ReadSmallFile(const std::string& path, int flags = 0) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return {};
  char buffer[128];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// The kernel ends comm with a newline, stripped here. A process that has exited meanwhile gives an
// empty name, which DescribeHolder prints as "?".
std::string ProgramOf(int pid) {
  std::string name = ReadSmallFile("/proc/" + std::to_string(pid) + "/comm");
  while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
  return name;
}

// The PID of a lock file's text: ASCII digits with blanks around them (the
// FHS form), or 0 when it names none.
int LockOwner(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long pid = 0;
  size_t digits = 0;
  // A lock text of six blanks, "1234" and a newline yields 1234, the newline ending the loop;
  // 9999999999 exceeds INT_MAX and counts as no owner.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 10) {
    pid = pid * 10 + (text[i++] - '0');
    ++digits;
  }
  if (digits == 0 || pid <= 0 || pid > INT_MAX) return 0;
  return static_cast<int>(pid);
}

// Signal 0 delivers nothing and only tests for existence. EPERM means the process exists but
// belongs to another user, so its lock still counts.
bool Alive(int pid) {
  return kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

std::string DescribeHolder(const PortHolder& holder) {
  if (holder.pid == 0) return {};
  std::string program = holder.program.empty() ? "?" : holder.program;
  return program + " (PID " + std::to_string(holder.pid) + ")";
}

UucpLock TakeUucpLock(const std::string& dir, const std::string& deviceName) {
  UucpLock lock;
  const std::string file = dir + "/LCK.." + deviceName;
  const int self = static_cast<int>(getpid());
  // Twice at most: once more after removing a stale lock.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_EXCL makes the check and the creation one step, so two programs cannot both create the
    // file.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char text[16];
      int length = std::snprintf(text, sizeof text, "%10d\n", self);
      bool written = ::write(fd, text, static_cast<size_t>(length)) == length;
      ::close(fd);
      // A lock without its complete PID line could be taken for a stale one, so it is removed and
      // the state stays Skipped.
      if (!written) {
        ::unlink(file.c_str());
        return lock;
      }
      lock.state = UucpLockState::Taken;
      lock.file = file;
      return lock;
    }
    if (errno != EEXIST) return lock;  // no such folder, not ours to write
    // A link in the lock's place is read as naming nobody (O_NOFOLLOW).
    const int owner = LockOwner(ReadSmallFile(file, O_NOFOLLOW));
    if (owner == self) {
      lock.state = UucpLockState::Taken;
      lock.file = file;
      return lock;
    }
    if (owner != 0 && Alive(owner)) {
      lock.state = UucpLockState::Held;
      lock.holder = {owner, ProgramOf(owner)};
      return lock;
    }
    // Reached for a dead owner or a text without a PID. If the removal is refused, the result is
    // Skipped.
    if (::unlink(file.c_str()) != 0) return lock;
  }
  return lock;
}

void DropUucpLock(const std::string& file) {
  if (file.empty()) return;
  // The owner is checked again so that a lock another process has since put there survives.
  if (LockOwner(ReadSmallFile(file, O_NOFOLLOW)) == static_cast<int>(getpid())) {
    ::unlink(file.c_str());
  }
}

std::string UucpLockDir() {
  struct stat info {};
  if (stat("/run/lock", &info) == 0 && S_ISDIR(info.st_mode)) return "/run/lock";
  return "/var/lock";
}

PortHolder ProcessHolding(const std::string& devicePath) {
  const int self = static_cast<int>(getpid());
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return {};
  PortHolder found;
  while (dirent* entry = readdir(proc)) {
    // Entries such as "self" or "meminfo" do not start with a digit, give 0 and are passed over.
    const int pid = LockOwner(entry->d_name);
    if (pid == 0 || pid == self) continue;
    const std::string fds = std::string("/proc/") + entry->d_name + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (dir == nullptr) continue;
    while (dirent* fd = readdir(dir)) {
      char target[PATH_MAX];
      // The link text has no terminating zero, hence the explicit length. It is compared as text,
      // so devicePath must be the resolved device: a by-id link would not match.
      ssize_t n = readlinkat(dirfd(dir), fd->d_name, target, sizeof target - 1);
      if (n <= 0) continue;
      if (std::string_view(target, static_cast<size_t>(n)) == devicePath) {
        found = {pid, ProgramOf(pid)};
        break;
      }
    }
    closedir(dir);
    if (found.pid != 0) break;
  }
  closedir(proc);
  return found;
}

}  // namespace kavlor
