// The files of a backup: what each kind writes, the list of the backup's
// files, staging and loading.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <system_error>

#include "backup/backup.h"
#include "encoding/answer_parser.h"
#include "encoding/conversion.h"
#include "media/dib_picture.h"
#include "media/media_files.h"
#include "services/objects.h"
#include "services/phonebook.h"
#include "storage/atomic_file.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "storage/vcalendar.h"
#include "storage/vcard.h"
#include "texts/national_tables.h"

namespace kavlor {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kManifestHeader = "kavlor-zaloha 1";

// The states as the list of files names them.
constexpr std::string_view StateWord(KindState state) {
  switch (state) {
    case KindState::Complete:
      return "uplny";
    case KindState::NotOffered:
      return "zadny";
    default:
      return "neuplny";
  }
}

bool Written(KindState state) {
  return state == KindState::Complete || state == KindState::CutShort ||
         state == KindState::NotOffered;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lines of a file, whatever their ends.
std::vector<std::string_view> Lines(std::string_view content) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i <= content.size(); ++i) {
    if (i == content.size() || content[i] == '\r' || content[i] == '\n') {
      if (i > start) lines.push_back(content.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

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

// One file of a commit: the new file staged, the earlier one kept beside
// it until the whole set is in place.
struct CommitItem {
  std::string Staged;
  std::string Target;  // links followed
  std::string Old;     // empty: there was no earlier file
  uint64_t Hash = 0;   // of the new file
  bool Personal = false;
};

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
  const auto lines = Lines(content);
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
  for (const std::string& folder : folders) fs::remove_all(folder, error);
}

// The process id in a staging folder's name; 0 when it is not one.
int StagingOwner(const std::string& name) {
  if (!name.starts_with(kStagingPrefix)) return 0;
  return TextToInt(std::string_view(name).substr(kStagingPrefix.size())).value_or(0);
}

// The staging folders of dead programs in `folder`.
std::vector<std::string> StaleStaging(const std::string& folder) {
  std::vector<std::string> stale;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const int owner = StagingOwner(it->path().filename().string());
    if (owner > 0 && owner != ::getpid() && !ProcessAlive(owner) && it->is_directory(error))
      stale.push_back(it->path().string() + "/");
  }
  return stale;
}

// New files beside their targets, in a staging folder of each target's
// folder (so that the rename into place never crosses file systems), put
// in place as one set: the staging folder of the record's folder records
// the commit, so that a commit cut short is finished or undone later.
class StagedFiles {
 public:
  explicit StagedFiles(std::string recordFolder) : recordFolder_(std::move(recordFolder)) {}
  ~StagedFiles() { Abandon(); }

  // The path to write the new `target` to; empty when no staging folder
  // could be made. Personal data is readable by its owner alone.
  std::string Path(const std::string& target, bool personal) {
    const std::string replaced = ReplacedFile(target);
    const std::string staging = StagingFolder(Folder(replaced));
    std::error_code error;
    fs::create_directories(staging, error);
    if (error) {
      Fail(staging, error.value());
      return {};
    }
    folders_.insert(staging);
    items_.push_back({staging + FileName(replaced), replaced, {}, 0, personal});
    return items_.back().Staged;
  }

  bool Put(const std::string& target, std::string_view content, bool personal) {
    const std::string staged = Path(target, personal);
    if (staged.empty()) return false;
    AtomicFile file;
    if (file.Create(staged) && file.Write(content) && file.Commit()) return true;
    return Fail(ReplacedFile(target), file.Error());
  }

  // Renames every staged file over its target once every target was found
  // replaceable and the earlier files are kept aside.
  bool Commit() {
    const std::string recordStaging = StagingFolder(recordFolder_);
    std::error_code error;
    fs::create_directories(recordStaging, error);
    if (error) return Fail(recordStaging, error.value());
    folders_.insert(recordStaging);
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

  void Abandon() {
    for (const std::string& folder : folders_) {
      std::error_code error;
      fs::remove_all(folder, error);
    }
    folders_.clear();
    items_.clear();
  }

  // The file that failed and why (an errno value).
  const std::string& FailedFile() const { return failedFile_; }
  int FailedError() const { return failedError_; }
  void NoteFailure(const std::string& file, int cause) { Fail(ReplacedFile(file), cause); }

 private:
  static std::string StagingFolder(const std::string& folder) {
    return folder + std::string(kStagingPrefix) + std::to_string(::getpid()) + "/";
  }

  // Keeps the first failure only: the one that stopped the backup.
  bool Fail(const std::string& file, int cause) {
    if (failedFile_.empty()) {
      failedFile_ = file;
      failedError_ = cause != 0 ? cause : EIO;
    }
    return false;
  }

  // The earlier file stays beside the new one (a second name for it, or a
  // copy where the file system has none) and lends the new file its mode.
  bool KeepEarlier(CommitItem& item) {
    std::error_code error;
    const fs::file_status status = fs::status(item.Target, error);
    if (!fs::exists(status)) {
      error.clear();
      if (item.Personal)
        fs::permissions(item.Staged, fs::perms::owner_read | fs::perms::owner_write, error);
      return !error || Fail(item.Staged, error.value());
    }
    fs::permissions(item.Staged, status.permissions(), error);
    if (error) return Fail(item.Staged, error.value());
    const std::string oldFolder = Folder(item.Staged) + std::string(kOldFolder);
    fs::create_directories(oldFolder, error);
    if (error) return Fail(oldFolder, error.value());
    item.Old = oldFolder + FileName(item.Target);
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

  std::string recordFolder_;
  std::set<std::string> folders_;
  std::vector<CommitItem> items_;
  std::string failedFile_;
  int failedError_ = 0;
};

// One kind's part of the list of files.
struct ManifestKind {
  std::string State;
  int Items = 0;
  std::vector<std::pair<int, std::string>> Files;  // slot (-1: none), path as written
  std::vector<int> Slots;
  MemorySet Memories = 0;
};

struct Manifest {
  std::string Stamp;
  std::map<std::string, ManifestKind> Kinds;
};

std::optional<Manifest> ReadManifest(const std::string& path) {
  std::string content;
  if (ReadWholeFile(path, content) != 0) return std::nullopt;
  const auto lines = Lines(content);
  if (lines.empty() || lines[0] != kManifestHeader) return std::nullopt;
  Manifest manifest;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const std::string_view word = line.substr(0, space);
    std::string_view rest = line.substr(space + 1);
    if (word == "cas") {
      manifest.Stamp = std::string(rest);
      continue;
    }
    const size_t next = rest.find(' ');
    const std::string kind(rest.substr(0, next));
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    ManifestKind& entry = manifest.Kinds[kind];
    const size_t gap = rest.find(' ');
    const std::string_view first = rest.substr(0, gap);
    const std::string_view after =
        gap == std::string_view::npos ? std::string_view() : rest.substr(gap + 1);
    if (word == "druh") {
      entry.State = std::string(first);
      entry.Items = TextToInt(after).value_or(-1);
    } else if (word == "soubor" && !after.empty()) {
      entry.Files.emplace_back(first == "-" ? -1 : TextToInt(first).value_or(-1),
                               std::string(after));
    } else if (word == "pameti") {
      for (const std::string_view code : SplitText(rest, ' ')) {
        const int memory = MemoryOfCode(code);
        if (memory >= 0) entry.Memories = WithMemory(entry.Memories, memory);
      }
    } else if (word == "sloty") {
      for (const std::string_view number : SplitText(rest, ' ')) {
        if (auto slot = TextToInt(number)) entry.Slots.push_back(*slot);
      }
    }
  }
  return manifest;
}

std::string RenderManifest(const Manifest& manifest) {
  std::string out = std::string(kManifestHeader) + "\r\ncas " + manifest.Stamp + "\r\n";
  for (const auto& [name, kind] : manifest.Kinds) {
    out += "druh " + name + " " + kind.State + " " + IntToText(kind.Items) + "\r\n";
    for (const auto& [slot, path] : kind.Files) {
      out += "soubor " + name + " " + (slot < 0 ? std::string("-") : IntToText(slot)) + " " + path +
             "\r\n";
    }
    if (kind.Memories != 0) {
      out += "pameti " + name;
      for (int m = 0; m < kMemoryCount; ++m) {
        if (MemoryInSet(kind.Memories, m)) out += " " + std::string(MemoryCode(m));
      }
      out += "\r\n";
    }
    if (!kind.Slots.empty()) {
      out += "sloty " + name;
      for (int slot : kind.Slots) out += " " + IntToText(slot);
      out += "\r\n";
    }
  }
  return out;
}

// A path as the list keeps it: relative to the list's folder when inside it.
std::string ListedPath(const BackupPlace& place, const std::string& path) {
  return path.starts_with(place.Folder) ? path.substr(place.Folder.size()) : path;
}
std::string ResolvedPath(const BackupPlace& place, const std::string& listed) {
  return listed.starts_with("/") ? listed : place.Folder + listed;
}

std::string CardFile(const BackupPlace& place, int index) {
  return place.Folder + place.FileBase + "_AD" + IntToText(index) + ".VCF";
}
std::string ExportFile(const BackupPlace& place, const char* suffix) {
  return place.Folder + place.FileBase + suffix;
}

// The files of one kind, staged; false when one could not be written.
class KindWriter {
 public:
  KindWriter(StagedFiles& staged, const BackupPlace& place, ManifestKind& entry, bool personal)
      : staged_(staged), place_(place), entry_(entry), personal_(personal) {}

  bool Put(const std::string& target, std::string_view content, int slot = -1) {
    entry_.Files.emplace_back(slot, ListedPath(place_, target));
    last_ = target;
    return staged_.Put(target, content, personal_);
  }
  // A file that another writer fills at its staged path.
  std::string Staged(const std::string& target) {
    entry_.Files.emplace_back(-1, ListedPath(place_, target));
    last_ = target;
    return staged_.Path(target, personal_);
  }
  const std::string& LastTarget() const { return last_; }

 private:
  StagedFiles& staged_;
  const BackupPlace& place_;
  ManifestKind& entry_;
  bool personal_;
  std::string last_;
};

// The kinds whose files hold what people wrote or whom they called.
bool PersonalKind(BackupKind kind) {
  switch (kind) {
    case BackupKind::Phonebook:
    case BackupKind::Calls:
    case BackupKind::Sms:
    case BackupKind::Calendar:
    case BackupKind::Cards:
      return true;
    default:
      return false;
  }
}

// The local phonebook as command 1108 and the save leave it: the text file
// of the phone's memories and, beside it, a contacts table of the phone's
// cards alone (a table of earlier contacts would bring back cards that the
// phone no longer has).
bool WritePhonebook(KindWriter& writer, const PhoneBackup& data, const BackupPlace& place) {
  const std::string text = writer.Staged(place.PhonebookFile);
  const std::string table = writer.Staged(ChangeExtension(place.PhonebookFile, "DBF"));
  if (text.empty() || table.empty()) return false;
  LocalPhonebook book;
  book.FileName = text;
  book.Contacts = OpenContactList(table, true);
  if (book.Contacts.Error() != 0) return false;
  for (Contact contact : data.Cards) {
    contact.RecordNo = -1;
    book.Contacts.Insert(std::move(contact));
  }
  CopyPhoneListTo(data.Phonebook, book.Entries);
  return SaveLocalPhonebook(book);
}

bool WriteKind(BackupKind kind, KindWriter& writer, const PhoneBackup& data,
               const BackupPlace& place, ManifestKind& entry) {
  const EntryList* phonebook = data.Phonebook.empty() ? nullptr : &data.Phonebook;
  switch (kind) {
    case BackupKind::Phonebook:
      entry.Memories = data.PhonebookMemories;
      return WritePhonebook(writer, data, place);
    case BackupKind::Calls:
      return writer.Put(ExportFile(place, "_volani.csv"), RenderCallsExport(data.Calls, phonebook));
    case BackupKind::Sms:
      return writer.Put(ExportFile(place, "_zpravy.csv"),
                        RenderSmsExport(data.Messages, phonebook)) &&
             writer.Put(ExportFile(place, "_zpravy.pdu"), RenderSmsPdus(data.Messages));
    case BackupKind::Calendar:
      for (const CalendarEntry& e : data.Calendar) entry.Slots.push_back(e.Index);
      std::sort(entry.Slots.begin(), entry.Slots.end());
      return writer.Put(place.Folder + place.FileBase + ".VCS", RenderCalendar(data.Calendar));
    case BackupKind::Cards:
      for (const Contact& contact : data.Cards) {
        if (!writer.Put(CardFile(place, contact.Index), CardBytes(data, contact), contact.Index))
          return false;
      }
      return true;
    case BackupKind::Logos:
      for (const SlotObject& logo : data.Logos) {
        if (!writer.Put(DownloadFileName(place.LogoFolder, place.FileBase, logo.Slot, ".BMP"),
                        logo.Bytes, logo.Slot)) {
          return false;
        }
      }
      return true;
    case BackupKind::Melodies:
      // Named by the number the melody window shows: the slot + 1.
      for (const SlotObject& melody : data.Melodies) {
        if (!writer.Put(
                DownloadFileName(place.MelodyFolder, place.FileBase, melody.Slot + 1, ".MID"),
                melody.Bytes, melody.Slot)) {
          return false;
        }
      }
      return true;
    case BackupKind::Operators:
      return writer.Put(ExportFile(place, "_operatori.csv"), RenderOperatorsExport(data.Operators));
    case BackupKind::Info:
      return writer.Put(ExportFile(place, "_info.txt"), RenderInfo(data.Info));
  }
  return false;
}

// Whether the last line of a text is `line` (in any case): a card file cut
// short still reads as a card, with fewer fields.
bool EndsWithLine(std::string_view content, std::string_view line) {
  const std::vector<std::string_view> lines = Lines(content);
  return !lines.empty() && UpperCaseAscii(lines.back()) == line;
}

uint32_t BigEndian(std::string_view bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A Standard MIDI File whole to its end: the header, as many tracks as it
// announces, each closed by its end-of-track event, nothing after them.
bool WholeMidiFile(std::string_view bytes) {
  if (bytes.size() < 14 || bytes.substr(0, 4) != "MThd" || BigEndian(bytes, 4, 4) != 6)
    return false;
  const uint32_t tracks = BigEndian(bytes, 10, 2);
  size_t at = 14;
  uint32_t seen = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) return false;
    const size_t length = BigEndian(bytes, at + 4, 4);
    const size_t end = at + 8 + length;
    if (length > bytes.size() - at - 8) return false;
    if (bytes.substr(at, 4) == "MTrk") {
      if (length < 3 || bytes.substr(end - 3, 3) != std::string_view("\xff\x2f\x00", 3))
        return false;
      ++seen;
    }
    at = end;
  }
  return tracks > 0 && seen == tracks && !CleanMelodyCopy(bytes).empty();
}

// False when a file is missing or damaged; `failed` names the file read last.
bool LoadKind(BackupKind kind, const ManifestKind& entry, const BackupPlace& place,
              PhoneBackup& data, std::string& failed) {
  std::vector<std::pair<int, std::string>> files;
  for (const auto& [slot, listed] : entry.Files)
    files.emplace_back(slot, ResolvedPath(place, listed));
  auto read = [&failed](const std::string& path, std::string& content) {
    failed = path;
    return ReadWholeFile(path, content) == 0;
  };
  std::string content;
  switch (kind) {
    case BackupKind::Phonebook: {
      if (files.empty()) return false;
      failed = files[0].second;
      LocalPhonebook book = LoadLocalPhonebook(files[0].second);
      if (book.LoadFailed) return false;
      if (book.Contacts.Error() != 0) {
        failed = ChangeExtension(files[0].second, "DBF");
        return false;
      }
      data.Phonebook = std::move(book.Entries);
      data.Cards = std::move(book.Contacts);
      data.PhonebookMemories = entry.Memories;
      return true;
    }
    case BackupKind::Sms:
      for (const auto& [slot, path] : files) {
        if (path.ends_with(".pdu"))
          return read(path, content) && ParseSmsPdus(content, data.Messages);
      }
      return false;
    case BackupKind::Calendar:
      if (files.empty() || !read(files[0].second, content)) return false;
      ParseCalendar(content, entry.Slots, data.Calendar);
      return true;
    case BackupKind::Cards:
      data.Cards.Clear();
      data.CardObjects.clear();
      for (const auto& [slot, path] : files) {
        if (!read(path, content) || !EndsWithLine(content, "END:VCARD") ||
            !ContactFromVCard(data.Cards, slot, ReadVCard(content)))
          return false;
        data.CardObjects.push_back({slot, content});
      }
      return true;
    case BackupKind::Logos:
    case BackupKind::Melodies: {
      const bool logos = kind == BackupKind::Logos;
      auto& objects = logos ? data.Logos : data.Melodies;
      for (const auto& [slot, path] : files) {
        if (!read(path, content)) return false;
        // Only a whole bitmap or a Standard MIDI File goes to a slot.
        const auto bytes =
            std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size());
        if (logos ? !ReadDibData(bytes, false).Valid : !WholeMidiFile(content)) return false;
        objects.push_back({slot, content});
      }
      return true;
    }
    case BackupKind::Operators:
      return !files.empty() && read(files[0].second, content) &&
             ParseOperatorsExport(content, data.Operators);
    case BackupKind::Calls:
    case BackupKind::Info:
      return true;  // never written back
  }
  return false;
}

// What a kind's files yield, counted as the backup counted it when it wrote
// them.
int LoadedItems(BackupKind kind, const PhoneBackup& data) {
  switch (kind) {
    case BackupKind::Phonebook:
      return static_cast<int>(
          std::count_if(data.Phonebook.begin(), data.Phonebook.end(),
                        [](const PhonebookEntry& e) { return e.Memory != kMemoryAD; }) +
          data.Cards.size());
    case BackupKind::Sms:
      return static_cast<int>(data.Messages.Size());
    case BackupKind::Calendar:
      return static_cast<int>(data.Calendar.size());
    case BackupKind::Cards:
      return static_cast<int>(data.Cards.size());
    case BackupKind::Logos:
      return static_cast<int>(data.Logos.size());
    case BackupKind::Melodies:
      return static_cast<int>(data.Melodies.size());
    case BackupKind::Operators:
      return static_cast<int>(data.Operators.size());
    case BackupKind::Calls:
    case BackupKind::Info:
      break;
  }
  return -1;
}

}  // namespace

std::string CardBytes(const PhoneBackup& data, const Contact& card) {
  for (const SlotObject& object : data.CardObjects) {
    if (object.Slot == card.Index) return object.Bytes;
  }
  std::string text;
  WriteVCard(card, text);
  return text;
}

std::string RenderCallsExport(const EntryList& calls, const EntryList* phonebook) {
  EntryList named(calls.Order());
  for (PhonebookEntry entry : calls) {
    if (entry.Name.empty()) entry.Name = NameForNumber(entry.Number, phonebook, nullptr);
    named.Insert(std::move(entry));
  }
  return RenderLocalPhonebook(named);
}

std::string RenderSmsExport(const SmsList& parts, const EntryList* phonebook) {
  SmsList joined = parts;
  JoinConcatenated(joined);
  std::string out;
  for (const ReceivedMessage& m : joined) {
    ReceivedMessage whole = m;
    if (whole.JoinedText.empty()) whole.JoinedText = whole.Body;
    out += MessageExportLine(whole, NameForNumber(m.Address, phonebook, nullptr));
  }
  return out;
}

std::string RenderSmsPdus(const SmsList& parts) {
  std::string out;
  for (const ReceivedMessage& m : parts) {
    out += "\"" + std::string(SmsMemoryCode(m.Memory)) + "\"," + IntToText(m.Index) + "," +
           IntToText(m.Status) + ",\"" + m.Pdu + "\"\r\n";
  }
  return out;
}

bool ParseSmsPdus(std::string_view content, SmsList& parts) {
  for (const std::string_view line : Lines(content)) {
    int field = 1;
    const int memory = SmsMemoryOfCode(NextField(line, field, FieldMode::Semicolons));
    const auto index = TextToInt(NextField(line, field, FieldMode::Semicolons));
    const auto status = TextToInt(NextField(line, field, FieldMode::Semicolons));
    const Text pdu = NextField(line, field, FieldMode::Semicolons);
    if (memory < 0 || !index || !status || *status < 0 || *status > 3 || pdu.size() < 4 ||
        !IsPduHex(pdu)) {
      return false;
    }
    const int centre = HexTextToByte(std::string_view(pdu).substr(0, 2));
    const int tpdu = static_cast<int>(pdu.size() / 2) - 1 - centre;
    ReceivedMessage message = NewReceived(*status, *index, memory, pdu, 2 * std::max(tpdu, 0));
    message.Pdu = pdu;
    parts.Insert(std::move(message));
  }
  return true;
}

std::string RenderOperatorsExport(const NetworkList& operators) {
  std::string out;
  for (const NetworkEntry& entry : operators) {
    out += IntToText(entry.Status) + ",\"" + entry.Name + "\",\"" + CountryName(entry.Code) +
           "\"," + IntToText(entry.Code) + "\r\n";
  }
  return out;
}

bool ParseOperatorsExport(std::string_view content, NetworkList& operators) {
  for (const std::string_view line : Lines(content)) {
    const size_t comma = line.find(',');
    const size_t last = line.rfind(',');
    if (comma == std::string_view::npos) return false;
    const auto position = TextToInt(line.substr(0, comma));
    const auto code = TextToInt(line.substr(last + 1));
    if (!position || !code || *position < 1 || *position > kMaxPreferredPositions || *code <= 0) {
      return false;
    }
    int field = static_cast<int>(comma) + 2;  // fields count from 1
    NetworkEntry entry;
    entry.Status = static_cast<int16_t>(*position);
    entry.Code = *code;
    entry.Name = NextField(line, field, FieldMode::Semicolons);
    if (entry.Name.size() > kMaxNetworkName) entry.Name.resize(kMaxNetworkName);
    operators.Insert(std::move(entry));
  }
  return true;
}

std::string RenderInfo(const DeviceInfo& info) {
  std::string out;
  for (const InfoRow& row : DeviceInfoRows(info)) out += row.Label + ": " + row.Value + "\r\n";
  return out;
}

std::string RenderCalendar(const CalendarList& calendar) {
  CalendarList copy = calendar;  // the writer adjusts weekly entries in its list
  std::vector<int> indexes;
  for (const CalendarEntry& entry : calendar) indexes.push_back(entry.Index);
  std::sort(indexes.begin(), indexes.end());
  std::string out;
  for (int index : indexes) WriteVCalendar(index, out, copy);
  return out;
}

void ParseCalendar(std::string_view content, const std::vector<int>& indexes,
                   CalendarList& calendar) {
  size_t object = 0;
  size_t start = std::string_view::npos;
  for (const std::string_view line : Lines(content)) {
    const size_t at = static_cast<size_t>(line.data() - content.data());
    const Text head = UpperCaseAscii(line.substr(0, 20));
    if (head.starts_with("BEGIN:VCALENDAR")) start = at;
    if (head.starts_with("END:VCALENDAR") && start != std::string_view::npos) {
      const std::string_view block = content.substr(start, at + line.size() - start);
      const int index =
          object < indexes.size() ? indexes[object] : FirstFreeCalendarIndex(calendar);
      CalendarEntryFromVCal(calendar, index, ReadVCalendar(block, calendar));
      ++object;
      start = std::string_view::npos;
    }
  }
}

bool WriteBackup(const PhoneBackup& data, BackupReport& report, const BackupPlace& place,
                 const DateTimeSource& now) {
  std::error_code error;
  fs::create_directories(place.Folder, error);
  Manifest manifest = ReadManifest(ManifestPath(place)).value_or(Manifest());
  manifest.Stamp = StampFormat(now.Now());
  StagedFiles staged(place.Folder);
  auto failed = [&] {
    report.FailedFile = staged.FailedFile();
    report.FailedError = staged.FailedError();
    return false;
  };
  for (int k = 0; k < kBackupKindCount; ++k) {
    const BackupKind kind = KindAt(k);
    KindReport& kindReport = report.Kinds[static_cast<size_t>(k)];
    if (!Written(kindReport.State)) continue;
    ManifestKind& entry = manifest.Kinds[std::string(BackupKindName(kind))];
    entry = ManifestKind();
    entry.State = std::string(StateWord(kindReport.State));
    entry.Items = kindReport.Items;
    KindWriter writer(staged, place, entry, PersonalKind(kind));
    if (kindReport.State != KindState::NotOffered && !WriteKind(kind, writer, data, place, entry)) {
      staged.NoteFailure(writer.LastTarget(), errno);
      return failed();
    }
    for (const auto& [slot, listed] : entry.Files) {
      kindReport.Files.push_back(ResolvedPath(place, listed));
      report.Files.push_back(ResolvedPath(place, listed));
    }
  }
  if (!staged.Put(ManifestPath(place), RenderManifest(manifest), false)) return failed();
  report.Files.push_back(ManifestPath(place));
  return staged.Commit() || failed();
}

void CompareWithEarlierBackup(const BackupPlace& place, const PhoneBackup& data,
                              BackupReport& report) {
  const std::optional<Manifest> earlier = ReadManifest(ManifestPath(place));
  if (!earlier) return;
  for (int k = 0; k < kBackupKindCount; ++k) {
    const BackupKind kind = KindAt(k);
    KindReport& now = report.Kinds[static_cast<size_t>(k)];
    auto found = earlier->Kinds.find(std::string(BackupKindName(kind)));
    if (found == earlier->Kinds.end() || found->second.State != StateWord(KindState::Complete))
      continue;
    const bool lost = (now.State == KindState::NotOffered && found->second.Items > 0) ||
                      (kind == BackupKind::Phonebook && now.State == KindState::Complete &&
                       MemoryInSet(found->second.Memories, kMemoryAD) &&
                       !MemoryInSet(data.PhonebookMemories, kMemoryAD));
    if (!lost) continue;
    now.State = KindState::CutShort;
    now.Outcome = ReadOutcome::Refused;
    report.Refused = true;
  }
}

std::shared_ptr<FileLock> HoldBackupFolder(const BackupPlace& place) {
  auto lock = std::make_shared<FileLock>();
  const int held = lock->Acquire(place.Folder + ".kavlor-zaloha.lock");
  if (held == EWOULDBLOCK) return nullptr;
  // A folder that is missing or cannot be written holds no commit to finish.
  if (held != 0) return lock;
  // The records first: finishing a commit may need the staged files of the
  // other folders, which go after.
  for (const std::string& stale : StaleStaging(place.Folder)) {
    FinishRecordedCommit(stale + std::string(kRecordName));
  }
  const std::set<std::string> folders = {place.Folder, Folder(ReplacedFile(place.PhonebookFile)),
                                         place.LogoFolder, place.MelodyFolder};
  for (const std::string& folder : folders) {
    for (const std::string& stale : StaleStaging(folder)) {
      std::error_code error;
      fs::remove_all(stale, error);
    }
  }
  return lock;
}

std::optional<PhoneBackup> LoadBackup(const BackupPlace& place, KindSet kinds, std::string& error) {
  const std::optional<Manifest> manifest = ReadManifest(ManifestPath(place));
  if (!manifest) {
    error = ManifestPath(place);
    return std::nullopt;
  }
  PhoneBackup data;
  for (int k = 0; k < kBackupKindCount; ++k) {
    const BackupKind kind = KindAt(k);
    if (!HasKind(kinds, kind)) continue;
    auto found = manifest->Kinds.find(std::string(BackupKindName(kind)));
    if (found == manifest->Kinds.end() || found->second.State != StateWord(KindState::Complete)) {
      continue;
    }
    std::string failed = ManifestPath(place);
    // A truncated, emptied or foreign file yields another count than the
    // backup wrote: restoring it would delete what it lost.
    if (!LoadKind(kind, found->second, place, data, failed)) {
      error = failed;
      return std::nullopt;
    }
    const int items = LoadedItems(kind, data);
    if (items >= 0 && items != found->second.Items) {
      // A file per item: a missing line of the list is the list's fault.
      const bool perItem =
          kind == BackupKind::Cards || kind == BackupKind::Logos || kind == BackupKind::Melodies;
      error = perItem && found->second.Files.size() != static_cast<size_t>(found->second.Items)
                  ? ManifestPath(place)
                  : failed;
      return std::nullopt;
    }
    data.Kinds |= KindBit(kind);
  }
  return data;
}

}  // namespace kavlor
