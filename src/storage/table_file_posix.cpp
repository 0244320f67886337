/*
 * Opens a file for shared reading or for one locked writer, and collects the writer's changes in a
 * copy. Reads and writes go through ioFd_, which is fd_ until the first WriteAt has copied the
 * file and then the copy's descriptor. fd_ keeps the lock until Close, also across Commit.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/atomic_file.h"
#include "storage/table_file.h"

namespace kavlor {
namespace {

// A path without a slash lies in the current folder, which is taken to exist; "/x" is checked
// against the root.
bool FolderExists(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  struct stat folder {};
  return stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &folder) == 0 &&
         S_ISDIR(folder.st_mode);
}

}  // namespace

TableFile::TableFile() = default;
TableFile::~TableFile() {
  Close();
}

int TableFile::Open(const std::string& path, Access access) {
  Close();
  path_ = path;
  // A writer's rename may replace the file between our open and our lock:
  // then the lock is on the old file, and we open again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = open(path.c_str(), (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
      // Saved first, because the stat in FolderExists may overwrite errno.
      const int error = errno;
      return error == ENOENT && !FolderExists(path) ? ENOTDIR : error;
    }
    if (access == Access::Read) {
      fd_ = ioFd_ = fd;
      return 0;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno == EINTR ? EWOULDBLOCK : errno;
      close(fd);
      return error;
    }
    struct stat opened {};
    struct stat named {};
    // Device and inode together identify a file, so equal pairs mean the lock is on the file that
    // the path names now.
    if (fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      fd_ = ioFd_ = fd;
      return 0;
    }
    close(fd);
  }
  return EWOULDBLOCK;
}

int64_t TableFile::Size() const {
  struct stat status {};
  // Measures ioFd_, so a writer's uncommitted growth counts.
  return ioFd_ >= 0 && fstat(ioFd_, &status) == 0 ? status.st_size : -1;
}

size_t TableFile::ReadAt(int64_t offset, char* data, size_t size) const {
  size_t done = 0;
  while (ioFd_ >= 0 && done < size) {
    const ssize_t n = pread(ioFd_, data + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool TableFile::WriteAt(int64_t offset, std::string_view data) {
  if (fd_ < 0 || offset < 0) return false;
  if (!copy_) {
    auto copy = std::make_unique<AtomicFile>();
    if (!copy->Create(path_)) return false;
    char buffer[65536];
    for (int64_t at = 0;;) {
      const size_t n = ReadAt(at, buffer, sizeof buffer);
      if (n == 0) break;
      if (!copy->Write(std::string_view(buffer, n))) return false;
      at += static_cast<int64_t>(n);
    }
    // Set only once the copy is complete: until then ReadAt must read the original, and a failure
    // leaves the object as it was.
    copy_ = std::move(copy);
    ioFd_ = copy_->Fd();
  }
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n =
        pwrite(ioFd_, data.data() + done, data.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool TableFile::Written() const {
  return copy_ != nullptr;
}

bool TableFile::Commit() {
  if (!copy_) return true;
  // Switched back first, since ioFd_ must not outlive the AtomicFile it came from.
  ioFd_ = fd_;
  const bool committed = copy_->Commit();
  copy_.reset();
  return committed;
}

void TableFile::Close() {
  // The copy is dropped before closing fd_ releases the lock.
  copy_.reset();
  if (fd_ >= 0) close(fd_);
  fd_ = ioFd_ = -1;
}

}  // namespace kavlor
