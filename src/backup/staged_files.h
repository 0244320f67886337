#pragma once
// A set of files put in place as one: each new file is staged beside its
// target, every target checked replaceable, and the set renamed into place
// under a record that lets a later run finish or undo a commit cut short.
//
//   StagedFiles staged(recordFolder);
//   staged.Put(target, content);   // or write to staged.Path(target)
//   ... more files ...
//   if (!staged.Commit()) report(staged.FailedFile(), staged.FailedError());
//
// HoldBackupFolder (backup.h) finishes or undoes what a killed commit left.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kavlor {

// The folder of a path with its slash ("./" for a bare name), and its name.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);

// One file of a commit: the new file staged, the earlier one kept beside
// it until the whole set is in place.
struct CommitItem {
  std::string Staged;
  std::string Target;  // links followed
  std::string Old;     // empty: there was no earlier file
  uint64_t Hash = 0;   // of the new file
};

// New files beside their targets, in a staging folder of each target's
// folder (so that the rename into place never crosses file systems), put
// in place as one set: the staging folder of the record's folder records
// the commit, so that a commit cut short is finished or undone later. The
// staging folders are the program's own: never reached through a symbolic
// link, made private, and removed without following a link inside.
class StagedFiles {
 public:
  explicit StagedFiles(std::string recordFolder) : recordFolder_(std::move(recordFolder)) {}
  ~StagedFiles() { Abandon(); }
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // The path to write the new `target` to; empty when no staging folder
  // could be made (a link or another user's folder in its place included).
  std::string Path(const std::string& target);
  bool Put(const std::string& target, std::string_view content);
  // Renames every staged file over its target once every target was found
  // replaceable and the earlier files are kept aside.
  bool Commit();
  void Abandon();

  // The file that failed and why (an errno value).
  const std::string& FailedFile() const { return failedFile_; }
  int FailedError() const { return failedError_; }
  void NoteFailure(const std::string& file, int cause);

 private:
  bool Fail(const std::string& file, int cause);
  bool KeepEarlier(CommitItem& item);

  std::string recordFolder_;
  std::set<std::string> folders_;
  std::vector<CommitItem> items_;
  std::string failedFile_;
  int failedError_ = 0;
};

}  // namespace kavlor
