#include "storage/local_phonebook.h"

#include <cerrno>

#include "encoding/answer_parser.h"
#include "storage/atomic_file.h"
#include "storage/error_sink.h"
#include "storage/settings.h"
#include "storage/settings_file.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

constexpr int kCannotCreateText = 33;

Text Cut(Text text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// A quote inside a quoted field is written doubled; earlier files never
// doubled one, and a doubled quote could not occur in them unbroken.
Text Unquote(Text field) {
  for (size_t at = field.find("\"\""); at != Text::npos; at = field.find("\"\"", at + 1)) {
    field.erase(at, 1);
  }
  return field;
}

Text Quoted(std::string_view text) {
  Text out = "\"";
  for (const char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

void LoadContactEntries(LocalPhonebook& book, const DateTimeSource* today) {
  book.Contacts = OpenContactList(ChangeExtension(book.FileName, "DBF"), false, today);
  if (book.Contacts.Error() == 0) LoadContacts(book.Contacts);
  const size_t before = book.Entries.size();
  ContactsToEntries(book.Contacts, book.Entries);
  book.Counts[kMemoryAD] += static_cast<int>(book.Entries.size() - before);
}

}  // namespace

void ParseLocalPhonebook(std::string_view content, EntryList& entries,
                         std::array<int, kMemoryCount>& counts) {
  counts.fill(0);
  constexpr FieldMode kMode = FieldMode::Semicolons;
  size_t position = 0;
  while (position < content.size()) {
    // Whole lines: a long name and number together must not be cut.
    const std::string_view line = NextTextLine(content, position);
    if (line.empty()) continue;
    int field = 1;
    const Text code = UpperCaseAscii(Cut(NextField(line, field, kMode), 4));
    const int32_t index = NextNumber(line, field, kMode);
    const Text name = Cut(Unquote(NextField(line, field, kMode)), kMaxEntryText);
    Text number = Unquote(NextField(line, field, kMode));
    if (!number.empty() && number[0] == '\'') number.erase(0, 1);
    number = Cut(number, kMaxEntryText);
    const Text flags = Cut(NextField(line, field, kMode), 4);
    const int32_t type = NextNumber(line, field, kMode);
    const int memory = MemoryOfCode(code);
    PhonebookEntry entry;
    entry.Memory = static_cast<uint8_t>(memory < 0 ? kMemoryFD : memory);
    // An entry without a name is kept: it has a number.
    if (index < 0 || index > INT16_MAX || number.empty() || entry.Memory == kMemoryAD) continue;
    entry.Index = static_cast<int16_t>(index);
    entry.Name = name;
    entry.Number = number;
    entry.Vip = flags.find('!') != Text::npos;
    entry.NumberType = static_cast<int16_t>(type);
    if (entries.Insert(entry) >= 0) ++counts[entry.Memory];
  }
}

bool ReadLocalPhonebookFile(LocalPhonebook& book, const std::string& fileName) {
  std::string content;
  if (ReadWholeFile(fileName, content) != 0) return false;
  ParseLocalPhonebook(content, book.Entries, book.Counts);
  return true;
}

LocalPhonebook LoadLocalPhonebook(const std::string& fileName, const DateTimeSource* today) {
  LocalPhonebook book;
  book.FileName = fileName;
  std::string content;
  const int error = ReadWholeFile(fileName, content);
  if (error == 0) {
    ParseLocalPhonebook(content, book.Entries, book.Counts);
  } else if (error != ENOENT) {
    book.LoadFailed = true;
  }
  LoadContactEntries(book, today);
  return book;
}

std::string RenderLocalPhonebook(const EntryList& entries) {
  std::string out;
  for (const PhonebookEntry& entry : entries) {
    if (entry.Memory == kMemoryAD) continue;  // contacts live in their table
    out += Quoted(MemoryCode(entry.Memory)) + "," + IntToText(entry.Index) + "," +
           Quoted(entry.Name) + "," + Quoted("'" + entry.Number) + "," +
           Quoted(entry.Vip ? "!" : " ") + "," + IntToText(entry.NumberType) + "\r\n";
  }
  return out;
}

bool SaveLocalPhonebook(LocalPhonebook& book, ErrorSink* ui, const DateTimeSource* today) {
  // A file that could not be read must not be replaced by what little we hold.
  bool saved =
      !book.LoadFailed && WriteFileAtomically(book.FileName, RenderLocalPhonebook(book.Entries));
  if (!saved && ui != nullptr) ui->ShowError(MessageText(kCannotCreateText));
  if (book.Contacts.Path().empty()) {
    book.Contacts = OpenContactList(ChangeExtension(book.FileName, "DBF"), false, today);
    if (book.Contacts.Error() == 0) LoadContacts(book.Contacts);
  }
  if (!book.Contacts.empty() && book.Contacts.Error() == 0) {
    saved = SaveContacts(book.Contacts, today) && saved;
  }
  return saved;
}

void ContactsToEntries(const ContactList& contacts, EntryList& entries) {
  for (const Contact& contact : contacts) {
    PhonebookEntry entry;
    entry.Memory = kMemoryAD;
    entry.Index = contact.Index;
    entry.Vip = contact.Category == "VIP";
    entry.Number = !contact.TelCell.empty()   ? contact.TelCell
                   : !contact.TelHome.empty() ? contact.TelHome
                                              : contact.TelWork;
    entry.Name = contact.DisplayName;
    if (entry.Name.empty()) {
      entry.Name = contact.Name;
      for (char& c : entry.Name) {
        if (c == ';') c = ' ';
      }
    }
    entries.Insert(entry);
  }
}

}  // namespace kavlor
