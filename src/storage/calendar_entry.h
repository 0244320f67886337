#pragma once
// Calendar entries of the phone and the sorted list that holds them.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "encoding/text.h"
#include "texts/message_texts.h"

namespace kavlor {

// Numbers of the vCalendar value table; entries store these numbers.
enum CalendarValue : int {
  kValueVcalendar = 0,
  kValueVevent = 1,
  kValueVtodo = 2,
  kValueMeeting = 3,
  kValuePhoneCall = 4,
  kValueMiscellaneous = 5,
  kValueAnniversary = 6,
  kValueOnce = 7,
  kValueDaily = 8,
  kValueEvery7Days = 9,
  kValueWeekly = 10,
  kValueMonthly = 11,
  kValueYearly = 12,
  kValueMonday = 13,  // .. 19 Sunday
  kValueSunday = 19,
  kValueCompleted = 20,
  kValueNeedsAction = 21,
  kValueNone = 22,
};

// The text of a value number; empty for 7, 22 and numbers outside the table.
Text CalendarValueText(int number);

struct CalendarEntry {
  // Selected weekdays of a weekly repetition: bit v for the value v, 13
  // Monday .. 19 Sunday.
  WeekdayMask Weekdays = 0;
  int Repetition = kValueOnce;  // 7..12, another number for an unusual rule
  int Kind = kValueNone;        // 1 event, 2 task
  int Status = kValueNone;      // 20 completed, 21 needs action (tasks)
  int Category = kValueNone;    // 3 meeting, 4 call, 5 memo, 6 birthday
  Text Start;                   // YYYYMMDDThhmmss, at most 20 characters
  Text End;                     // same form, or empty
  Text Description;             // at most 128 characters
  // The rule as the phone sent it; written back unchanged for an unusual
  // repetition, which the value table cannot express.
  Text Rule;
  bool Alarm = false;
  int16_t Index = 0;  // slot in the phone's calendar store
  bool Changed = false;

  bool HasWeekday(int value) const {
    return value >= kValueMonday && value <= kValueSunday && (Weekdays & WeekdayBit(value)) != 0;
  }
};

// Ordered by Repetition, then Start (as text), then Index; at most 15000
// entries.
class CalendarList {
 public:
  static constexpr size_t kMaxEntries = 15000;

  // Set when an entry read from the phone had DTEND or an RRULE with
  // weekdays: the phone keeps such rules itself.
  bool PhoneHasRichRules = false;
  // Set when the user deleted or replaced an entry since the last send.
  bool EntriesRemoved = false;
  // Slots that held an entry of this list on the phone at the last read or
  // send; only these may be emptied when their entry is gone.
  std::set<int> PhoneSlots;
  // Slots holding objects the program could not take (unknown category);
  // never overwritten by a new entry, never emptied.
  std::set<int> ForeignSlots;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const CalendarEntry& operator[](size_t position) const { return entries_[position]; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // Position of the new entry, or -1 when the list is full.
  int Insert(CalendarEntry entry);
  void Remove(size_t position);
  // Replaces the entry at `position` and restores the order; its new position.
  int Replace(size_t position, CalendarEntry entry);
  void Clear() { *this = CalendarList(); }

 private:
  std::vector<CalendarEntry> entries_;
};

CalendarList NewCalendarList();
// Position of the entry with this index, or -1.
int FindCalendarEntry(const CalendarList& list, int index);
// The smallest index from 1 up that no entry (and no foreign object) uses.
int FirstFreeCalendarIndex(const CalendarList& list);

// Display names; empty for numbers without one.
Text CalendarKindName(int kind);
Text CategoryName(int category);
Text RepetitionName(int repetition);

}  // namespace kavlor
