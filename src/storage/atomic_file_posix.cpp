#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "storage/atomic_file.h"

namespace kavlor {
namespace {

// Every file the program creates.
constexpr mode_t kOwnFileMode = S_IRUSR | S_IWUSR;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable.
void SyncFolder(const std::string& path) {
  const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  fsync(dir);
  close(dir);
}

}  // namespace

AtomicFile::~AtomicFile() {
  Abandon();
}

bool AtomicFile::Fail() {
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
    temp_ = target_ + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    fd_ = open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnFileMode);
    if (fd_ >= 0) break;
    if (errno != EEXIST) {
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
  if (stat(target_.c_str(), &old) == 0) fchmod(fd_, old.st_mode & 07777);
  return true;
}

bool AtomicFile::Write(std::string_view data) {
  if (fd_ < 0) return false;
  while (!data.empty()) {
    const ssize_t n = write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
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
  if (fsync(fd_) != 0) return Fail();
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    fd_ = -1;
    return Fail();
  }
  if (rename(temp_.c_str(), target_.c_str()) != 0) return Fail();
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
  return file.Create(path) && file.Write(content) && file.Commit();
}

int CreateOwnFile(const std::string& path) {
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
  content = std::move(data);
  return 0;
}

std::string ReplacedFile(const std::string& path) {
  std::string target = path;
  // As many links as the system itself follows.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat link {};
    if (lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    char named[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), named, sizeof named - 1);
    if (length <= 0) break;
    const std::string next(named, static_cast<size_t>(length));
    target = next.starts_with('/') ? next : FolderOf(target) + "/" + next;
  }
  return target;
}

int CheckReplaceable(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) == 0) {
    if (S_ISDIR(file.st_mode)) return EISDIR;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      int flags = 0;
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

bool ProcessAlive(int pid) {
  return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);
}

int FileLock::Acquire(const std::string& path) {
  if (fd_ >= 0) return 0;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kOwnFileMode);
  if (fd < 0) return errno;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
    close(fd);
    return error;
  }
  fd_ = fd;
  return 0;
}

}  // namespace kavlor
