/*
 * Replaces, reads and locks files and manages private folders with plain POSIX calls. A
 * replacement goes through Create, Write and Commit in that order: data collects in a temporary
 * file beside the target, and only the final rename touches the target itself. Whatever ends
 * earlier goes to Abandon, at the latest from the destructor. The folder functions open the parent
 * first and work relative to its descriptor, so the folder that was checked is the one that is
 * used. Errors travel as errno values, which are saved before any clean-up call can overwrite
 * them.
 */
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "storage/atomic_file.h"

namespace kavlor {
namespace {

// Every file the program creates.
constexpr mode_t kOwnFileMode = S_IRUSR | S_IWUSR;

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened as
// a folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable.
void SyncFolder(const std::string& path) {
  // Failures are ignored: the rename has already happened, and reporting an error now would
  // wrongly say that the target is untouched.
  const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  fsync(dir);
  close(dir);
}

// `path` without the slashes at its end.
std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The loop stops at one character, so "/" stays as it is, while "/tmp/a//" becomes "/tmp/a".
  return path;
}

// Removes the folder's entries, each without following a link.
void RemoveEntries(int folder) {
  // closedir also closes the descriptor given to fdopendir, and the caller still needs its own, so
  // the listing works on a duplicate.
  const int listed = dup(folder);
  if (listed < 0) return;
  DIR* dir = fdopendir(listed);
  if (dir == nullptr) {
    close(listed);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat found {};
    if (fstatat(folder, entry->d_name, &found, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(found.st_mode)) {
      unlinkat(folder, entry->d_name, 0);
      continue;
    }
    // O_NOFOLLOW repeats the link test, because the entry may have been exchanged since fstatat
    // looked at it.
    const int inner =
        openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) continue;
    // The contents go first, as only an empty folder can be removed. Failures are passed over here
    // and show up when RemoveOwnFolder cannot remove the top folder.
    RemoveEntries(inner);
    close(inner);
    unlinkat(folder, entry->d_name, AT_REMOVEDIR);
  }
  closedir(dir);
}

// Opens the own folder `name` in `parent` (see CheckOwnFolder for the errors).
int OpenOwnFolder(int parent, const std::string& name, int& error) {
  const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Saved before fstatat can change errno. With O_DIRECTORY and O_NOFOLLOW together, a link may
    // be reported as ENOTDIR, so the entry itself is looked at to give ELOOP.
    error = errno;
    // A link to a folder and one to anything else alike.
    struct stat found {};
    if (fstatat(parent, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(found.st_mode))
      error = ELOOP;
    return -1;
  }
  struct stat opened {};
  // The owner is read from the open descriptor, not from the name, so it is the owner of the very
  // folder the caller will work in.
  if (fstat(fd, &opened) != 0 || opened.st_uid != geteuid()) {
    error = EPERM;
    close(fd);
    return -1;
  }
  error = 0;
  return fd;
}

}  // namespace

AtomicFile::~AtomicFile() {
  // Does nothing after a successful Commit, which leaves neither a descriptor nor a temporary
  // name.
  Abandon();
}

bool AtomicFile::Fail() {
  // Read before Abandon, whose close and unlink may change errno. EIO stands in for 0, so that
  // Error() is never 0 after a failure.
  error_ = errno != 0 ? errno : EIO;
  Abandon();
  return false;
}

bool AtomicFile::Create(const std::string& path) {
  Abandon();
  error_ = 0;
  target_ = ReplacedFile(path);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id separates programs and the counter separates files within one: "a.csv" may
    // become "a.csv.tmp1234-0", then "a.csv.tmp1234-1". O_EXCL refuses a name that is taken, and
    // the loop tries the next.
    temp_ = target_ + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    fd_ = open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnFileMode);
    if (fd_ >= 0) break;
    if (errno != EEXIST) {
      // The name must be forgotten before Fail, or Abandon would unlink a file this object did not
      // create.
      temp_.clear();
      return Fail();
    }
  }
  if (fd_ < 0) {
    temp_.clear();
    return Fail();
  }
  // The new file keeps the old one's permissions.
  struct stat old {};
  // When there is no old file, the mode given to open stays. The mask keeps the permission bits
  // and drops the file type; fchmod, unlike open, is not narrowed by the umask.
  if (stat(target_.c_str(), &old) == 0) fchmod(fd_, old.st_mode & 07777);
  return true;
}

bool AtomicFile::Write(std::string_view data) {
  if (fd_ < 0) return false;
  while (!data.empty()) {
    // One call may take only part of the data: if 4 of 10 bytes are written, the loop goes on with
    // the other 6.
    const ssize_t n = write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is given one here. The temporary file stays open
      // after a failure; the caller must not commit it, and the destructor removes it.
      if (n == 0) errno = ENOSPC;
      error_ = errno;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool AtomicFile::Commit() {
  if (fd_ < 0) return false;
  // The data must be on disk before the rename, otherwise a power cut could leave the target's
  // name on an incomplete file.
  if (fsync(fd_) != 0) return Fail();
  const int fd = fd_;
  // Cleared before close, because the descriptor is gone on Linux even when close reports an
  // error, and Abandon must not close that number again.
  fd_ = -1;
  if (close(fd) != 0) {
    fd_ = -1;
    return Fail();
  }
  if (rename(temp_.c_str(), target_.c_str()) != 0) return Fail();
  // The temporary name no longer exists; clearing it keeps the destructor from trying to unlink
  // it.
  temp_.clear();
  SyncFolder(target_);
  return true;
}

void AtomicFile::Abandon() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
}

bool WriteFileAtomically(const std::string& path, std::string_view content) {
  AtomicFile file;
  // The first failed step stops the chain, so Commit never follows a short write, and the
  // destructor clears away what is left.
  return file.Create(path) && file.Write(content) && file.Commit();
}

int CreateOwnFile(const std::string& path) {
  // Without O_TRUNC and O_EXCL an existing file opens normally and keeps its content.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, kOwnFileMode);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

int ReadWholeFile(const std::string& path, std::string& content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      return error;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  // Handed over only after the last read, so on an error the caller's string is unchanged.
  content = std::move(data);
  return 0;
}

std::string ReplacedFile(const std::string& path) {
  std::string target = path;
  // As many links as the system itself follows.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat link {};
    // Also stops at a name that does not exist, which for a dangling link is the file to be
    // created.
    if (lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    char named[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), named, sizeof named - 1);
    if (length <= 0) break;
    // readlink writes no terminating zero, so the length it returned is needed.
    const std::string next(named, static_cast<size_t>(length));
    // A relative link counts from the folder of the link itself: "/home/a.csv" naming "b/c.csv"
    // leads to "/home/b/c.csv".
    target = next.starts_with('/') ? next : FolderOf(target) + "/" + next;
  }
  return target;
}

int CheckReplaceable(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) == 0) {
    if (S_ISDIR(file.st_mode)) return EISDIR;
    // O_NONBLOCK keeps the call from waiting on a pipe. A file that cannot be opened is not
    // refused for that, as a rename needs rights on the folder, not on the file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      int flags = 0;
      // A file system without these flags makes ioctl fail, which counts as not immutable.
      const bool immutable = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                             (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
      close(fd);
      if (immutable) return EPERM;
    }
  } else if (errno != ENOENT) {
    return errno;
  }
  if (access(FolderOf(path).c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

int CheckOwnFolder(const std::string& path) {
  const std::string folder = WithoutSlash(path);
  const int parent = open(FolderOf(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return errno;
  int error = 0;
  // For a name without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is
  // taken.
  const int fd = OpenOwnFolder(parent, folder.substr(folder.rfind('/') + 1), error);
  if (fd >= 0) close(fd);
  close(parent);
  return error;
}

int MakeOwnFolder(const std::string& path) {
  // Making comes before checking: mkdir either creates the folder or reports that something is
  // there, with no gap between the two.
  if (mkdir(WithoutSlash(path).c_str(), S_IRWXU) == 0) return 0;
  if (errno != EEXIST) return errno;
  return CheckOwnFolder(path);
}

int RemoveOwnFolder(const std::string& path) {
  const std::string folder = WithoutSlash(path);
  const std::string name = folder.substr(folder.rfind('/') + 1);
  const int parent = open(FolderOf(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Without a parent folder there is nothing to remove, which counts as success.
  if (parent < 0) return errno == ENOENT ? 0 : errno;
  int error = 0;
  const int fd = OpenOwnFolder(parent, name, error);
  if (fd >= 0) {
    RemoveEntries(fd);
    close(fd);
    // ENOTEMPTY when something inside could not be removed.
    if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) error = errno;
  } else if (error == ENOENT) {
    error = 0;
  }
  close(parent);
  return error;
}

std::string MakeTemporaryFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when it is an absolute path. mkdtemp then replaces the six X in the string
  // itself and makes the folder for its owner alone.
  std::string pattern =
      std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern + "/";
}

bool ProcessAlive(int pid) {
  // Signal 0 only tests for the process, and EPERM means it exists but is another user's. Zero and
  // negative numbers would address process groups, so they are ruled out first.
  return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

FileLock::~FileLock() {
  // Closing the descriptor releases the lock; the file itself stays.
  if (fd_ >= 0) close(fd_);
}

int FileLock::Acquire(const std::string& path) {
  // An object holds one lock at most: once it has one, a further call succeeds without looking at
  // the path.
  if (fd_ >= 0) return 0;
  const int fd =
      open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kOwnFileMode);
  if (fd < 0) return errno;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != geteuid()) {
    close(fd);
    return EPERM;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
    close(fd);
    return error;
  }
  // Kept open on purpose, since the lock lasts only as long as this descriptor.
  fd_ = fd;
  return 0;
}

}  // namespace kavlor
