#include "services/cards_calendar.h"

#include <algorithm>

#include "link/phone_link.h"
#include "storage/local_phonebook.h"
#include "storage/utilities.h"
#include "storage/vcalendar.h"
#include "storage/vcard.h"
#include "texts/message_texts.h"

namespace kavlor {

namespace {

// Errors of single slots stay silent in a bulk read: empty or refused slots
// are ordinary. A silent phone is not: its time-out is shown.
ReadOutcome QuietRead(PhoneLink& link, SlotReader& reader, int slot, std::string& data) {
  const bool showErrors = link.ShowErrors;
  link.ShowErrors = false;
  const ReadOutcome outcome = reader.Read(slot, data);
  // Restored before ShowError below, so the time-out is reported under the caller's setting and
  // not the muted one.
  link.ShowErrors = showErrors;
  if (outcome == ReadOutcome::NotAnswered) link.ShowError(MessageText(2));
  return outcome;
}

// The outcome of a bulk read so far with one slot's; true when the read
// goes on (not after a silent phone or Escape).
bool NextSlot(PhoneLink& link, ReadOutcome& outcome, ReadOutcome slot) {
  // Merged before the tests, so the slot that ends the read still counts in the result.
  outcome = Combine(outcome, slot);
  if (slot == ReadOutcome::NotAnswered) return false;
  if (link.BreakPressed()) {
    outcome = Combine(outcome, ReadOutcome::Stopped);
    return false;
  }
  return true;
}

Text SlotProgress(int slot, int high) {
  return IntToText(slot) + "/" + IntToText(high);
}

// The contact of a record of the contacts table, columns REV .. BDAY.
Contact ContactOfRecord(ContactFileIndex& records, int record, int index) {
  auto column = [&](int number) { return ReadContactColumn(records, number, record); };
  Contact c;
  c.Rev = column(2);
  c.DisplayName = column(3);
  c.Name = column(4);
  c.Address = column(5);
  c.Company = column(6);
  c.TelHome = column(7);
  c.TelWork = column(8);
  c.TelCell = column(9);
  c.TelFax = column(10);
  c.Email = column(11);
  c.Url = column(12);
  c.Category = column(13);
  c.Birthday = column(14);
  c.Index = static_cast<int16_t>(index);
  return c;
}

// The vCard of the record keyed by the index written in decimal; empty when
// the table has none.
std::string CardOfRecord(ContactFileIndex& records, int index) {
  const int record = FindRecordByKey(records, IntToText(index));
  if (record < 0) return {};
  std::string card;
  WriteVCard(ContactOfRecord(records, record, index), card);
  // A card over the capacity comes back empty, just like a missing record, so callers pass it over
  // and never send a truncated card.
  return card.size() <= kObjectCapacity ? card : std::string();
}

// Reads each slot of the object type over the phone's range and hands its
// outcome and data to `take`; a phone that does not offer the type is empty
// (or silent, when the catalogue went unanswered).
template <class Take>
ReadOutcome ReadEverySlot(PhoneObjects& objects, int type, size_t capacity, Take take) {
  PhoneLink& link = objects.Link();
  if (!objects.TypeCheck(type)) {
    return HasObjectStore(link) && link.Outcome() == ReadOutcome::NotAnswered
               ? ReadOutcome::NotAnswered
               : ReadOutcome::Empty;
  }
  const SlotRange range = objects.Catalogue.Range(type);
  link.ResetBreak();
  ReadOutcome outcome = ReadOutcome::Empty;
  std::string data;
  SlotReader reader(objects, type, range, capacity);
  for (int slot = range.Low; slot <= range.High; ++slot) {
    link.ShowProgress(SlotProgress(slot, range.High));
    const ReadOutcome read = QuietRead(link, reader, slot, data);
    take(slot, read, data);
    if (!NextSlot(link, outcome, read)) break;
  }
  return outcome;
}

}  // namespace

ReadOutcome AddCardsMemory(PhoneObjects& objects, PhoneMemories& memories) {
  if (!HasObjectStore(objects.Link())) return ReadOutcome::Empty;
  const ReadOutcome outcome = objects.QueryObjectTypes();
  if (objects.Catalogue.Offers(kObjectVcf))
    memories.SupportedMemories = WithMemory(memories.SupportedMemories, kMemoryAD);
  return outcome;
}

ReadOutcome ReadAllCards(PhoneObjects& objects, ContactList& contacts) {
  return ReadEverySlot(objects, kObjectVcf, kObjectCapacity,
                       [&contacts](int slot, ReadOutcome read, const std::string& data) {
                         if (read == ReadOutcome::Done) {
                           ContactFromVCard(contacts, slot, ReadVCard(data));
                         }
                       });
}

ReadOutcome ReadCardsMemory(PhoneObjects& objects, ContactList& contacts, EntryList& list,
                            PhoneMemories& memories) {
  PhoneLink& link = objects.Link();
  link.TimeoutSeen = false;
  MemoryStatus& status = memories.Status[kMemoryAD];
  // Set before reading, so the memory counts as read even when the read stops early or finds
  // nothing.
  status.Read = true;
  link.ResetBreak();
  // The old contacts go first; a stopped read therefore leaves only the slots reached this time.
  contacts.Clear();
  const ReadOutcome outcome = ReadAllCards(objects, contacts);
  ContactsToEntries(contacts, list);
  const SlotRange range = objects.Catalogue.Range(kObjectVcf);
  status.Used = static_cast<int>(contacts.size());
  // Both ends count: slots 1 to 150 give 150. The lower bound of 0 covers a range whose High lies
  // below its Low.
  status.Total = std::max(0, range.High - range.Low + 1);
  return outcome;
}

CardsWritten WriteCardsMemory(PhoneObjects& objects, EntryList& list, bool onlyChanged,
                              ContactFileIndex& records,
                              std::optional<std::pair<int, int>> indexRange,
                              const PhoneMemories& memories) {
  PhoneLink& link = objects.Link();
  link.TimeoutSeen = false;
  link.ResetBreak();
  CardsWritten result;
  // The AD entries are copied into a separate ordered list, so the loop walks the copy while
  // Changed flags are cleared in `list`.
  EntryList ordered(EntryOrder::ByMemoryIndex);
  for (const PhonebookEntry& entry : list)
    if (entry.Memory == kMemoryAD) ordered.Insert(entry);
  const int total = memories.Status[kMemoryAD].Total;
  int passed = 0;
  for (const PhonebookEntry& entry : ordered) {
    // Without a range each index qualifies. Both limits are included, so 5 to 9 takes five
    // indexes.
    const bool inRange =
        !indexRange || (entry.Index >= indexRange->first && entry.Index <= indexRange->second);
    if ((entry.Changed || !onlyChanged) && inRange) {
      ++passed;
      // "AD 12/150-3": memory, index, size, cards written.
      link.ShowProgress("AD " + IntToText(entry.Index) + "/" + IntToText(total) + "-" +
                        IntToText(passed));
      const std::string card = CardOfRecord(records, entry.Index);
      if (card.empty()) {
        result.Skipped.push_back(entry.Index);
      } else if (objects.WriteObject(kObjectVcf, entry.Index, card) > 0) {
        ++result.Written;
        result.WrittenSlots.push_back(entry.Index);
        // The loop holds a copy, so the original has to be looked up. Only a card that was sent
        // loses its flag; a changed entry that failed or was skipped is taken again by the next
        // changes-only write.
        const int position = list.FindEntry(kMemoryAD, entry.Index);
        if (position >= 0) list.At(static_cast<size_t>(position)).Changed = false;
      } else {
        ++result.Failed;
      }
    }
    if (link.BreakPressed()) break;
  }
  return result;
}

bool DeleteCard(PhoneObjects& objects, int index) {
  if (!HasObjectStore(objects.Link()) || !objects.TypeCheck(kObjectVcf)) return false;
  objects.WriteObject(kObjectVcf, index, {});
  return objects.Link().LastOk;
}

size_t WriteCard(PhoneObjects& objects, ContactFileIndex& records, int slot) {
  const std::string card = CardOfRecord(records, slot);
  // Returns 0 without writing when no card can be built, since an empty write would empty the
  // slot.
  return card.empty() ? 0 : objects.WriteObject(kObjectVcf, slot, card);
}

ReadOutcome ReadAllCalendar(PhoneObjects& objects, std::optional<CalendarList>& calendar) {
  if (!calendar) calendar = NewCalendarList();
  CalendarList& list = *calendar;
  return ReadEverySlot(objects, kObjectVcs, kCalendarCapacity,
                       [&list](int slot, ReadOutcome read, const std::string& data) {
                         if (read == ReadOutcome::Done &&
                             CalendarEntryFromVCal(list, slot, ReadVCalendar(data, list))) {
                           list.PhoneSlots.insert(slot);
                           list.ForeignSlots.erase(slot);
                         } else if (read == ReadOutcome::Done || read == ReadOutcome::Refused) {
                           // An object the program cannot take (or could not read whole)
                           // stays as it is on the phone.
                           list.ForeignSlots.insert(slot);
                         }
                       });
}

CalendarWritten WriteAllCalendar(PhoneObjects& objects, std::optional<CalendarList>& calendar) {
  CalendarWritten result;
  if (!calendar || !objects.TypeCheck(kObjectVcs)) return result;
  CalendarList& list = *calendar;
  const SlotRange range = objects.Catalogue.Range(kObjectVcs);
  PhoneLink& link = objects.Link();
  int written = 0;
  for (int slot = range.Low; slot <= range.High; ++slot) {
    link.ShowProgress(SlotProgress(slot, range.High) + "-" + IntToText(written));
    std::string text;
    const VcalWritten entry = WriteVCalendar(slot, text, list);
    if (FindCalendarEntry(list, slot) >= 0) {
      // After a removal unchanged entries are sent again as well. An empty text is never sent for
      // a listed entry, because that would empty its slot.
      if ((!entry.Changed && !list.EntriesRemoved) || text.empty()) continue;
      ++written;
      if (objects.WriteObject(kObjectVcs, slot, text) > 0) {
        ++result.Written;
        list.PhoneSlots.insert(slot);
        const int position = FindCalendarEntry(list, slot);
        // The flag is cleared on a copy that goes back through Replace, so the list itself makes
        // the change.
        CalendarEntry sent = list[static_cast<size_t>(position)];
        sent.Changed = false;
        list.Replace(static_cast<size_t>(position), std::move(sent));
      } else {
        ++result.Failed;
      }
    } else if (list.PhoneSlots.contains(slot)) {
      // Only a slot that held one of our entries is emptied: objects the
      // program could not read and slots never read stay untouched.
      ++written;
      objects.WriteObject(kObjectVcs, slot, {});
      if (link.LastOk) {
        ++result.Deleted;
        // Forgotten only after the phone confirms; after a failure the slot stays in the set and
        // the next write tries to empty it again.
        list.PhoneSlots.erase(slot);
      } else {
        ++result.Failed;
      }
    }
  }
  list.EntriesRemoved = false;
  return result;
}

}  // namespace kavlor
