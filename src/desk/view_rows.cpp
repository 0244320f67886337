/*
 * Turns the lists held in AppState into one flat vector of rows for a single view, leaving the
 * state unchanged. BuildViewRows first looks up how the reads behind the view ended and puts a
 * warning line on top when one failed, then passes the same vector to the builder of that view.
 * Builders append in list order, or in the chosen sort order for phonebook entries, and long texts
 * go through AddWrappedRows, which cuts them with the layout's own width function. Selectable rows
 * store the position of their entry in the source list, so rows must be rebuilt after that list
 * changes.
 */
#include "desk/view_rows.h"

#include <algorithm>
#include <initializer_list>
#include <numeric>

#include "encoding/code_page_1250.h"
#include "services/phonebook.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"
#include "texts/national_tables.h"

namespace kavlor {
namespace {

constexpr size_t kMaxPiece = 251;
// Both the width search and the search for a break stop at this length. It also keeps WrapText
// moving: a shortened piece has at least 10 characters, so even a width of 0 cannot make the loop
// stand still.
constexpr size_t kShortestPiece = 10;
constexpr size_t kBreakLookBack = 19;
constexpr size_t kMaxRepetitionText = 64;

bool IsBreak(char c) {
  return c == ' ' || c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}

// Number, Number6 and Item keep their defaults, so a wrapped line shows no row number and selects
// nothing.
ViewRow WrappedRow(Text text) {
  ViewRow row;
  row.Kind = RowKind::Wrapped;
  row.Text3 = std::move(text);
  return row;
}

ViewRow SkippedRow() {
  ViewRow row;
  row.Kind = RowKind::Skipped;
  return row;
}

Text Counted(int count) {
  return " (" + IntToText(count) + ")";
}

// Gives the list's address, or null when it was not read. The pointer is good only as long as the
// optional keeps its value.
const EntryList* Optional(const std::optional<EntryList>& list) {
  return list ? &*list : nullptr;
}

// The group header of a memory: its name and the local count or the phone's
// used and total positions.
Text GroupHeader(int memory, ItemList which, const AppState& state) {
  // For the local phonebook the number comes from its own per-memory counts, or 0 when no
  // phonebook is loaded. Other lists use the phone's memory status, so 12 used of 250 places ends
  // the header with "(12/250)".
  Text header = MemoryName(memory) + "  ";
  if (which == ItemList::LocalPhonebook) {
    const int count = state.Local ? state.Local->Counts[static_cast<size_t>(memory)] : 0;
    return header + "(" + IntToText(count) + ")";
  }
  const MemoryStatus& status = state.Memories.Status[static_cast<size_t>(memory)];
  return header + "(" + IntToText(status.Used) + "/" + IntToText(status.Total) + ")";
}

// Returns positions in the list instead of moved entries, so a row can still point at its entry in
// the unsorted list. With names B, A and sort key 3 the result is {1, 0}: the first row shown
// selects position 1.
std::vector<size_t> RowOrder(const EntryList& list, int sortKey) {
  std::vector<size_t> order(list.size());
  std::iota(order.begin(), order.end(), size_t{0});
  EntryOrder by = EntryOrder::ByMemory;
  if (sortKey == 3) by = EntryOrder::ByName;
  if (sortKey == 4) by = EntryOrder::ByNumber;
  if (sortKey == 6) by = EntryOrder::ByMemoryIndex;
  // Key 2, like a key not named above, ends here. The group headers in AddPhonebookRows therefore
  // depend on the list already holding the entries of one memory side by side.
  if (by == EntryOrder::ByMemory) return order;  // the list's own order
  // The sort is stable, so entries that compare equal stay in list order and do not change places
  // between rebuilds.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return CompareEntries(by, list[a], list[b]) < 0; });
  return order;
}

// A message gives an item row, its text in wrapped rows, and an empty row. Only the item row
// carries an Item, whose position is one less than the row number shown.
void AddMessageRows(std::vector<ViewRow>& rows, const AppState& state, const RowLayout& layout) {
  static constexpr std::string_view kStatusPictures[] = {"tbREC_UNREAD", "tbREC_READ",
                                                         "tbSTO_UNSENT", "tbSTO_SENT"};
  if (!state.Messages) return;
  const EntryList* local = state.Local ? &state.Local->Entries : nullptr;
  int n = 0;
  for (const ReceivedMessage& message : *state.Messages) {
    ViewRow row;
    row.Number = ++n;
    // The status is used as an array index, so a value outside 0 to 3 leaves the picture empty.
    if (message.Status >= 0 && message.Status < 4) row.Picture = kStatusPictures[message.Status];
    row.Text3 = NameForNumber(message.Address, Optional(state.PhonePhonebook), local);
    row.Text4 = message.TimeStampText;
    row.Text5 = message.Address;
    row.Number6 = message.Index;
    row.Text6 = MessageRowState(message);
    row.Item = {ItemList::Messages, static_cast<size_t>(n - 1)};
    rows.push_back(std::move(row));
    // A concatenated message shows the text joined from its parts, another one its own body. An
    // empty text still gives one blank wrapped row.
    AddWrappedRows(rows, message.Concatenated ? message.JoinedText : message.Body, layout);
    rows.push_back(SkippedRow());
  }
}

void AddInfoRows(std::vector<ViewRow>& rows, const AppState& state) {
  for (const InfoRow& info : DeviceInfoRows(state.Info)) {
    ViewRow row;
    // Number 0 in the device information means a line without a number, which a row expresses as
    // -1.
    row.Number = info.Number == 0 ? -1 : info.Number;
    row.Picture = info.Picture;
    row.Text3 = info.Label;
    row.Text4 = info.Value;
    rows.push_back(std::move(row));
  }
}

ViewRow NetworkRow(int n, std::string_view picture, const NetworkEntry& network) {
  ViewRow row;
  row.Number = n;
  row.Picture = picture;
  row.Text3 = network.Name;
  row.Text4 = CountryName(network.Code);
  row.Text5 = IntToText(network.Code);
  return row;
}

// The three lists are numbered separately, each from 1 under its own heading. Rows of the
// preferred list alone get an Item, so available and known networks cannot be selected.
void AddNetworkRows(std::vector<ViewRow>& rows, const AppState& state, const RowLayout& layout) {
  static constexpr std::string_view kStatusPictures[] = {"tbOPER_UNKNOWN", "tbOPER_USEFUL",
                                                         "tbOPER_USED", "tbOPER_PROHIBITED"};
  const NetworkLists& lists = state.Networks;
  if (lists.Available) {
    AddWrappedRows(rows, MessageText(28), layout);
    int n = 0;
    for (const NetworkEntry& network : *lists.Available) {
      std::string_view picture;
      if (network.Status >= 0 && network.Status < 4) picture = kStatusPictures[network.Status];
      rows.push_back(NetworkRow(++n, picture, network));
    }
  }
  // The separator stands outside the conditions, so it is added even when the list before it is
  // absent.
  rows.push_back(SkippedRow());
  if (lists.Preferred) {
    AddWrappedRows(rows, MessageText(29), layout);
    int n = 0;
    for (const NetworkEntry& network : *lists.Preferred) {
      ViewRow row = NetworkRow(++n, "tbOPER_USEFUL", network);
      // In this list Status is shown as the number in column 6, while for available networks the
      // same field chooses the picture.
      row.Number6 = network.Status;
      row.Item = {ItemList::PreferredOperators, static_cast<size_t>(n - 1)};
      rows.push_back(std::move(row));
    }
  }
  rows.push_back(SkippedRow());
  if (lists.Known) {
    AddWrappedRows(rows, MessageText(30), layout);
    int n = 0;
    for (const NetworkEntry& network : *lists.Known) {
      rows.push_back(NetworkRow(++n, "tbOPER_LIST", network));
    }
  }
}

std::string_view CategoryPicture(int category) {
  switch (category) {
    case kValueMiscellaneous:
      return "tbCalMemo";
    case kValuePhoneCall:
      return "tbCalCall";
    case kValueAnniversary:
      return "tbCalRemainder";
    case kValueMeeting:
      return "tbCalMeeting";
    default:
      return {};
  }
}

void AddAppointmentRows(std::vector<ViewRow>& rows, const AppState& state,
                        const RowLayout& layout) {
  if (!state.Appointments) return;
  int n = 0;
  for (const CalendarEntry& entry : *state.Appointments) {
    ViewRow row;
    row.Number = ++n;
    row.Picture = CategoryPicture(entry.Category);
    // Events and tasks store the alarm differently: an event has its Alarm flag, while for a task
    // "needs action" counts as alarm on. The calendar dialog reads and writes it by the same rule,
    // so the two must be changed together.
    const bool alarm = entry.Kind == kValueVevent ? entry.Alarm : entry.Status == kValueNeedsAction;
    row.Picture5 = alarm ? "tbCalAlarm" : "tbCalDisAlarm";
    row.Text3 = CategoryName(entry.Category) + " (" + CalendarKindName(entry.Kind) + ")";
    row.Text4 = StampDisplay(entry.Start);
    row.Text5 = RepetitionText(entry);
    row.Number6 = entry.Index;
    row.Item = {ItemList::Appointments, static_cast<size_t>(n - 1)};
    rows.push_back(std::move(row));
    AddWrappedRows(rows, entry.Description, layout);
    rows.push_back(SkippedRow());
  }
}

// The worst way the reads of these memories ended.
ReadOutcome MemoriesRead(const AppState& state, std::initializer_list<int> memories) {
  ReadOutcome outcome = ReadOutcome::Done;
  for (int memory : memories) {
    // A memory not marked as read is left out, so an outcome stored for it cannot put a warning on
    // the view.
    if (state.Memories.Status[static_cast<size_t>(memory)].Read) {
      outcome = Combine(outcome, state.MemoryReads[static_cast<size_t>(memory)]);
    }
  }
  return outcome;
}

// The phonebook and the call lists are put together from several memories, so their outcome is
// combined from those. The remaining views have one outcome stored under the view's enum value.
// The local phonebook is not read from the phone and so has nothing to report.
ReadOutcome ViewRead(ViewKind view, const AppState& state) {
  switch (view) {
    case ViewKind::LocalPhonebook:
      return ReadOutcome::Done;
    case ViewKind::PhonePhonebook:
      return MemoriesRead(state, {kMemoryON, kMemoryME, kMemoryFD, kMemorySM, kMemoryAD});
    case ViewKind::CallLists:
      return MemoriesRead(state, {kMemoryMC, kMemoryRC, kMemoryDC, kMemoryLD});
    default:
      return state.ViewReads[static_cast<size_t>(view)];
  }
}

// A failed read is never shown as if it were the phone's whole list.
const char* FailedReadText(ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::Refused:
      return "Telefon čtení odmítl, seznam není úplný.";
    case ReadOutcome::Untrusted:
      // en: "The phone's answer did not fit the question, the list is not complete."
      return "Odpověď telefonu neodpovídala dotazu, seznam není úplný.";
    case ReadOutcome::Stopped:
      return "Čtení bylo přerušeno, seznam není úplný.";
    case ReadOutcome::NotAnswered:
      return "Telefon neodpověděl, seznam není úplný.";
    default:
      // Null means no warning line; BuildViewRows tests for it before adding one.
      return nullptr;
  }
}

}  // namespace

std::vector<Text> WrapText(std::string_view text, int width, const TextWidth& measure) {
  std::vector<Text> pieces;
  size_t start = 0;
  // The body runs before the test, which is how an empty text yields its one empty piece. A text
  // that ends exactly with a piece adds no empty piece after it.
  do {
    std::string_view piece = text.substr(start, kMaxPiece);
    const size_t whole = piece.size();
    // The longest piece that fits, not under 10 characters; widths grow
    // with the length, so halving finds what dropping one by one would.
    if (piece.size() > kShortestPiece && measure(piece) > width) {
      // During the search `wider` is a length known to be too wide and `fits` one that is
      // accepted; 10 is accepted without measuring. For a piece of 251 the first length tried is
      // 10 + 241 / 2 = 130, and the search ends when the two are neighbours.
      size_t fits = kShortestPiece;
      size_t wider = piece.size();
      while (wider - fits > 1) {
        const size_t middle = fits + (wider - fits) / 2;
        (measure(piece.substr(0, middle)) > width ? wider : fits) = middle;
      }
      piece = piece.substr(0, fits);
    }
    // Only a piece shortened for its width is moved back to a break. With 40 characters fitting,
    // the ends tried are 40 down to 21; if none of them follows a break character, the piece stays
    // at 40 and splits the word.
    if (piece.size() < whole) {
      // Back to a blank or a mark, keeping it, at most 19 characters more.
      for (size_t length = piece.size();
           length >= kShortestPiece && piece.size() - length <= kBreakLookBack; --length) {
        if (IsBreak(piece[length - 1])) {
          piece = piece.substr(0, length);
          break;
        }
      }
    }
    pieces.emplace_back(piece);
    // Moves on by the final length, after any step back, so the pieces put together give the text
    // again with nothing lost or repeated.
    start += piece.size();
  } while (start < text.size());
  return pieces;
}

void AddWrappedRows(std::vector<ViewRow>& rows, std::string_view text, const RowLayout& layout) {
  for (Text& piece : WrapText(text, layout.WrapWidth, layout.Width)) {
    rows.push_back(WrappedRow(std::move(piece)));
  }
}

void AddPhonebookRows(std::vector<ViewRow>& rows, const EntryList& list, ItemList which,
                      const AppState& state, const RowLayout& layout) {
  const EntryList* local = state.Local ? &state.Local->Entries : nullptr;
  const EntryList* phone = Optional(state.PhonePhonebook);
  int previousMemory = -1;
  int n = 0;
  for (size_t position : RowOrder(list, layout.SortKey)) {
    const PhonebookEntry& entry = list[position];
    // Headers make sense only in memory order; under another sort key the memories are mixed and a
    // header would come up again and again. The starting value -1 makes the first entry open a
    // group.
    if (layout.SortKey == 2 && entry.Memory != previousMemory) {
      // The empty row divides a group from what stands above it, be it a title, a warning or
      // another group. It is left out when the header is the very first row.
      if (!rows.empty()) rows.push_back(SkippedRow());
      AddWrappedRows(rows, GroupHeader(entry.Memory, which, state), layout);
    }
    previousMemory = entry.Memory;
    ViewRow row;
    // The number runs on through the groups and follows the sorted order, so it is not the
    // position in the list.
    row.Number = ++n;
    row.Picture = entry.Memory < kMemoryCount ? Memory(entry.Memory).Picture : std::string_view{};
    if (entry.Vip) row.Picture5 = "tbVIP";
    row.Text3 = Trim(entry.Name);
    // The phone's own form of the name is passed on only while it still converts to the stored
    // name. If the two differ, the stored name alone is used.
    if (!entry.PhoneName.empty() && PhoneTextToCp1250(entry.PhoneName) == entry.Name)
      row.Phone3 = entry.PhoneName;
    // A guessed name is shown only: it must not reach the file or the phone.
    if (row.Text3.empty()) {
      Text guessed = NameForNumber(entry.Number, phone, local);
      // A guess equal to the number itself is no name, so column 3 stays empty instead of
      // repeating column 4.
      if (guessed != entry.Number) row.Text3 = std::move(guessed);
    }
    row.Text4 = entry.Number;
    row.Number6 = entry.Index;
    row.Item = {which, position};
    rows.push_back(std::move(row));
  }
}

std::vector<ViewRow> BuildViewRows(ViewKind view, const AppState& state, const RowLayout& layout) {
  std::vector<ViewRow> rows;
  // The warning comes first, and the entries that were read still follow it. The text is converted
  // to code page 1250 because the layout's width function measures that encoding.
  if (const char* failed = FailedReadText(ViewRead(view, state))) {
    AddWrappedRows(rows, Utf8ToCp1250(failed), layout);
  }
  switch (view) {
    case ViewKind::LocalPhonebook:
      if (!state.Local) break;
      AddWrappedRows(rows, MessageText(48) + Counted(static_cast<int>(state.Local->Entries.size())),
                     layout);
      AddPhonebookRows(rows, state.Local->Entries, ItemList::LocalPhonebook, state, layout);
      break;
    case ViewKind::PhonePhonebook:
      if (!state.PhonePhonebook) break;
      AddWrappedRows(
          rows, MessageText(49) + Counted(static_cast<int>(state.PhonePhonebook->size())), layout);
      AddPhonebookRows(rows, *state.PhonePhonebook, ItemList::PhonePhonebook, state, layout);
      break;
    case ViewKind::CallLists:
      if (state.CallLists) {
        AddPhonebookRows(rows, *state.CallLists, ItemList::CallLists, state, layout);
      }
      break;
    case ViewKind::Messages:
      AddMessageRows(rows, state, layout);
      break;
    case ViewKind::DeviceInfo:
      AddInfoRows(rows, state);
      break;
    case ViewKind::Networks:
      AddNetworkRows(rows, state, layout);
      break;
    case ViewKind::Appointments:
      AddAppointmentRows(rows, state, layout);
      break;
  }
  return rows;
}

Text RepetitionText(const CalendarEntry& entry) {
  Text text = RepetitionName(entry.Repetition);
  // A start that cannot be parsed leaves day and month at 0 and the weekday at 1, so the text is
  // still built. A start on 15 March gives "(15.)" for a monthly entry and "(15.3.)" for a yearly
  // one.
  const std::optional<DateTime> start = StampParse(entry.Start);
  const int day = start ? start->day : 0;
  const int month = start ? start->month : 0;
  switch (entry.Repetition) {
    case kValueEvery7Days:
    case kValueWeekly: {
      const int weekday = start ? DayOfWeek(start->day, start->month, start->year) : 1;
      text += "  (" + WeekdaySetText(entry.Weekdays, weekday).text + ")";
      break;
    }
    case kValueMonthly:
      text += "  (" + IntToText(day) + ".)";
      break;
    case kValueYearly:
      text += "  (" + IntToText(day) + "." + IntToText(month) + ".)";
      break;
    default:
      break;
  }
  return text.substr(0, kMaxRepetitionText);
}

Text MessageRowState(const ReceivedMessage& message) {
  Text state = MessageStateText(message);
  // A long message whose first part (or another) is gone is still listed so
  // that it can be read and deleted; the mark says it is not whole.
  if (message.Concatenated && message.Parts.size() < message.TotalParts) {
    state += Utf8ToCp1250(" neúplná");
  }
  return state;
}

}  // namespace kavlor
