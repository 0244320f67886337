#include "storage/local_phonebook.h"

#include <algorithm>
#include <cerrno>

#include "encoding/answer_parser.h"
#include "encoding/code_page_1250.h"
#include "encoding/phone_text.h"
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
  Text out;
  AppendQuotedField(out, text);
  return out;
}

int QuotesIn(std::string_view line) {
  return static_cast<int>(std::count(line.begin(), line.end(), '"'));
}

// A quoted field longer than this cannot be a name or a number, in either
// code page 1250 or UTF-8.
constexpr size_t kLongestQuotedRun = 4 * kMaxEntryText + 16;

// The next row of the file from `position`, and the line after it. A line
// break inside quotes belongs to the field when the quotes close at the end
// of a later line soon after; a quote that never closes (a lone quote in a
// name, which earlier files did not double) ends its row at the line's end.
std::string_view NextRowText(std::string_view content, size_t& position, int& line) {
  const size_t start = position;
  const std::string_view first = NextTextLine(content, position);
  ++line;
  if (QuotesIn(first) % 2 == 0) return first;
  size_t ahead = position;
  int quotes = QuotesIn(first);
  int lines = 0;
  while (ahead < content.size() && ahead - start <= kLongestQuotedRun) {
    const std::string_view next = NextTextLine(content, ahead);
    ++lines;
    quotes += QuotesIn(next);
    if (quotes % 2 == 0) {
      const size_t end = static_cast<size_t>(next.data() - content.data()) + next.size();
      if (end - start > kLongestQuotedRun) break;
      position = ahead;
      line += lines;
      return content.substr(start, end - start);
    }
  }
  return first;
}

// Reads the next row into `row`; false for a blank line. `utf8`: the texts
// are converted from UTF-8; `outside`: a file of another program or an
// export, whose names may be guarded for spreadsheets.
bool NextRow(std::string_view content, size_t& position, int& line, LocalPhonebookRow& row,
             bool utf8, bool outside) {
  row.Line = line;
  const std::string_view text = NextRowText(content, position, line);
  if (Trim(text).empty()) return false;
  constexpr FieldMode kMode = FieldMode::Semicolons;
  int field = 1;
  const Text code = UpperCaseAscii(Cut(NextField(text, field, kMode), 4));
  const int32_t index = NextNumber(text, field, kMode);
  Text name = Unquote(NextField(text, field, kMode));
  Text number = Unquote(NextField(text, field, kMode));
  const Text flags = Cut(NextField(text, field, kMode), 4);
  const int32_t type = NextNumber(text, field, kMode);
  if (!number.empty() && number[0] == '\'') number.erase(0, 1);
  if (outside) name = FromSpreadsheetText(name);
  if (utf8) {
    const Text inName = Utf8ToCp1250(name);
    const Text inNumber = Utf8ToCp1250(number);
    // A name beyond the code page travels as the phone's text beside it.
    if (Cp1250ToUtf8(inName) != name) row.Entry.PhoneName = PhoneTextBeside(Utf8ToPhoneText(name));
    if (Cp1250ToUtf8(inNumber) != number) {
      row.Problem = Utf8ToCp1250("znak, který kódová stránka 1250 nemá");
    }
    name = inName;
    number = inNumber;
  }
  const int memory = MemoryOfCode(code);
  PhonebookEntry& entry = row.Entry;
  entry.Memory = static_cast<uint8_t>(memory < 0 ? kMemoryFD : memory);
  entry.Index = static_cast<int16_t>(std::clamp<int32_t>(index, 0, INT16_MAX));
  entry.Vip = flags.find('!') != Text::npos;
  entry.NumberType = static_cast<int16_t>(type);
  // An entry without a name is kept: it has a number.
  if (number.empty()) {
    row.Problem = Utf8ToCp1250("chybí číslo");
  } else if (index < 0 || index > INT16_MAX) {
    row.Problem = Utf8ToCp1250("chybná pozice ") + IntToText(index);
  } else if (entry.Memory == kMemoryAD) {
    row.Problem = Utf8ToCp1250("kontakty (paměť AD) jsou v tabulce kontaktů, ne v tomto souboru");
  } else if (name.size() > kMaxEntryText || number.size() > kMaxEntryText) {
    row.Problem = Utf8ToCp1250(name.size() > kMaxEntryText ? "jméno" : "číslo") +
                  Utf8ToCp1250(" je delší než ") + IntToText(kMaxEntryText) +
                  Utf8ToCp1250(" znaků");
    row.Cut = true;
  }
  entry.Name = Cut(std::move(name), kMaxEntryText);
  entry.Number = Cut(std::move(number), kMaxEntryText);
  return true;
}

// A row the program's own reading takes.
bool Taken(const LocalPhonebookRow& row) {
  return row.Problem.empty() || row.Cut;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// UTF-16 with or without its byte-order mark (little-endian without) to
// UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes) {
  bool big = false;
  if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE")) {
    big = bytes[0] == '\xFE';
    bytes.remove_prefix(2);
  }
  std::string out;
  auto unit = [&](size_t at) {
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(big ? a << 8 | b : b << 8 | a);
  };
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    char32_t code = unit(at);
    if (code >= 0xD800 && code <= 0xDBFF && at + 3 < bytes.size()) {
      const char32_t low = unit(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    AppendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? char32_t{0xFFFD} : code);
  }
  return out;
}

void LoadContactEntries(LocalPhonebook& book, const DateTimeSource* today) {
  book.Contacts = OpenContactList(ChangeExtension(book.FileName, "DBF"), false, today);
  if (book.Contacts.Error() == 0) LoadContacts(book.Contacts);
  const size_t before = book.Entries.size();
  ContactsToEntries(book.Contacts, book.Entries);
  book.Counts[kMemoryAD] += static_cast<int>(book.Entries.size() - before);
}

}  // namespace

Text ForeignPhonebookText(std::string_view content) {
  if (content.starts_with(kUtf8Bom))
    return Utf8ToCp1250("značka pořadí bajtů UTF-8");  // en: "a UTF-8 byte-order mark"
  if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF"))
    return Utf8ToCp1250("značka pořadí bajtů UTF-16");  // en: "a UTF-16 byte-order mark"
  if (content.find('\0') != std::string_view::npos)
    return Utf8ToCp1250("bajty NUL");  // en: "NUL bytes"
  if (IsUtf8(content) && std::any_of(content.begin(), content.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80;
      })) {
    return Utf8ToCp1250("text v kódování UTF-8");  // en: "text in UTF-8"
  }
  size_t position = 0;
  int line = 1;
  int firstBad = 0;
  while (position < content.size()) {
    LocalPhonebookRow row;
    if (!NextRow(content, position, line, row, false, false)) continue;
    if (Taken(row)) return {};
    if (firstBad == 0) firstBad = row.Line;
  }
  if (firstBad == 0) return {};  // blank lines alone: an empty list
  // en: "no line is an entry of the list; the first bad line: N"
  return Utf8ToCp1250("žádný řádek není záznam seznamu; první chybný řádek: ") +
         IntToText(firstBad);
}

void ParseLocalPhonebook(std::string_view content, EntryList& entries,
                         std::array<int, kMemoryCount>& counts) {
  counts.fill(0);
  size_t position = 0;
  int line = 1;
  while (position < content.size()) {
    LocalPhonebookRow row;
    if (!NextRow(content, position, line, row, false, false)) continue;
    // The program's own file: long texts are cut, as it always read them.
    if (!Taken(row)) continue;
    const uint8_t memory = row.Entry.Memory;
    if (entries.Insert(std::move(row.Entry)) >= 0) ++counts[memory];
  }
}

OutsidePhonebook ParseOutsidePhonebook(std::string_view content, bool forceUtf8) {
  OutsidePhonebook file;
  if (content.starts_with(kUtf8Bom)) content.remove_prefix(kUtf8Bom.size());
  file.Utf8 =
      forceUtf8 || (IsUtf8(content) && std::any_of(content.begin(), content.end(), [](char c) {
                      return static_cast<unsigned char>(c) >= 0x80;
                    }));
  size_t position = 0;
  int line = 1;
  while (position < content.size()) {
    LocalPhonebookRow row;
    if (NextRow(content, position, line, row, file.Utf8, true)) file.Rows.push_back(std::move(row));
  }
  return file;
}

LocalImport ImportLocalPhonebookFile(LocalPhonebook& book, const std::string& fileName,
                                     ImportEncoding encoding) {
  LocalImport import;
  std::string content;
  if (ReadWholeFile(fileName, content) != 0) return import;
  if (encoding == ImportEncoding::Utf16) content = Utf16ToUtf8(content);
  if (encoding == ImportEncoding::Cp1250) import.Refused = ForeignPhonebookText(content);
  if (!import.Refused.empty()) return import;
  import.Read = true;
  import.File = ParseOutsidePhonebook(
      content, encoding != ImportEncoding::Cp1250 && encoding != ImportEncoding::Detect);
  std::vector<PhonebookEntry> taken;
  for (const LocalPhonebookRow& row : import.File.Rows) {
    if (row.Problem.empty()) taken.push_back(row.Entry);
  }
  import.KeptOut = book.Entries.InsertAll(taken);
  import.Added = taken.size() - import.KeptOut;
  book.Counts.fill(0);
  for (size_t i = 0; i < import.Added; ++i) ++book.Counts[taken[i].Memory];
  return import;
}

LocalPhonebook LoadLocalPhonebook(const std::string& fileName, const DateTimeSource* today) {
  LocalPhonebook book;
  book.FileName = fileName;
  std::string content;
  const int error = ReadWholeFile(fileName, content);
  if (error == 0) book.Refused = ForeignPhonebookText(content);
  if (!book.Refused.empty()) {
    book.LoadFailed = true;
  } else if (error == 0) {
    ParseLocalPhonebook(content, book.Entries, book.Counts);
  } else if (error != ENOENT) {
    book.LoadFailed = true;
  }
  LoadContactEntries(book, today);
  return book;
}

std::string RenderLocalPhonebook(const EntryList& entries, NameForm form) {
  std::string out;
  for (const PhonebookEntry& entry : entries) {
    if (entry.Memory == kMemoryAD) continue;  // contacts live in their table
    out += Quoted(MemoryCode(entry.Memory)) + "," + IntToText(entry.Index) + "," +
           Quoted(form == NameForm::ForSpreadsheets ? SpreadsheetText(entry.Name) : entry.Name) +
           "," + Quoted("'" + entry.Number) + "," + Quoted(entry.Vip ? "!" : " ") + "," +
           IntToText(entry.NumberType) + "\r\n";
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

PhonebookEntry EntryOfContact(const Contact& contact) {
  PhonebookEntry entry;
  entry.Memory = kMemoryAD;
  entry.Index = contact.Index;
  entry.Vip = CategoryHasVip(contact.Category);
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
  return entry;
}

void ContactsToEntries(const ContactList& contacts, EntryList& entries) {
  for (const Contact& contact : contacts) entries.Insert(EntryOfContact(contact));
}

}  // namespace kavlor
