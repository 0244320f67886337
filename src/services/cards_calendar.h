#pragma once
// The phone's business cards (phonebook memory "AD") and its calendar, kept as
// vCard and vCalendar objects of the object store.
#include <optional>
#include <utility>
#include <vector>

#include "services/objects.h"
#include "storage/calendar_entry.h"
#include "storage/contacts_db.h"
#include "storage/phonebook_entry.h"

namespace kavlor {

// Adds memory "AD" to the supported memories when the phone keeps vCards;
// the outcome of the catalogue query.
ReadOutcome AddCardsMemory(PhoneObjects& objects, PhoneMemories& memories);
// Reads every card slot into `contacts`. A slot the phone refused is passed
// over (the outcome is then Refused); a silent phone or Escape ends the read
// (NotAnswered, Stopped) with the time-out shown.
ReadOutcome ReadAllCards(PhoneObjects& objects, ContactList& contacts);
// Reads memory "AD": the contacts afresh, one entry per contact in `list`,
// and the memory's used count and size.
ReadOutcome ReadCardsMemory(PhoneObjects& objects, ContactList& contacts, EntryList& list,
                            PhoneMemories& memories);

struct CardsWritten {
  int Written = 0;                // cards the phone took
  int Failed = 0;                 // cards the phone refused (reported by the write)
  std::vector<int> WrittenSlots;  // the indices of the cards the phone took
  // Entries passed over: the contacts table has no record for their index.
  std::vector<int> Skipped;
};
// Writes the cards of memory "AD" of `list` (only those marked Changed when
// `onlyChanged`) from their records in the contacts table; an entry's
// Changed is cleared once its card was written. `indexRange` limits the
// indices when the send dialog's range switch is on.
CardsWritten WriteCardsMemory(PhoneObjects& objects, EntryList& list, bool onlyChanged,
                              ContactFileIndex& records,
                              std::optional<std::pair<int, int>> indexRange,
                              const PhoneMemories& memories);
// Deletes card `index` on the phone; true when the phone confirmed.
bool DeleteCard(PhoneObjects& objects, int index);
// Writes the card of `slot` from its record in the contacts table; the
// length written, 0 when there is no record or the write failed.
size_t WriteCard(PhoneObjects& objects, ContactFileIndex& records, int slot);

// Reads every calendar slot into the list (created when absent); outcomes as
// ReadAllCards.
ReadOutcome ReadAllCalendar(PhoneObjects& objects, std::optional<CalendarList>& calendar);

struct CalendarWritten {
  int Written = 0;  // entries the phone took
  int Deleted = 0;  // slots emptied on the phone
  int Failed = 0;
};
// Writes the changed entries (every entry after a deletion) and empties the
// slots whose entries the user removed.
CalendarWritten WriteAllCalendar(PhoneObjects& objects, std::optional<CalendarList>& calendar);

}  // namespace kavlor
