#include "desk/desk_session.h"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "desk/desk_ui.h"
#include "desk/phone_operation.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/cards_calendar.h"
#include "services/objects.h"
#include "services/phonebook.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

constexpr int kDeleteItemQuestion = 35;
constexpr int kDeleteMessageQuestion = 36;
constexpr int kOverwriteQuestion = 39;
constexpr int kCannotCreate = 33;

ViewKind ViewOfList(ItemList list) {
  return list == ItemList::PhonePhonebook ? ViewKind::PhonePhonebook : ViewKind::LocalPhonebook;
}

// The lowest contact index from 1 that neither the list, the local contacts
// nor the contacts table holds.
int FreeContactIndex(const EntryList& list, const ContactList& contacts,
                     const ContactFileIndex& records) {
  std::set<int> used;
  for (const PhonebookEntry& entry : list) {
    if (entry.Memory == kMemoryAD) used.insert(entry.Index);
  }
  for (const Contact& contact : contacts) used.insert(contact.Index);
  int index = 1;
  while (used.contains(index) || records.Find(IntToText(index)) >= 0) ++index;
  return index;
}

// Puts the contact's entry in place of the entries of memory AD at `indexes`.
void PutContactEntry(EntryList& entries, const PhonebookEntry& entry,
                     std::initializer_list<int> indexes) {
  for (int index : indexes) {
    const int position = entries.FindEntry(kMemoryAD, index);
    if (position >= 0) entries.Remove(static_cast<size_t>(position));
  }
  entries.Insert(entry);
}

void RemoveContact(ContactList& contacts, int index) {
  const int position = FindContactPosition(contacts, index);
  if (position >= 0) contacts.Remove(static_cast<size_t>(position));
}

}  // namespace

DeskSession::DeskSession(PhoneLink& link, Settings& settings, const DateTimeSource& clock,
                         DeskUi& ui)
    : link_(link),
      settings_(settings),
      clock_(clock),
      ui_(ui),
      reader_(state_, link, settings, ui, clock) {}

void DeskSession::Prepare(ViewKind view) {
  state_.CurrentView = view;
  reader_.Prepare(view);
}

void DeskSession::LoadLocal() {
  reader_.LoadLocal();
}

bool DeskSession::EnterSimCode(int pinState) {
  return kavlor::EnterSimCode(link_, ui_, pinState);
}

bool DeskSession::Ask(const Text& text) {
  return ui_.AskUser(MessageText(kQuestionCaption), text) == kAnswerOk;
}

// --- entries ---

std::optional<PhonebookEntry> DeskSession::EntryToEdit(const EntryEdit& edit) {
  const EntryList* list = state_.EntryListOf(edit.List);
  if (!list) return std::nullopt;
  if (edit.Position) {
    if (*edit.Position >= list->size()) return std::nullopt;
    return (*list)[*edit.Position];
  }
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Name = edit.Name;
  entry.Number = edit.Number;
  return entry;
}

// The entries the phone holds in `memory`, so that a new entry written from
// the local list takes no used position unasked: the phone list's when it
// saw the whole memory, else read now. None when the phone cannot tell
// (not connected, the read refused or cut short); nothing is written then.
std::optional<EntryList> DeskSession::PhoneHeldEntries(int memory) {
  const MemoryStatus& status = state_.Memories.Status[static_cast<size_t>(memory)];
  EntryList held;
  if (state_.PhonePhonebook && status.Read && status.Total > 0 && status.SeenUpTo >= status.Total) {
    for (const PhonebookEntry& entry : *state_.PhonePhonebook) {
      if (entry.Memory == memory) held.Insert(entry);
    }
    return held;
  }
  // Read aside: the phone list and what it says of the memory stay as they are.
  PhoneMemories seen = state_.Memories;
  ReadOutcome read = ReadOutcome::NotAnswered;
  {
    PhoneOperation phone(link_, ui_);
    if (!phone) return std::nullopt;
    read = ReadPhonebookMemory(link_, held, memory, seen, ConnectionRangeBlock(link_));
  }
  const MemoryStatus& after = seen.Status[static_cast<size_t>(memory)];
  if (ReadSucceeded(read) && after.SeenUpTo >= after.Total) return held;
  ui_.ShowError(
      Utf8ToCp1250("Nepodařilo se zjistit, které pozice telefon obsadil; položka zůstává jen v "
                   "lokálním seznamu."));
  return std::nullopt;
}

bool DeskSession::SaveEntry(const EntryEdit& edit, const EntryFields& typed) {
  EntryList* list = state_.EntryListOf(edit.List);
  const std::optional<PhonebookEntry> shown = EntryToEdit(edit);
  if (!list || !shown) return false;
  PhonebookEntry entry = *shown;
  const PhonebookEntry original = entry;
  const int memory = typed.Memory;
  const bool phoneList = edit.List == ItemList::PhonePhonebook;
  // Written from the local list: the phone's positions are taken too.
  const bool toPhone = edit.WriteToPhone && !phoneList;
  const std::optional<EntryList> phoneHeld = toPhone ? PhoneHeldEntries(memory) : std::nullopt;
  EntryList taken = *list;
  if (phoneHeld) taken.InsertAll({phoneHeld->begin(), phoneHeld->end()});
  // Without a typed index the first free one; the entry's own place counts as free.
  int index = typed.Index ? *typed.Index : taken.FirstFreeIndex(memory);
  if (!typed.Index && edit.Position && memory == original.Memory) {
    index = std::min(index, static_cast<int>(original.Index));
  }
  const bool moved = !edit.Position || index != original.Index || memory != original.Memory;
  int other = moved ? list->FindEntry(memory, index) : -1;
  if (edit.Position && other == static_cast<int>(*edit.Position)) other = -1;
  const bool phoneOther = moved && phoneHeld && phoneHeld->FindEntry(memory, index) >= 0;
  if ((other >= 0 || phoneOther) && !Ask(MessageText(kOverwriteQuestion))) return false;
  entry.Name = typed.Name.substr(0, kMaxEntryText);
  entry.Number = typed.Number.substr(0, kMaxEntryText);
  entry.Memory = static_cast<uint8_t>(memory);
  entry.Index = static_cast<int16_t>(index);
  entry.Vip = typed.Vip;
  entry.Changed = true;

  // The phone list shows what the phone holds: it changes only after the
  // phone took the entry, and the old copy leaves it only once the phone
  // deleted it. The local list keeps what was typed whatever the phone says.
  bool written = false;
  bool oldGone = true;
  auto write = [&] {
    PhoneOperation phone(link_, ui_);
    if (!phone) return;
    written = WriteOneEntry(link_, entry);
    if (written && edit.Position && moved) {
      oldGone = DeleteOneEntry(link_, original.Memory, original.Index);
    }
  };
  if (edit.WriteToPhone && phoneList) {
    write();
    if (!written) return false;  // the write told why
    if (edit.Position && moved && oldGone) {
      DropEmptiedEntry(*list, state_.Memories, original.Memory, original.Index);
    }
    PutTakenEntry(*list, state_.Memories, entry);
  } else {
    std::optional<size_t> position = edit.Position;
    if (other >= 0) {
      list->Remove(static_cast<size_t>(other));
      if (position && static_cast<size_t>(other) < *position) --*position;
    }
    if (position) list->Remove(*position);
    list->Insert(entry);
  }
  if (edit.Position && entry.Number != original.Number) {
    CarryNumberToContacts(original.Number, entry.Number, entry.Vip);
  }
  if (edit.List == ItemList::LocalPhonebook && state_.Local) {
    state_.Local->Counts = state_.Local->Entries.CountByMemory();
  }
  state_.ClearSelection();
  if (toPhone && phoneHeld) {
    write();
    // The phone list, when it shows the memory read, learns of what the
    // phone took in its place.
    if (written && state_.PhonePhonebook &&
        state_.Memories.Status[static_cast<size_t>(memory)].Read) {
      PutTakenEntry(*state_.PhonePhonebook, state_.Memories, entry);
    }
  }
  ui_.DataChanged(ViewOfList(edit.List));
  return true;
}

// --- contacts ---

// Saves the local contacts into their table; the records map is built anew
// on its next use.
bool DeskSession::StoreContacts() {
  ContactList& contacts = state_.Local->Contacts;
  const bool saved = SaveContacts(contacts, &clock_);
  state_.ContactRecords.reset();
  state_.ContactsChanged = true;
  if (!saved) ui_.ShowError(MessageText(kCannotCreate) + ": " + contacts.Path());
  return saved;
}

std::optional<Contact> DeskSession::ContactToEdit(const ContactEdit& edit) {
  EnsureLocalPhonebook(state_, settings_.LocalPhoneDir, &clock_);
  EntryList* list = state_.EntryListOf(edit.List);
  if (!list || !state_.Local) return std::nullopt;
  Contact contact;
  if (!edit.Position) return contact;
  if (*edit.Position >= list->size() || (*list)[*edit.Position].Memory != kMemoryAD) {
    return std::nullopt;
  }
  // An edited contact shows its record: the card read from the phone in the
  // phone list, else the contacts table's; an entry without either shows
  // its name and number.
  const PhonebookEntry& original = (*list)[*edit.Position];
  const bool phoneList = edit.List == ItemList::PhonePhonebook;
  const ContactList* sources[] = {phoneList && state_.PhoneCards ? &*state_.PhoneCards : nullptr,
                                  &state_.Local->Contacts};
  bool found = false;
  for (const ContactList* source : sources) {
    const int position = source ? FindContactPosition(*source, original.Index) : -1;
    if (position < 0) continue;
    contact = (*source)[static_cast<size_t>(position)];
    found = true;
    break;
  }
  if (!found) {
    contact.DisplayName = original.Name;
    contact.Name = original.Name;
    contact.TelCell = original.Number;
    contact.Category = original.Vip ? "VIP" : "";
  }
  contact.Index = original.Index;
  return contact;
}

bool DeskSession::SaveContact(const ContactEdit& edit, const Contact& typed,
                              std::optional<int> typedIndex) {
  if (!ContactToEdit(edit)) return false;
  EntryList* list = state_.EntryListOf(edit.List);
  ContactList& contacts = state_.Local->Contacts;
  const bool phoneList = edit.List == ItemList::PhonePhonebook;
  PhonebookEntry original;
  original.Memory = kMemoryAD;
  if (edit.Position) original = (*list)[*edit.Position];

  // An edited contact keeps its index when the field is emptied.
  ContactFileIndex records = BuildContactFileIndex(contacts.Path());
  const int index = typedIndex      ? *typedIndex
                    : edit.Position ? original.Index
                                    : FreeContactIndex(*list, contacts, records);
  const bool moved = edit.Position && index != original.Index;
  const bool otherIndex = !edit.Position || moved;
  if (typedIndex && otherIndex &&
      (list->FindEntry(kMemoryAD, index) >= 0 || FindContactPosition(contacts, index) >= 0)) {
    if (!Ask(MessageText(kOverwriteQuestion))) return false;
    // The contact given up leaves the table too, so that the index is ours.
    RemoveContact(contacts, index);
    ReleaseContactRecord(records, IntToText(index), &clock_);
  }

  Contact saved = typed;
  saved.Index = static_cast<int16_t>(index);
  saved.Rev = StampFormat(clock_.Now());
  // The record it had is overwritten, a new contact gets one.
  saved.RecordNo = -1;
  if (edit.Position) {
    const int local = FindContactPosition(contacts, original.Index);
    if (local >= 0) {
      saved.RecordNo = contacts[static_cast<size_t>(local)].RecordNo;
      contacts.Remove(static_cast<size_t>(local));
    }
  }
  contacts.Insert(saved);

  // The local list and the table keep what was typed, whatever the phone
  // says; they are where the card is made from.
  PhonebookEntry entry = EntryOfContact(saved);
  entry.Changed = true;
  const int before = edit.Position ? original.Index : index;
  PutContactEntry(state_.Local->Entries, entry, {before, index});
  state_.Local->Counts = state_.Local->Entries.CountByMemory();
  const bool stored = StoreContacts();

  bool written = false;
  bool oldGone = false;
  if (edit.WriteToPhone && stored) {
    PhoneOperation phone(link_, ui_);
    if (phone) {
      PhoneObjects objects(link_);
      state_.ContactRecords = BuildContactFileIndex(contacts.Path());
      written = WriteCard(objects, *state_.ContactRecords, index) > 0;
      // The old card goes only once the new one is on the phone.
      oldGone = written && moved && DeleteCard(objects, original.Index);
    }
  }
  // The phone list shows what the phone holds: only what it took.
  if (phoneList && written) {
    if (oldGone) DropEmptiedEntry(*list, state_.Memories, kMemoryAD, original.Index);
    PutTakenEntry(*list, state_.Memories, entry);
    if (state_.PhoneCards) {
      RemoveContact(*state_.PhoneCards, index);
      if (oldGone) RemoveContact(*state_.PhoneCards, original.Index);
      Contact card = saved;
      card.RecordNo = -1;
      state_.PhoneCards->Insert(std::move(card));
    }
  }
  state_.ClearSelection();
  ui_.DataChanged(ViewOfList(edit.List));
  return true;
}

// An entry's number changed from `oldNumber` to `newNumber`: the local
// contacts that hold the old number get the new one and the entry's VIP
// mark, and the contacts table is saved.
void DeskSession::CarryNumberToContacts(const Text& oldNumber, const Text& newNumber, bool vip) {
  if (!state_.Local || Trim(oldNumber).empty() || oldNumber == newNumber) return;
  ContactList& contacts = state_.Local->Contacts;
  bool changed = false;
  for (size_t i = 0; i < contacts.size(); ++i) {
    Contact& contact = contacts.At(i);
    bool holds = false;
    for (Text Contact::*column :
         {&Contact::TelCell, &Contact::TelHome, &Contact::TelWork, &Contact::TelFax}) {
      if (contact.*column != oldNumber) continue;
      contact.*column = newNumber;
      holds = true;
    }
    if (!holds) continue;
    contact.Category = CategoryWithVip(contact.Category, vip);
    contact.Rev = StampFormat(clock_.Now());
    PhonebookEntry entry = EntryOfContact(contact);
    entry.Changed = true;
    PutContactEntry(state_.Local->Entries, entry, {contact.Index});
    changed = true;
  }
  if (changed) StoreContacts();
}

// --- deleting ---

// Deletes the selected phonebook entry; in the phone view the phone
// deletes it first and the list follows only what the phone confirmed.
void DeskSession::DeleteEntryItem() {
  const PhonebookEntry* selected = state_.Entry();
  const ItemRef ref = state_.SelectedEntry;
  EntryList* list = state_.EntryListOf(ref.List);
  if (!selected || !list || ref.List == ItemList::CallLists) return;
  if (!Ask(MessageText(kDeleteItemQuestion))) return;
  const PhonebookEntry entry = *selected;
  if (ref.List == ItemList::PhonePhonebook) {
    bool deleted = false;
    {
      // The refusal is told once, below, with what it means for the list.
      PhoneOperation phone(link_, ui_, PhoneOperation::Errors::Quiet);
      if (!phone) return;
      if (entry.Memory == kMemoryAD) {
        PhoneObjects objects(link_);
        deleted = DeleteCard(objects, entry.Index);
      } else {
        deleted = DeleteOneEntry(link_, entry.Memory, entry.Index);
      }
    }
    if (!deleted) {
      ui_.ShowError(Utf8ToCp1250("Telefon položku nesmazal; v seznamu zůstává."));
      return;
    }
    state_.Memories.CountChange(entry.Memory, -1);
  }
  list->Remove(ref.Position);
  if (ref.List == ItemList::LocalPhonebook && state_.Local) {
    if (entry.Memory == kMemoryAD) {
      RemoveContact(state_.Local->Contacts, entry.Index);
      // Saving keeps the records of contacts that left the list: the
      // record is freed here, or the contact would be back at the next load.
      ContactFileIndex records = BuildContactFileIndex(state_.Local->Contacts.Path());
      ReleaseContactRecord(records, IntToText(entry.Index), &clock_);
      state_.ContactRecords.reset();
      state_.ContactsChanged = true;
    }
    state_.Local->Counts = state_.Local->Entries.CountByMemory();
  }
  state_.ClearSelection();
  ui_.DataChanged(ViewOfList(ref.List));
}

void DeskSession::DeleteItem() {
  const ViewKind view = state_.CurrentView;
  if (view == ViewKind::LocalPhonebook || view == ViewKind::PhonePhonebook) {
    DeleteEntryItem();
    return;
  }
  const bool appointment = view == ViewKind::Appointments && state_.Appointment();
  const bool oper = view == ViewKind::Networks && state_.Operator();
  if (!appointment && !oper) return;
  if (!Ask(MessageText(kDeleteItemQuestion))) return;
  if (appointment) {
    state_.Appointments->Remove(state_.SelectedAppointment.Position);
    state_.Appointments->EntriesRemoved = true;
  } else {
    // It leaves the phone with the next sending of the operators.
    state_.Networks.Preferred->Remove(state_.SelectedOperator.Position);
  }
  state_.ClearSelection();
  ui_.DataChanged(view);
}

// Every part recorded with the message leaves the phone; the record leaves
// the list only when the phone deleted all of them.
void DeskSession::DeleteMessage() {
  if (!state_.Message() || !state_.Messages) return;
  if (!Ask(MessageText(kDeleteMessageQuestion))) return;
  const size_t position = state_.SelectedMessage.Position;
  bool deleted = false;
  {
    PhoneOperation phone(link_, ui_, PhoneOperation::Errors::Quiet);  // told once, below
    if (!phone) return;
    deleted = kavlor::DeleteMessage(link_, *state_.Messages, position);
  }
  if (!deleted) {
    ui_.ShowError(
        Utf8ToCp1250("Telefon nesmazal všechny části zprávy; zbylé zůstávají v seznamu."));
  }
  state_.ClearSelection();
  ui_.DataChanged(ViewKind::Messages);
}

}  // namespace kavlor
