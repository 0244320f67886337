#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "storage/atomic_file.h"

namespace kavlor {
namespace {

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
  target_ = path;
  struct stat link {};
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) target_ = resolved;
  }
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = target_ + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    fd_ = open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

}  // namespace kavlor
