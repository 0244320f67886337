#pragma once
// A file read in place and changed as a whole: readers share it with
// everybody; a writer excludes other writers by an advisory lock and writes
// into a private copy that Commit renames over the file, so an interrupted
// change leaves no damaged header and no torn record behind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kavlor {

class AtomicFile;

class TableFile {
 public:
  enum class Access { Read, Write };

  TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;
  ~TableFile();  // uncommitted writes are dropped

  // 0, or an errno value: ENOENT no such file, ENOTDIR no such folder,
  // EWOULDBLOCK another writer holds the file.
  int Open(const std::string& path, Access access);
  bool IsOpen() const { return fd_ >= 0; }
  int64_t Size() const;
  // Bytes read at `offset` (fewer at the end of the file or on an error).
  size_t ReadAt(int64_t offset, char* data, size_t size) const;
  // Write access only; the first write copies the file privately.
  bool WriteAt(int64_t offset, std::string_view data);
  bool Written() const;
  // Puts the written copy in place; true when nothing was written.
  bool Commit();
  void Close();

 private:
  int fd_ = -1;    // the file as opened (holds the lock)
  int ioFd_ = -1;  // where reads and writes go: fd_ or the copy
  std::string path_;
  std::unique_ptr<AtomicFile> copy_;
};

}  // namespace kavlor
