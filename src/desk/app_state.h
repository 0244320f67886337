#pragma once
// The desktop program's work without Qt: the shared state below, the views'
// prepare step (view_reader.h), their rows (view_rows.h) and the export of a
// view (view_export.h). The windows draw and ask; the work is here, so that
// the command line and the tests run it without a window.
//
//   AppState state;                                   // lists absent until needed
//   ViewReader reader(state, link, settings, frameUi, linkUi, today);
//   reader.Prepare(ViewKind::PhonePhonebook);         // reads what the view lacks
//   std::vector<ViewRow> rows = BuildViewRows(state.CurrentView, state, layout);
//   WriteViewExport(state.CurrentView, state, "/tmp/telefon.csv");
//
// The program's shared state: the data lists every view, command, dialog
// and window works on, the per-memory bookkeeping, the display state and
// the selected-item references. No Qt here.
//
// Lists are absent until first needed (a view's prepare step, a command or
// an import creates them) and released together by ReleasePhoneData.
//
// The selected-item references name an item by its list and its position in
// that list's own order. The list window sets them after every rebuild of
// its rows and every click; a command that changes a list must call the
// list window's Refresh() before it relies on them again.
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "encoding/text.h"
#include "link/read_result.h"
#include "services/networks.h"
#include "services/sms.h"
#include "services/status.h"
#include "storage/calendar_entry.h"
#include "storage/contacts_db.h"
#include "storage/local_phonebook.h"
#include "storage/phonebook_entry.h"

namespace kavlor {

class DateTimeSource;
class ErrorSink;

// The seven views of the list window.
enum class ViewKind {
  LocalPhonebook = 0,
  PhonePhonebook = 1,
  CallLists = 2,
  Messages = 3,
  DeviceInfo = 4,
  Networks = 5,
  Appointments = 6,
};

// The lists an item reference can point into.
enum class ItemList {
  None,
  LocalPhonebook,
  PhonePhonebook,
  CallLists,
  Messages,
  PreferredOperators,
  Appointments,
};

struct ItemRef {
  ItemList List = ItemList::None;
  size_t Position = 0;  // in the list's own order

  bool IsSet() const { return List != ItemList::None; }
  bool operator==(const ItemRef&) const = default;
};

inline constexpr int kNoSelection = -1000;
// Longest current number the views derive.
inline constexpr size_t kMaxCurrentNumber = 32;

struct AppState {
  // --- display state ---
  ViewKind CurrentView = ViewKind::LocalPhonebook;
  // Document y of the click that selected a row, and the click's window
  // row; kNoSelection when nothing is selected.
  int SelectionY = kNoSelection;
  int SelectionRow = kNoSelection;
  // The column bar's sort column: 2 memory, 3 name, 4 number, 6 index.
  int SortKey = 2;

  // --- selected items: set by the list window ---
  ItemRef SelectedEntry;  // in LocalPhonebook, PhonePhonebook or CallLists
  ItemRef SelectedMessage;
  ItemRef SelectedOperator;
  ItemRef SelectedAppointment;
  // Derived with the references: the selected item's number (at most 32
  // characters, trimmed) and the index of the selected contact (memory AD),
  // else -1.
  Text CurrentNumber;
  int CurrentContactIndex = -1;

  // --- data lists ---
  std::optional<LocalPhonebook> Local;  // its Contacts are the contact cards
  std::optional<EntryList> PhonePhonebook;
  std::optional<EntryList> CallLists;
  std::optional<SmsList> Messages;
  std::optional<CalendarList> Appointments;
  NetworkLists Networks;  // available, known, preferred
  // The phone's business cards, read with memory AD of the phone view.
  std::optional<ContactList> PhoneCards;
  // Index text -> record of the contacts table, built on demand.
  std::optional<ContactFileIndex> ContactRecords;
  // The contacts table changed since the contact window last looked.
  bool ContactsChanged = false;
  DeviceInfo Info;

  // --- per-memory bookkeeping ---
  PhoneMemories Memories;
  bool MemoriesQueried = false;  // the phone's memory set, since the reload

  // How the last read of each view's lists (indexed by ViewKind) and of each
  // phonebook memory ended. A failed read shows what came, says so in the
  // view's first row, never counts as the phone's whole list, and is read
  // again when the view is next shown.
  std::array<ReadOutcome, 7> ViewReads{};
  std::array<ReadOutcome, kMemoryCount> MemoryReads{};

  // The references' items, or nullptr when none (or when the reference no
  // longer fits its list).
  PhonebookEntry* Entry();
  ReceivedMessage* Message();
  const NetworkEntry* Operator() const;
  const CalendarEntry* Appointment() const;
  // The entry list an entry reference points into; nullptr when absent.
  EntryList* EntryListOf(ItemList list);

  void ClearSelectedItems();
  // Sets the reference the item belongs to and derives the current number
  // and contact index.
  void SelectItem(const ItemRef& item);
  // No row selected: the references cleared, SelectionY and SelectionRow
  // kNoSelection.
  void ClearSelection();
};

// True when the view can have a selected item and has one.
bool HasSelectedItem(const AppState& state, ViewKind view);

// Loads the local phonebook from `fileName` when it is absent. A file that
// is no local phonebook in code page 1250 is told to `ui` (when given); the
// list stays empty and is never saved over it.
void EnsureLocalPhonebook(AppState& state, const std::string& fileName, const DateTimeSource* today,
                          ErrorSink* ui = nullptr);

// Releases every list, in this order: the available, known and preferred
// networks, the local phonebook (saved to its file first), messages, the
// phone phonebook, call lists, appointments, contact cards and records;
// the references, the memory set and the bookkeeping are cleared first.
// False when the local phonebook could not be saved (`ui` was told); it is
// then kept, unless its file could not be read and it holds no entry.
bool ReleasePhoneData(AppState& state, ErrorSink* ui, const DateTimeSource* today);

// The local list's entries that the phone list lacks (same memory, index,
// name, number and VIP mark).
size_t EntriesMissingFrom(const EntryList& local, const EntryList& phone);

// Replaces the local phonebook with a copy of the phone phonebook (and its
// contacts with the phone's cards): the local list is saved, its file and
// contacts table are copied to "<file>.bak" beside them, then replaced and
// saved. False, with the local list untouched, when the copy could not be
// made.
bool ReplaceLocalWithPhone(AppState& state, ErrorSink* ui, const DateTimeSource* today);

}  // namespace kavlor
