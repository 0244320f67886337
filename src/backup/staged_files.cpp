#include "backup/staged_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "backup/backup.h"
#include "encoding/text.h"
#include "storage/atomic_file.h"

namespace kavlor {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStagingPrefix = ".kavlor-staging-";
constexpr std::string_view kRecordHeader = "kavlor-zapis 1";
constexpr std::string_view kRecordName = "zapis.txt";
constexpr std::string_view kOldFolder = "puvodni/";

// FNV-1a: tells a file of the new set from the one it replaces.
uint64_t ContentHash(std::string_view content) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : content) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The hash of a file's content; nullopt when it cannot be read.
std::optional<uint64_t> FileHash(const std::string& path) {
  std::string content;
  if (ReadWholeFile(path, content) != 0) return std::nullopt;
  return ContentHash(content);
}

// Stops the commit after a number of renames, as a kill would: the test
// seam for what a later run finds.
void KillAfterRenamesForTests(int renames) {
  static const int limit = [] {
    const char* value = std::getenv("KAVLOR_TEST_KILL_AFTER_RENAMES");
    return value ? TextToInt(value).value_or(0) : 0;
  }();
  if (limit > 0 && renames >= limit) std::raise(SIGKILL);
}

std::string RenderRecord(const std::vector<CommitItem>& items,
                         const std::set<std::string>& folders) {
  std::string out = std::string(kRecordHeader) + "\n";
  for (const std::string& folder : folders) out += "slozka\t" + folder + "\n";
  for (const CommitItem& item : items) {
    out += "soubor\t" + std::to_string(item.Hash) + "\t" + item.Staged + "\t" +
           (item.Old.empty() ? std::string("-") : item.Old) + "\t" + item.Target + "\n";
  }
  return out;
}

// The record of a commit; nullopt when it is not one.
std::optional<std::pair<std::vector<CommitItem>, std::set<std::string>>> ReadRecord(
    const std::string& path) {
  std::string content;
  if (ReadWholeFile(path, content) != 0) return std::nullopt;
  const auto lines = SplitLines(content);
  if (lines.empty() || lines[0] != kRecordHeader) return std::nullopt;
  std::vector<CommitItem> items;
  std::set<std::string> folders;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::string_view rest = lines[i];
    while (true) {
      const size_t tab = rest.find('\t');
      fields.emplace_back(rest.substr(0, tab));
      if (tab == std::string_view::npos) break;
      rest.remove_prefix(tab + 1);
    }
    if (fields.size() == 2 && fields[0] == "slozka") {
      folders.insert(fields[1]);
    } else if (fields.size() == 5 && fields[0] == "soubor") {
      CommitItem item;
      item.Hash = std::strtoull(fields[1].c_str(), nullptr, 10);
      item.Staged = fields[2];
      item.Old = fields[3] == "-" ? std::string() : fields[3];
      item.Target = fields[4];
      items.push_back(std::move(item));
    } else {
      return std::nullopt;
    }
  }
  return std::make_pair(std::move(items), std::move(folders));
}

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The process id in a staging folder's name; 0 when it is not one.
int StagingOwner(const std::string& name) {
  if (!name.starts_with(kStagingPrefix)) return 0;
  return TextToInt(std::string_view(name).substr(kStagingPrefix.size())).value_or(0);
}

bool SameFile(const std::string& path, uint64_t hash) {
  return FileHash(path) == hash;
}

// Undoes the renames of a commit: the earlier files back, the new ones that
// had no earlier file removed.
void RollBack(const std::vector<CommitItem>& items) {
  for (const CommitItem& item : items) {
    std::error_code error;
    if (!item.Old.empty()) {
      if (fs::exists(item.Old, error)) fs::rename(item.Old, item.Target, error);
    } else if (SameFile(item.Target, item.Hash)) {
      fs::remove(item.Target, error);
    }
  }
}

// Finishes a commit a killed program left: forward when every new file is
// there (staged or in place), back to the earlier set otherwise.
void FinishRecordedCommit(const std::string& record) {
  const auto read = ReadRecord(record);
  if (!read) return;
  const auto& [items, folders] = *read;
  const bool whole = std::all_of(items.begin(), items.end(), [](const CommitItem& item) {
    return SameFile(item.Staged, item.Hash) || SameFile(item.Target, item.Hash);
  });
  if (whole) {
    for (const CommitItem& item : items) {
      std::error_code error;
      if (SameFile(item.Staged, item.Hash)) fs::rename(item.Staged, item.Target, error);
    }
  } else {
    RollBack(items);
  }
  std::error_code error;
  fs::remove(record, error);
  // Only staging folders are removed, whatever else a record may name.
  for (const std::string& folder : folders) {
    if (StagingOwner(FileNameOf(WithoutSlash(folder))) > 0) RemoveOwnFolder(folder);
  }
}

// The staging folders of dead programs in `folder`; what has a staging
// folder's name but is none of ours (a symbolic link, another user's
// folder, a file) goes to `leftAlone`.
std::vector<std::string> StaleStaging(const std::string& folder,
                                      std::vector<std::string>& leftAlone) {
  std::vector<std::string> stale;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const int owner = StagingOwner(it->path().filename().string());
    if (owner <= 0 || owner == ::getpid() || ProcessAlive(owner)) continue;
    const std::string path = it->path().string() + "/";
    const int own = CheckOwnFolder(path);
    if (own == 0) {
      stale.push_back(path);
    } else if (own != ENOENT) {
      leftAlone.push_back(it->path().string());
    }
  }
  return stale;
}

std::string StagingFolder(const std::string& folder) {
  return folder + std::string(kStagingPrefix) + std::to_string(::getpid()) + "/";
}

// Finishes the commits that dead programs left in `folder`.
void FinishStaleCommits(const std::string& folder, std::vector<std::string>& leftAlone) {
  for (const std::string& stale : StaleStaging(folder, leftAlone)) {
    FinishRecordedCommit(stale + std::string(kRecordName));
  }
}

// Removes the staging folders of dead programs in `folder`.
void RemoveStaleStaging(const std::string& folder, std::vector<std::string>& leftAlone) {
  for (const std::string& stale : StaleStaging(folder, leftAlone)) RemoveOwnFolder(stale);
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StagedFiles::Path(const std::string& target) {
  const std::string replaced = ReplacedFile(target);
  const std::string staging = StagingFolder(FolderOf(replaced));
  if (const int cause = MakeOwnFolder(staging); cause != 0) {
    Fail(staging, cause);
    return {};
  }
  folders_.insert(staging);
  items_.push_back({staging + FileNameOf(replaced), replaced, {}, 0});
  return items_.back().Staged;
}

bool StagedFiles::Put(const std::string& target, std::string_view content) {
  const std::string staged = Path(target);
  if (staged.empty()) return false;
  AtomicFile file;
  if (file.Create(staged) && file.Write(content) && file.Commit()) return true;
  return Fail(ReplacedFile(target), file.Error());
}

bool StagedFiles::Commit() {
  const std::string recordStaging = StagingFolder(recordFolder_);
  if (const int cause = MakeOwnFolder(recordStaging); cause != 0) return Fail(recordStaging, cause);
  folders_.insert(recordStaging);
  std::error_code error;
  for (CommitItem& item : items_) {
    if (const int cause = CheckReplaceable(item.Target); cause != 0)
      return Fail(item.Target, cause);
    std::string content;
    if (const int cause = ReadWholeFile(item.Staged, content); cause != 0)
      return Fail(item.Target, cause);
    item.Hash = ContentHash(content);
    if (!KeepEarlier(item)) return false;
  }
  // The record goes in last: with it, every new file and every earlier
  // one is on disk.
  const std::string record = recordStaging + std::string(kRecordName);
  AtomicFile file;
  if (!file.Create(record) || !file.Write(RenderRecord(items_, folders_)) || !file.Commit())
    return Fail(record, file.Error());
  for (size_t i = 0; i < items_.size(); ++i) {
    fs::rename(items_[i].Staged, items_[i].Target, error);
    if (error) {
      Fail(items_[i].Target, error.value());
      RollBack(std::vector(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(i)));
      fs::remove(record, error);
      return false;
    }
    KillAfterRenamesForTests(static_cast<int>(i) + 1);
  }
  fs::remove(record, error);
  Abandon();
  return true;
}

void StagedFiles::Abandon() {
  for (const std::string& folder : folders_) RemoveOwnFolder(folder);
  folders_.clear();
  items_.clear();
}

void StagedFiles::NoteFailure(const std::string& file, int cause) {
  Fail(ReplacedFile(file), cause);
}

// Keeps the first failure only: the one that stopped the backup.
bool StagedFiles::Fail(const std::string& file, int cause) {
  if (failedFile_.empty()) {
    failedFile_ = file;
    failedError_ = cause != 0 ? cause : EIO;
  }
  return false;
}

// The earlier file stays beside the new one (a second name for it, or a
// copy where the file system has none) and lends the new file its mode; a
// file without an earlier one keeps the private mode it was made with.
bool StagedFiles::KeepEarlier(CommitItem& item) {
  std::error_code error;
  const fs::file_status status = fs::status(item.Target, error);
  if (!fs::exists(status)) return true;
  fs::permissions(item.Staged, status.permissions(), error);
  if (error) return Fail(item.Staged, error.value());
  const std::string oldFolder = FolderOf(item.Staged) + std::string(kOldFolder);
  if (const int cause = MakeOwnFolder(oldFolder); cause != 0) return Fail(oldFolder, cause);
  item.Old = oldFolder + FileNameOf(item.Target);
  fs::create_hard_link(item.Target, item.Old, error);
  if (!error) return true;
  std::string content;
  if (const int cause = ReadWholeFile(item.Target, content); cause != 0)
    return Fail(item.Target, cause);
  AtomicFile copy;
  if (!copy.Create(item.Old) || !copy.Write(content) || !copy.Commit())
    return Fail(item.Old, copy.Error());
  fs::permissions(item.Old, status.permissions(), error);
  return true;
}

FolderHold HoldBackupFolder(const BackupPlace& place) {
  FolderHold hold;
  auto lock = std::make_shared<FileLock>();
  const std::string lockPath = place.Folder + ".kavlor-zaloha.lock";
  const int held = lock->Acquire(lockPath);
  if (held == EWOULDBLOCK) {
    hold.Busy = true;
    return hold;
  }
  if (held == ELOOP || held == EPERM || held == EISDIR) {
    hold.ForeignLock = lockPath;
    return hold;
  }
  hold.Lock = std::move(lock);
  // A folder that is missing or cannot be written holds no commit to finish.
  if (held != 0) return hold;
  // The records first: finishing a commit may need the staged files of the
  // other folders, which go after.
  FinishStaleCommits(place.Folder, hold.LeftAlone);
  const std::set<std::string> folders = {place.Folder, FolderOf(ReplacedFile(place.PhonebookFile)),
                                         place.LogoFolder, place.MelodyFolder};
  for (const std::string& folder : folders) RemoveStaleStaging(folder, hold.LeftAlone);
  std::sort(hold.LeftAlone.begin(), hold.LeftAlone.end());
  hold.LeftAlone.erase(std::unique(hold.LeftAlone.begin(), hold.LeftAlone.end()),
                       hold.LeftAlone.end());
  return hold;
}

}  // namespace kavlor
