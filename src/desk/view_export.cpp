/*
 * Turns the lists held in AppState into comma-separated lines, and vCard text into local contacts.
 * For an export, ExportViewText picks the line builder of the view, and WriteViewExport puts the
 * result into a file, behind the old content where ExportAppends says so. The builders only read
 * the state, and a list that is not loaded gives no lines. For an import, ImportVCards walks the
 * data card by card, adds a contact and a phonebook entry under one shared index, and counts what
 * it skipped for CardImportReport.
 */
#include "desk/view_export.h"

#include <cctype>
#include <cerrno>
#include <set>

#include "desk/view_rows.h"
#include "encoding/code_page_1250.h"
#include "services/phonebook.h"
#include "services/sms.h"
#include "storage/atomic_file.h"
#include "storage/utilities.h"
#include "storage/vcard.h"
#include "texts/message_texts.h"
#include "texts/national_tables.h"

namespace kavlor {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The comma depends on the line already holding text, so the first field of a line must not leave
// it empty, or the columns after it would shift. The values 5 and 7 on an empty line give "5,7".
void AppendNumber(std::string& line, int value) {
  if (!line.empty()) line += ',';
  line += IntToText(value);
}

void AppendField(std::string& line, std::string_view text) {
  if (!line.empty()) line += ',';
  AppendSpreadsheetField(line, text);
}

// The number behind the apostrophe the phonebook file has always had: it
// keeps a leading "+" or "0" a text for the spreadsheet.
void AppendPhoneNumber(std::string& line, std::string_view number) {
  if (!line.empty()) line += ',';
  AppendQuotedField(line, "'" + std::string(number));
}

void AddEntryLines(std::string& out, const EntryList* list, const AppState& state) {
  if (!list) return;
  const EntryList* phone = state.PhonePhonebook ? &*state.PhonePhonebook : nullptr;
  const EntryList* local = state.Local ? &state.Local->Entries : nullptr;
  for (const PhonebookEntry& entry : *list) {
    std::string line;
    AppendField(line, MemoryCode(entry.Memory));
    AppendNumber(line, entry.Index);
    // An entry without a name, such as a call from a known number, gets the name looked up by its
    // number in the phone's and the local list. The stored entry is not changed.
    AppendField(line, entry.Name.empty() ? NameForNumber(entry.Number, phone, local) : entry.Name);
    AppendPhoneNumber(line, entry.Number);
    AppendField(line, entry.Vip ? "!" : " ");
    AppendNumber(line, entry.NumberType);
    out += line;
    out += kLineEnd;
  }
}

void AddMessageLines(std::string& out, const AppState& state) {
  if (!state.Messages) return;
  const EntryList* phone = state.PhonePhonebook ? &*state.PhonePhonebook : nullptr;
  const EntryList* local = state.Local ? &state.Local->Entries : nullptr;
  for (size_t i = 0; i < state.Messages->Size(); ++i) {
    // A copy, so that filling in JoinedText for the export line leaves the message in the state as
    // it was.
    ReceivedMessage message = (*state.Messages)[i];
    if (message.JoinedText.empty()) message.JoinedText = message.Body;
    // Unlike the other builders, this loop adds no kLineEnd after the line it is given.
    out += MessageExportLine(message, NameForNumber(message.Address, phone, local));
  }
}

void AddOperatorLines(std::string& out, const AppState& state) {
  if (!state.Networks.Preferred) return;
  for (const NetworkEntry& network : *state.Networks.Preferred) {
    std::string line;
    AppendNumber(line, network.Status);
    AppendField(line, network.Name);
    AppendField(line, CountryName(network.Code));
    AppendNumber(line, network.Code);
    out += line;
    out += kLineEnd;
  }
}

void AddAppointmentLines(std::string& out, const AppState& state) {
  if (!state.Appointments) return;
  for (const CalendarEntry& entry : *state.Appointments) {
    std::string line;
    AppendNumber(line, entry.Index);
    AppendField(line, CategoryName(entry.Category));
    AppendField(line, RepetitionText(entry));
    AppendField(line, StampDisplay(entry.Start));
    // Without an alarm the field is still added, empty, so that the description stays in the sixth
    // column.
    AppendField(line, entry.Alarm ? "Alarm" : "");
    AppendField(line, entry.Description);
    out += line;
    out += kLineEnd;
  }
}

}  // namespace

bool HasExportLines(ViewKind view, const AppState& state) {
  switch (view) {
    case ViewKind::LocalPhonebook:
      return state.Local && !state.Local->Entries.empty();
    case ViewKind::PhonePhonebook:
      return state.PhonePhonebook && !state.PhonePhonebook->empty();
    case ViewKind::CallLists:
      return state.CallLists && !state.CallLists->empty();
    case ViewKind::Messages:
      return state.Messages && state.Messages->Size() > 0;
    case ViewKind::Networks:
      // Of the network lists, only the preferred operators are exported, here and in
      // AddOperatorLines; the two must agree on that.
      return state.Networks.Preferred && !state.Networks.Preferred->empty();
    case ViewKind::Appointments:
      return state.Appointments && !state.Appointments->empty();
    case ViewKind::DeviceInfo:
      return false;
  }
  // The switch has no default, so a compiler can warn when a new ViewKind is not handled; this
  // return covers a value outside the enumerators.
  return false;
}

bool ExportAppends(ViewKind view) {
  return view == ViewKind::CallLists || view == ViewKind::Messages;
}

std::string ExportViewText(ViewKind view, const AppState& state) {
  std::string out;
  switch (view) {
    case ViewKind::LocalPhonebook:
      AddEntryLines(out, state.Local ? &state.Local->Entries : nullptr, state);
      break;
    case ViewKind::PhonePhonebook:
      AddEntryLines(out, state.PhonePhonebook ? &*state.PhonePhonebook : nullptr, state);
      break;
    case ViewKind::CallLists:
      AddEntryLines(out, state.CallLists ? &*state.CallLists : nullptr, state);
      break;
    case ViewKind::Messages:
      AddMessageLines(out, state);
      break;
    case ViewKind::Networks:
      AddOperatorLines(out, state);
      break;
    case ViewKind::Appointments:
      AddAppointmentLines(out, state);
      break;
    case ViewKind::DeviceInfo:
      break;
  }
  return out;
}

// The old content is read into memory and written back with the new lines behind it, so an
// appending export also replaces the whole file in one step. Exporting the same call list twice
// therefore leaves its lines in the file twice.
bool WriteViewExport(ViewKind view, const AppState& state, const std::string& path) {
  std::string content;
  // An old file that cannot be read is never replaced by the new lines alone.
  if (ExportAppends(view)) {
    const int error = ReadWholeFile(path, content);
    // A missing file is the normal first export and starts empty. Another read error returns
    // before the write.
    if (error == ENOENT) {
      content.clear();
    } else if (error != 0) {
      return false;
    }
  }
  content += ExportViewText(view, state);
  return WriteFileAtomically(path, content);
}

namespace {

Text NameOfCard(const Contact& card) {
  if (!card.DisplayName.empty()) return card.DisplayName;
  // N is "family;given": shown as "given family".
  Text given = StructuredPart(card.Name, 2);
  Text family = StructuredPart(card.Name, 1);
  // When both parts are empty this returns an empty text, which ImportVCards counts as a card
  // without a name.
  if (given.empty()) return family;
  if (family.empty()) return given;
  return given + " " + family;
}

// The cell number, else home, work, fax; else a number of no kind, which
// becomes the card's cell number so that the contact keeps it.
Text NumberOfCard(Contact& card, const VcardReader& reader) {
  for (const Text* number : {&card.TelCell, &card.TelHome, &card.TelWork, &card.TelFax}) {
    if (!number->empty()) return *number;
  }
  for (const Text& number : reader.UntypedNumbers) {
    // TelCell is known to be empty here, since the loop above would have returned it, so no number
    // is overwritten. The assignment's value is the number returned.
    if (!number.empty()) return card.TelCell = number;
  }
  return {};
}

// Compares the first 11 characters, the length of "BEGIN:VCARD", without regard to case.
// "begin:vcard" followed by blanks matches, and a shorter line never does. The cast to unsigned
// char is needed because toupper is undefined for negative values, which accented characters can
// be.
bool StartsCard(std::string_view line) {
  std::string head;
  for (size_t i = 0; i < line.size() && i < 11; ++i) {
    head += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
  }
  return head == "BEGIN:VCARD";
}

}  // namespace

CardImport ImportVCards(LocalPhonebook& book, std::string_view data) {
  CardImport result;
  // Indexes taken by either the AD entries or the contacts. Both lists count, because a new card
  // uses the same index in each.
  std::set<int> used;
  for (const PhonebookEntry& entry : book.Entries) {
    if (entry.Memory == kMemoryAD) used.insert(entry.Index);
  }
  for (const Contact& contact : book.Contacts) used.insert(contact.Index);
  // Never goes back: `used` only grows, so no index below `next` becomes free during the import.
  // With 1, 2 and 4 in use, the first card gets 3 and the second 5.
  int next = 1;
  size_t start = 0;
  while (start < data.size()) {
    size_t lineEnd = data.find_first_of("\r\n", start);
    if (lineEnd == std::string_view::npos) lineEnd = data.size();
    if (!StartsCard(data.substr(start, lineEnd - start))) {
      // Skips a line outside a card together with its line end and any blank lines after it. At
      // the end of the data the search finds nothing and the loop stops.
      start = data.find_first_not_of("\r\n", lineEnd);
      if (start == std::string_view::npos) break;
      continue;
    }
    VcardReader reader = ReadVCard(data.substr(start));
    // The position counts from the start of this card. If the reader did not move, the rest of the
    // data is given up, so the loop cannot stand still: at 200 of 500 characters, `start` becomes
    // 500.
    start += reader.Source.Position > 0 ? reader.Source.Position : data.size() - start;
    std::optional<Contact> card = ContactFromVCard(reader, 0);
    if (!card) continue;
    if (card->DisplayName.empty()) card->DisplayName = NameOfCard(*card);
    const Text number = NumberOfCard(*card, reader);
    // Checked before the number, so a card lacking both is counted once, as one without a name.
    if (card->DisplayName.empty()) {
      ++result.WithoutName;
      continue;
    }
    if (number.empty()) {
      ++result.WithoutNumber;
      continue;
    }
    while (used.count(next) != 0) ++next;
    card->Index = static_cast<int16_t>(next);
    card->RecordNo = -1;
    PhonebookEntry entry;
    entry.Memory = kMemoryAD;
    entry.Index = static_cast<int16_t>(next);
    entry.Name = card->DisplayName;
    entry.Number = number;
    entry.Vip = card->Category == "VIP";
    entry.NumberType = 0;
    // The first refused insert ends the import, so Full never exceeds 1.
    if (book.Contacts.Insert(*card) < 0 || book.Entries.Insert(entry) < 0) {
      ++result.Full;
      break;
    }
    used.insert(next);
    ++result.Taken;
  }
  return result;
}

Text CardImportReport(const CardImport& result) {
  const int skipped = result.WithoutName + result.WithoutNumber + result.Full;
  std::string text = "Vizitek načteno: " + std::to_string(result.Taken) +
                     ", vynecháno: " + std::to_string(skipped);
  std::string why;
  // Leaves out reasons with a zero count and puts commas between the others. With 5 taken, 2
  // without a name and 1 without a number, the text is "Vizitek načteno: 5, vynecháno: 3 (bez
  // jména 2, bez čísla 1)".
  auto add = [&why](int count, const char* reason) {
    if (count == 0) return;
    if (!why.empty()) why += ", ";
    why += reason + std::to_string(count);
  };
  add(result.WithoutName, "bez jména ");
  add(result.WithoutNumber, "bez čísla ");
  add(result.Full, "seznam je plný: ");
  if (!why.empty()) text += " (" + why + ")";
  return Utf8ToCp1250(text);
}

}  // namespace kavlor
