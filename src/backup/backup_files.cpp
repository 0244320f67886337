// The files of a backup: what each kind writes, the list of the backup's
// files, staging and loading.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "backup/backup.h"
#include "encoding/answer_parser.h"
#include "encoding/conversion.h"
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

// New files beside their targets, in a staging folder of each target's
// folder (so that the rename into place never crosses file systems).
class StagedFiles {
 public:
  ~StagedFiles() { Abandon(); }

  // The path to write the new `target` to; empty when no staging folder
  // could be made.
  std::string Path(const std::string& target) {
    const std::string folder = Folder(target);
    const std::string staging = folder + ".kavlor-staging-" + std::to_string(::getpid()) + "/";
    std::error_code error;
    fs::create_directories(staging, error);
    if (error) return {};
    folders_.insert(staging);
    files_.emplace_back(staging + FileName(target), target);
    return files_.back().first;
  }

  bool Put(const std::string& target, std::string_view content) {
    const std::string staged = Path(target);
    return !staged.empty() && WriteFileAtomically(staged, content);
  }

  // Renames every staged file over its target.
  bool Commit() {
    bool ok = true;
    for (const auto& [staged, target] : files_) {
      std::error_code error;
      fs::rename(staged, target, error);
      if (error) ok = false;
    }
    Abandon();
    return ok;
  }

  void Abandon() {
    for (const std::string& folder : folders_) {
      std::error_code error;
      fs::remove_all(folder, error);
    }
    folders_.clear();
    files_.clear();
  }

 private:
  std::set<std::string> folders_;
  std::vector<std::pair<std::string, std::string>> files_;  // staged, target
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

// The words of a text separated by single spaces.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const size_t end = text.find(' ');
    words.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return words;
}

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
      entry.Items = TextToInt(after).value_or(0);
    } else if (word == "soubor" && !after.empty()) {
      entry.Files.emplace_back(first == "-" ? -1 : TextToInt(first).value_or(-1),
                               std::string(after));
    } else if (word == "pameti") {
      for (const std::string_view code : Words(rest)) {
        const int memory = MemoryOfCode(code);
        if (memory >= 0) entry.Memories = WithMemory(entry.Memories, memory);
      }
    } else if (word == "sloty") {
      for (const std::string_view number : Words(rest)) {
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
  KindWriter(StagedFiles& staged, const BackupPlace& place, ManifestKind& entry)
      : staged_(staged), place_(place), entry_(entry) {}

  bool Put(const std::string& target, std::string_view content, int slot = -1) {
    entry_.Files.emplace_back(slot, ListedPath(place_, target));
    return staged_.Put(target, content);
  }
  // A file that another writer fills at its staged path.
  std::string Staged(const std::string& target) {
    entry_.Files.emplace_back(-1, ListedPath(place_, target));
    return staged_.Path(target);
  }

 private:
  StagedFiles& staged_;
  const BackupPlace& place_;
  ManifestKind& entry_;
};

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
        std::string card;
        WriteVCard(contact, card);
        if (!writer.Put(CardFile(place, contact.Index), card, contact.Index)) return false;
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
      if (book.LoadFailed || book.Contacts.Error() != 0) return false;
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
      for (const auto& [slot, path] : files) {
        if (!read(path, content) || !ContactFromVCard(data.Cards, slot, ReadVCard(content)))
          return false;
      }
      return true;
    case BackupKind::Logos:
    case BackupKind::Melodies: {
      auto& objects = kind == BackupKind::Logos ? data.Logos : data.Melodies;
      for (const auto& [slot, path] : files) {
        if (!read(path, content)) return false;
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

}  // namespace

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
  StagedFiles staged;
  for (int k = 0; k < kBackupKindCount; ++k) {
    const BackupKind kind = KindAt(k);
    KindReport& kindReport = report.Kinds[static_cast<size_t>(k)];
    if (!Written(kindReport.State)) continue;
    ManifestKind& entry = manifest.Kinds[std::string(BackupKindName(kind))];
    entry = ManifestKind();
    entry.State = std::string(StateWord(kindReport.State));
    entry.Items = kindReport.Items;
    KindWriter writer(staged, place, entry);
    if (kindReport.State != KindState::NotOffered && !WriteKind(kind, writer, data, place, entry)) {
      return false;
    }
    for (const auto& [slot, listed] : entry.Files) {
      kindReport.Files.push_back(ResolvedPath(place, listed));
      report.Files.push_back(ResolvedPath(place, listed));
    }
  }
  if (!staged.Put(ManifestPath(place), RenderManifest(manifest))) return false;
  report.Files.push_back(ManifestPath(place));
  return staged.Commit();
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
    if (!LoadKind(kind, found->second, place, data, failed)) {
      error = failed;
      return std::nullopt;
    }
    data.Kinds |= KindBit(kind);
  }
  return data;
}

}  // namespace kavlor
