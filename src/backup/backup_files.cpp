// The files of each kind: what a backup writes for it and how a restore
// reads it back.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <span>
#include <system_error>

#include "backup/backup.h"
#include "backup/backup_list.h"
#include "backup/staged_files.h"
#include "encoding/answer_parser.h"
#include "encoding/code_page_1250.h"
#include "encoding/conversion.h"
#include "encoding/phone_text.h"
#include "media/dib_picture.h"
#include "media/media_files.h"
#include "services/objects.h"
#include "services/phonebook.h"
#include "storage/atomic_file.h"
#include "storage/digest.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "storage/vcalendar.h"
#include "storage/vcard.h"
#include "texts/national_tables.h"

namespace kavlor {
namespace {

namespace fs = std::filesystem;

bool Written(KindState state) {
  return state == KindState::Complete || state == KindState::CutShort ||
         state == KindState::NotOffered;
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

  // Every file so written is proved by the digest of its bytes.
  bool Put(const std::string& target, std::string_view content, int slot = -1) {
    entry_.Files.emplace_back(slot, ListedPath(place_, target));
    entry_.Digests[entry_.Files.back().second] = {false, static_cast<int64_t>(content.size()),
                                                  Sha256Hex(content)};
    last_ = target;
    return staged_.Put(target, content);
  }
  // A file that another writer fills at its staged path.
  std::string Staged(const std::string& target) {
    entry_.Files.emplace_back(-1, ListedPath(place_, target));
    last_ = target;
    return staged_.Path(target);
  }
  // The proof of a file written at its staged path.
  void Prove(const std::string& target, FileDigest digest) {
    entry_.Digests[ListedPath(place_, target)] = std::move(digest);
  }
  const std::string& LastTarget() const { return last_; }

 private:
  StagedFiles& staged_;
  const BackupPlace& place_;
  ManifestKind& entry_;
  std::string last_;
};

FileDigest RowsDigest(std::vector<std::string> rows) {
  std::sort(rows.begin(), rows.end());
  std::string joined;
  for (const std::string& row : rows) joined += row + "\n";
  return {true, static_cast<int64_t>(rows.size()), Sha256Hex(joined)};
}

// The rows of the local phonebook's text file, in an order of their own: the
// desktop program keeps the list sorted its way and saves it whole.
FileDigest TextRowsDigest(const EntryList& entries) {
  const std::string text = RenderLocalPhonebook(entries);
  std::vector<std::string> rows;
  for (const std::string_view line : SplitLines(text)) rows.emplace_back(line);
  return RowsDigest(std::move(rows));
}

// The contacts table's records by their columns: the header, which holds the
// date of the last change, and the record numbers do not count.
FileDigest TableRowsDigest(const ContactList& contacts) {
  std::vector<std::string> rows;
  for (const Contact& contact : contacts) {
    std::string row;
    for (int column = 1; column <= kContactColumnCount; ++column)
      row += ContactColumnText(contact, column) + '\x1f';
    rows.push_back(std::move(row));
  }
  return RowsDigest(std::move(rows));
}

// The names the code page cannot hold, in a file of their own beside the
// phonebook's: UTF-8, a line an entry, keyed by memory, position and number:
//   SM,5,"+420601234567","Иван Петров"
// (quotes in a text doubled).
constexpr std::string_view kUnicodeNamesSuffix = "_unicode.txt";

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string RenderUnicodeNames(const EntryList& entries) {
  std::string out;
  for (const PhonebookEntry& e : entries) {
    if (e.PhoneName.empty() || TextForPhone(e.Name, e.PhoneName) != e.PhoneName) continue;
    out += std::string(MemoryCode(e.Memory)) + "," + IntToText(e.Index) + "," +
           Quote(Cp1250ToUtf8(e.Number)) + "," + Quote(PhoneTextToUtf8(e.PhoneName)) + "\r\n";
  }
  return out;
}

// A quoted text at `at`, quotes undoubled; nullopt when it is not closed.
std::optional<std::string> Unquote(std::string_view line, size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string text;
  for (++at; at < line.size(); ++at) {
    if (line[at] != '"') {
      text += line[at];
    } else if (at + 1 < line.size() && line[at + 1] == '"') {
      text += '"';
      ++at;
    } else {
      ++at;
      return text;
    }
  }
  return std::nullopt;
}

// Puts each line's name beside the entry of its memory, position and number
// whose code-page name it gives; false for a line that does not read.
bool ApplyUnicodeNames(std::string_view content, EntryList& entries) {
  for (std::string_view line : SplitText(content, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::vector<std::string_view> head = SplitText(line, ',');
    if (head.size() < 4) return false;
    const int memory = MemoryOfCode(head[0]);
    const std::optional<int32_t> index = TextToInt(head[1]);
    size_t at = head[0].size() + head[1].size() + 2;
    const std::optional<std::string> number = Unquote(line, at);
    if (!number || at >= line.size() || line[at] != ',') return false;
    ++at;
    const std::optional<std::string> name = Unquote(line, at);
    if (memory < 0 || !index || !name || at != line.size() || !IsUtf8(*name)) return false;
    const int position = entries.FindEntry(memory, *index);
    if (position < 0) continue;
    PhonebookEntry& entry = entries.At(static_cast<size_t>(position));
    const PhoneText text = Utf8ToPhoneText(*name);
    if (entry.Number == Utf8ToCp1250(*number) && entry.Name == PhoneTextToCp1250(text))
      entry.PhoneName = PhoneTextBeside(text);
  }
  return true;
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
  if (!SaveLocalPhonebook(book)) return false;
  // The proof is of the rows as a restore will read them.
  const LocalPhonebook written = LoadLocalPhonebook(text);
  if (written.LoadFailed || written.Contacts.Error() != 0) return false;
  writer.Prove(place.PhonebookFile, TextRowsDigest(written.Entries));
  writer.Prove(ChangeExtension(place.PhonebookFile, "DBF"), TableRowsDigest(written.Contacts));
  const std::string names = RenderUnicodeNames(data.Phonebook);
  return names.empty() ||
         writer.Put(place.Folder + place.FileBase + std::string(kUnicodeNamesSuffix), names);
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
  const std::vector<std::string_view> lines = SplitLines(content);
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
              PhoneBackup& data, std::string& failed, BackupProof& proof) {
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
      proof.Problem = book.Refused;
      if (book.LoadFailed) return false;
      if (book.Contacts.Error() != 0) {
        failed = ChangeExtension(files[0].second, "DBF");
        return false;
      }
      const FileDigest rows[] = {TextRowsDigest(book.Entries), TableRowsDigest(book.Contacts)};
      for (size_t i = 0; i < std::min<size_t>(2, files.size()); ++i) {
        const auto recorded = entry.Digests.find(entry.Files[i].second);
        if (recorded == entry.Digests.end() || !recorded->second.Rows) continue;
        failed = files[i].second;
        if (recorded->second == rows[i]) {
          proof.Proved.push_back(failed);
        } else if (proof.AcceptChanged) {
          proof.Accepted.push_back(failed);
        } else {
          proof.Changed = failed;
          proof.ChangedRows = true;
          return false;
        }
      }
      data.Phonebook = std::move(book.Entries);
      data.Cards = std::move(book.Contacts);
      data.PhonebookMemories = entry.Memories;
      for (const auto& [slot, path] : files) {
        if (!path.ends_with(kUnicodeNamesSuffix)) continue;
        if (!read(path, content) || !ApplyUnicodeNames(content, data.Phonebook)) return false;
      }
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
        if (logos) proof.Problem = WholeBitmapProblem(bytes);
        if (logos ? !proof.Problem.empty() : !WholeMidiFile(content)) return false;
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

// Checks the files of a kind that the list proves by their bytes (the
// local phonebook's are proved by their rows when read). A kind the list
// proves has every file proved: one without a digest is as changed. False
// when a file differs or cannot be read (`failed` names it).
bool ProveBytes(const ManifestKind& entry, const BackupPlace& place, BackupProof& proof,
                std::string& failed) {
  for (const auto& [slot, listed] : entry.Files) {
    const std::string path = ResolvedPath(place, listed);
    const auto digest = entry.Digests.find(listed);
    if (digest == entry.Digests.end()) {
      if (entry.Digests.empty()) {
        proof.Unproved.push_back(path);
        continue;
      }
      proof.Changed = failed = path;
      return false;
    }
    if (digest->second.Rows) continue;
    std::string content;
    failed = path;
    if (ReadWholeFile(path, content) != 0) return false;
    if (static_cast<int64_t>(content.size()) != digest->second.Size ||
        Sha256Hex(content) != digest->second.Sha256) {
      proof.Changed = path;
      return false;
    }
    proof.Proved.push_back(path);
  }
  return true;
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
  return RenderLocalPhonebook(named, NameForm::ForSpreadsheets);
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
  for (const std::string_view line : SplitLines(content)) {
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
    out += IntToText(entry.Status) + ",\"" + SpreadsheetText(entry.Name) + "\",\"" +
           CountryName(entry.Code) + "\"," + IntToText(entry.Code) + "\r\n";
  }
  return out;
}

bool ParseOperatorsExport(std::string_view content, NetworkList& operators) {
  for (const std::string_view line : SplitLines(content)) {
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
    entry.Name = FromSpreadsheetText(NextField(line, field, FieldMode::Semicolons));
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
  for (const std::string_view line : SplitLines(content)) {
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
  // The list of another phone's backup is replaced, not merged.
  if (data.Phone.OtherThan(manifest.Phone)) manifest = Manifest();
  manifest.Stamp = StampFormat(now.Now());
  // A read without the IMEI keeps the one the list knows.
  if (!data.Phone.Empty() && (manifest.Phone.Empty() || !data.Phone.Imei.empty()))
    manifest.Phone = data.Phone;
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
    KindWriter writer(staged, place, entry);
    if (kindReport.State != KindState::NotOffered && !WriteKind(kind, writer, data, place, entry)) {
      staged.NoteFailure(writer.LastTarget(), errno);
      return failed();
    }
    for (const auto& [slot, listed] : entry.Files) {
      kindReport.Files.push_back(ResolvedPath(place, listed));
      report.Files.push_back(ResolvedPath(place, listed));
    }
  }
  if (!staged.Put(ManifestPath(place), RenderManifest(manifest))) return failed();
  report.Files.push_back(ManifestPath(place));
  return staged.Commit() || failed();
}

std::optional<PhoneBackup> LoadBackup(const BackupPlace& place, KindSet kinds, std::string& error,
                                      BackupProof* proofOut) {
  BackupProof own;
  BackupProof& proof = proofOut ? *proofOut : own;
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
    const size_t accepted = proof.Accepted.size();
    if (!ProveBytes(found->second, place, proof, failed) ||
        !LoadKind(kind, found->second, place, data, failed, proof)) {
      error = failed;
      return std::nullopt;
    }
    // Rows taken as they are now have a count of their own.
    const int items = proof.Accepted.size() > accepted ? -1 : LoadedItems(kind, data);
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
