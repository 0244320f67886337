/*
 * Works on the program's shared state: finds the selected item, changes the selection, and loads,
 * releases or replaces phone and local data. A selection is a list and a position, not a pointer,
 * and each lookup checks both again, so one whose list is gone gives null. SelectItem keeps the
 * four selections exclusive and derives the current number from the chosen item. The local
 * phonebook is saved before it is released or replaced, and a failed save holds the replacement
 * back.
 */
#include "desk/app_state.h"

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <utility>
#include <vector>

#include "encoding/code_page_1250.h"
#include "services/phonebook.h"
#include "storage/atomic_file.h"
#include "storage/error_sink.h"
#include "storage/settings.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

constexpr int kCannotCreateText = 33;

template <class List>
auto* ItemAt(List& list, size_t position) {
  return position < list.size() ? &list[position] : nullptr;
}

// Copies a file to "<path>.bak"; a file that does not exist or is empty
// needs no copy (and must not replace an earlier one).
bool KeepBackup(const std::string& path) {
  std::string content;
  const int error = ReadWholeFile(path, content);
  // Other read errors count as failure, so ReplaceLocalWithPhone stops before overwriting a file
  // it has no copy of.
  if (error == ENOENT || (error == 0 && content.empty())) return true;
  return error == 0 && WriteFileAtomically(path + ".bak", content);
}

}  // namespace

EntryList* AppState::EntryListOf(ItemList list) {
  switch (list) {
    case ItemList::LocalPhonebook:
      return Local ? &Local->Entries : nullptr;
    case ItemList::PhonePhonebook:
      return PhonePhonebook ? &*PhonePhonebook : nullptr;
    case ItemList::CallLists:
      return CallLists ? &*CallLists : nullptr;
    default:
      return nullptr;
  }
}

PhonebookEntry* AppState::Entry() {
  EntryList* list = EntryListOf(SelectedEntry.List);
  if (list == nullptr || SelectedEntry.Position >= list->size()) return nullptr;
  return &list->At(SelectedEntry.Position);
}

ReceivedMessage* AppState::Message() {
  if (SelectedMessage.List != ItemList::Messages || !Messages) return nullptr;
  return SelectedMessage.Position < Messages->Size() ? &(*Messages)[SelectedMessage.Position]
                                                     : nullptr;
}

const NetworkEntry* AppState::Operator() const {
  if (SelectedOperator.List != ItemList::PreferredOperators || !Networks.Preferred) return nullptr;
  return ItemAt(*Networks.Preferred, SelectedOperator.Position);
}

const CalendarEntry* AppState::Appointment() const {
  if (SelectedAppointment.List != ItemList::Appointments || !Appointments) return nullptr;
  return ItemAt(*Appointments, SelectedAppointment.Position);
}

void AppState::ClearSelectedItems() {
  SelectedEntry = {};
  SelectedMessage = {};
  SelectedOperator = {};
  SelectedAppointment = {};
  CurrentNumber.clear();
  CurrentContactIndex = -1;
}

void AppState::SelectItem(const ItemRef& item) {
  // Clearing first leaves at most one of the four set and resets the number and contact index.
  // `item` must not refer to one of those fields, because it is read only afterwards.
  ClearSelectedItems();
  switch (item.List) {
    case ItemList::LocalPhonebook:
    case ItemList::PhonePhonebook:
    case ItemList::CallLists:
      SelectedEntry = item;
      break;
    case ItemList::Messages:
      SelectedMessage = item;
      break;
    case ItemList::PreferredOperators:
      SelectedOperator = item;
      break;
    case ItemList::Appointments:
      SelectedAppointment = item;
      break;
    case ItemList::None:
      break;
  }
  Text number;
  // At most one of these lookups succeeds. An operator, or a position past the end of its list,
  // leaves the number empty.
  if (const PhonebookEntry* entry = Entry()) {
    number = entry->Number;
    // Entries of other memories leave the index at the -1 that the clearing set.
    if (entry->Memory == kMemoryAD) CurrentContactIndex = entry->Index;
  } else if (const ReceivedMessage* message = Message()) {
    number = message->Address;
  } else if (const CalendarEntry* appointment = Appointment()) {
    if (appointment->Category == kValuePhoneCall) number = appointment->Description;
  }
  CurrentNumber = Trim(number).substr(0, kMaxCurrentNumber);
}

void AppState::ClearSelection() {
  SelectionY = kNoSelection;
  SelectionRow = kNoSelection;
  ClearSelectedItems();
}

// Tests only whether the selection is set. Unlike Entry() and its kin it does not look the
// position up, so true here does not promise a non-null item.
bool HasSelectedItem(const AppState& state, ViewKind view) {
  switch (view) {
    case ViewKind::LocalPhonebook:
    case ViewKind::PhonePhonebook:
    case ViewKind::CallLists:
      return state.SelectedEntry.IsSet();
    case ViewKind::Messages:
      return state.SelectedMessage.IsSet();
    case ViewKind::Networks:
      return state.SelectedOperator.IsSet();
    case ViewKind::Appointments:
      return state.SelectedAppointment.IsSet();
    case ViewKind::DeviceInfo:
      return false;
  }
  return false;
}

void EnsureLocalPhonebook(AppState& state, const std::string& fileName, const DateTimeSource* today,
                          ErrorSink* ui) {
  // A loaded list is not read again, so a refusal is reported once per load; after
  // ReleasePhoneData drops the list, the next call reads the file anew.
  if (state.Local) return;
  state.Local = LoadLocalPhonebook(fileName, today);
  if (ui != nullptr && !state.Local->Refused.empty()) {
    // en: "The file ... is no local list in code page 1250: ...; the list stays empty and the
    // file is not saved over."
    ui->ShowError(Utf8ToCp1250("Soubor ") + fileName +
                  Utf8ToCp1250(" není místní seznam v kódové stránce 1250: ") +
                  state.Local->Refused +
                  Utf8ToCp1250(". Seznam zůstane prázdný a soubor se nepřepíše."));
  }
}

bool ReleasePhoneData(AppState& state, ErrorSink* ui, const DateTimeSource* today) {
  state.ClearSelectedItems();
  state.Memories.Clear();
  state.MemoriesQueried = false;
  state.ViewReads.fill(ReadOutcome::Done);
  state.MemoryReads.fill(ReadOutcome::Done);
  state.Networks.Available.reset();
  state.Networks.Known.reset();
  state.Networks.Preferred.reset();
  // Stays true with no local list. False therefore means that `state.Local` is set, which the
  // dereference below relies on.
  bool saved = true;
  if (state.Local) saved = SaveLocalPhonebook(*state.Local, ui, today);
  // What could not be saved stays in memory (the user was told); only a
  // list whose file could not be read, and that holds nothing, is let go so
  // that the file is read again.
  if (saved || (state.Local->LoadFailed && state.Local->Entries.empty())) state.Local.reset();
  // The phone's data is dropped whether or not the save succeeded; the result tells only about the
  // local list.
  state.Messages.reset();
  state.PhonePhonebook.reset();
  state.CallLists.reset();
  state.Appointments.reset();
  state.PhoneCards.reset();
  state.ContactRecords.reset();
  return saved;
}

// Sorts pointers to the phone's entries and searches them for each local one, which avoids
// comparing every pair. An entry is missing if any of the five key fields differs. Two equal local
// entries are both found through one phone entry, so the number of copies is not compared.
size_t EntriesMissingFrom(const EntryList& local, const EntryList& phone) {
  auto key = [](const PhonebookEntry& e) {
    return std::tie(e.Memory, e.Index, e.Name, e.Number, e.Vip);
  };
  std::vector<const PhonebookEntry*> sorted;
  sorted.reserve(phone.size());
  for (const PhonebookEntry& entry : phone) sorted.push_back(&entry);
  auto less = [&](const PhonebookEntry* a, const PhonebookEntry* b) { return key(*a) < key(*b); };
  std::sort(sorted.begin(), sorted.end(), less);
  size_t missing = 0;
  for (const PhonebookEntry& entry : local) {
    if (!std::binary_search(sorted.begin(), sorted.end(), &entry, less)) ++missing;
  }
  return missing;
}

bool ReplaceLocalWithPhone(AppState& state, ErrorSink* ui, const DateTimeSource* today) {
  if (!state.Local || !state.PhonePhonebook) return false;
  LocalPhonebook& book = *state.Local;
  // What the user has goes to disk, then beside itself, before it is replaced.
  if (!SaveLocalPhonebook(book, ui, today)) return false;
  // If either copy fails, the replacement stops while the list in memory is still untouched.
  if (!KeepBackup(book.FileName) || !KeepBackup(book.Contacts.Path())) {
    if (ui != nullptr) ui->ShowError(MessageText(kCannotCreateText));
    return false;
  }
  book.Counts = CopyPhoneListTo(*state.PhonePhonebook, book.Entries);
  if (state.PhoneCards) {
    ContactList cards(book.Contacts.Path());
    // Taken by value, so the phone's own cards keep their record numbers.
    for (Contact contact : *state.PhoneCards) {
      contact.RecordNo = -1;  // the table's record of its index is found on save
      cards.Insert(std::move(contact));
    }
    book.Contacts = std::move(cards);
  }
  state.ContactRecords.reset();
  state.ContactsChanged = true;
  // False from here differs from the earlier ones: the list in memory is already the phone's, and
  // the former file contents are in the .bak copies.
  return SaveLocalPhonebook(book, ui, today);
}

}  // namespace kavlor
