#pragma once
// vCalendar 1.0 text of calendar entries: the exact form the phone takes, and
// the reader of the phone's objects.
#include <cstddef>
#include <string>
#include <string_view>

#include "encoding/text.h"
#include "storage/calendar_entry.h"
#include "storage/vcard.h"

namespace kavlor {

// Keyword table of vCalendar content lines (index = position).
enum class VcalKeyword {
  Begin,
  End,
  Categories,
  DtStart,
  DtEnd,
  DAlarm,
  RRule,
  Description,
  Version,
  Status,
  Other
};

struct VcalReader {
  LineSource Source;
  int Category = kValueNone;
  int Kind = kValueNone;
  int Status = kValueNone;
  int Repetition = kValueOnce;
  WeekdayMask Weekdays = 0;
  Text Start;
  Text End;
  Text AlarmText;
  Text RuleText;  // the RRULE value, upper-cased and trimmed
  Text Description;
};

struct VcalWritten {
  size_t Bytes = 0;
  bool Changed = false;  // the entry's Changed flag
};

// Appends the vCalendar text of the entry with this index (nothing for an
// index without entry or an entry of kind 22). Moves a weekly entry's start
// to its first selected weekday and turns repetition 9 into 10, in the list.
// For other programs a description with letters beyond ASCII says
// CHARSET=WINDOWS-1250; the phone gets its own form.
VcalWritten WriteVCalendar(int index, std::string& buffer, CalendarList& list,
                           VcardFor reader = VcardFor::Phone);
// Reads one vCalendar object; sets the list's PhoneHasRichRules when the
// object has DTEND or an RRULE with weekdays.
VcalReader ReadVCalendar(std::string_view data, CalendarList& list);
// Inserts the entry the reader holds, with this index, when its category is
// known; true when an entry was added.
bool CalendarEntryFromVCal(CalendarList& list, int index, const VcalReader& reader);

}  // namespace kavlor
