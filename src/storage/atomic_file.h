#pragma once
// Files the program rewrites are written to a temporary file in the same
// folder, flushed to disk and renamed over the old file, so an interrupted
// save (a crash, a full disk, a power cut) leaves the old file whole.
// What the program writes is the phone's or the user's data: a file it
// creates is readable and writable by its owner alone (whatever the umask),
// a file it replaces keeps its mode.
#include <string>
#include <string_view>

namespace kavlor {

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // abandons an uncommitted file

  // Creates the temporary file beside `path` (a symbolic link is followed,
  // so the file it names is the one replaced). False on failure.
  bool Create(const std::string& path);
  int Fd() const { return fd_; }
  // Writes all of `data` at the current position; false on a short write.
  bool Write(std::string_view data);
  // Flushes, closes and renames over the target; false (target untouched)
  // when any step fails.
  bool Commit();
  // Closes and removes the temporary file.
  void Abandon();
  // errno of the failed step, 0 if none.
  int Error() const { return error_; }

 private:
  bool Fail();

  int fd_ = -1;
  std::string target_;
  std::string temp_;
  int error_ = 0;
};

// The whole of `content` as the new file `path`; false when it failed and
// `path` is as it was.
bool WriteFileAtomically(const std::string& path, std::string_view content);

// Creates `path` empty, readable and writable by its owner alone, when it
// does not exist, for a file written in place (a record, a log); an
// existing file is left as it is. 0, or the errno of the open.
int CreateOwnFile(const std::string& path);

// Reads a whole file: 0, or the errno of the failed open or read
// (ENOENT: there is no such file).
int ReadWholeFile(const std::string& path, std::string& content);

// The file a write to `path` replaces: symbolic links followed, also one
// whose target does not exist yet.
std::string ReplacedFile(const std::string& path);

// 0 when a new file can be renamed over `path` (which need not exist);
// otherwise why not: EISDIR a folder is in the way, EPERM the file is
// immutable or append-only, EACCES or EROFS its folder is not writable.
int CheckReplaceable(const std::string& path);

// Folders the program makes for itself and removes again (staging folders,
// the undo folder, temporary folders) are reached without following a
// symbolic link at their own name and are used only when they belong to the
// user who runs the program; anything else under such a name is left alone.
// MakeOwnFolder: 0 when `path` (whose parent exists) is now such a folder,
// made private or found; otherwise ELOOP (a symbolic link is in its place),
// EPERM (another user's), ENOTDIR (something else is there), or the errno
// of mkdir.
int MakeOwnFolder(const std::string& path);
// Removes such a folder and everything in it; what is inside is removed
// without following any link (a link goes, never what it names). 0, also
// when nothing is there; otherwise as MakeOwnFolder, and nothing is removed.
int RemoveOwnFolder(const std::string& path);
// 0 when `path` is such a folder, else as MakeOwnFolder (ENOENT: nothing).
int CheckOwnFolder(const std::string& path);
// A new private folder "<prefix>XXXXXX/" in the temporary folder; empty
// when it cannot be made.
std::string MakeTemporaryFolder(const std::string& prefix);

// Whether the process that made a temporary file still runs.
bool ProcessAlive(int pid);

// An advisory lock on a file (created when missing), held while the object
// lives; it keeps a second program off what the file stands for.
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();
  // 0, EWOULDBLOCK when another program holds it, or the errno of the open.
  // A symbolic link at `path` is never followed (ELOOP), and the file must
  // be a plain file of this user (EPERM otherwise, EISDIR for a folder):
  // it is left alone.
  int Acquire(const std::string& path);

 private:
  int fd_ = -1;
};

}  // namespace kavlor
