/*
 * Keeps calendar entries in a sorted list and turns their stored numbers into vCalendar words or
 * display names. Insert finds the place by binary search, so the order set by Before must hold at
 * all times; entries are handed out as const and changed through Replace. An entry's Index is
 * independent of its position, so the lookups by Index walk the list.
 */
#include "storage/calendar_entry.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>

namespace kavlor {

namespace {

// Start matters only within one Repetition. In its fixed form it sorts by time as plain text:
// 20240131T090000 comes before 20240201T080000.
bool Before(const CalendarEntry& a, const CalendarEntry& b) {
  return std::tie(a.Repetition, a.Start, a.Index) < std::tie(b.Repetition, b.Start, b.Index);
}

}  // namespace

Text CalendarValueText(int number) {
  static constexpr std::array<std::string_view, 22> kValues = {
      "VCALENDAR",   "VEVENT", "VTODO",     "MEETING",     "PHONE CALL", "MISCELLANEOUS",
      "ANNIVERSARY", "",       "D1",        "D7",          "W1",         "MD1",
      "YD1",         "MO",     "TU",        "WE",          "TH",         "FR",
      "SA",          "SU",     "COMPLETED", "NEEDS ACTION"};
  if (number < 0 || number >= static_cast<int>(kValues.size())) return {};
  return Text(kValues[number]);
}

int CalendarList::Insert(CalendarEntry entry) {
  if (entries_.size() >= kMaxEntries) return -1;
  // After entries with equal keys.
  auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, Before);
  // Inserted first: begin() read before the insertion would be stale after
  // a reallocation (the operands of - are evaluated in either order).
  const auto inserted = entries_.insert(at, std::move(entry));
  return static_cast<int>(inserted - entries_.begin());
}

void CalendarList::Remove(size_t position) {
  if (position < entries_.size()) entries_.erase(entries_.begin() + static_cast<long>(position));
}

// Removing first makes room, so a full list of 15000 still takes the replacement. The new position
// can differ from the old one when Repetition, Start or Index changed.
int CalendarList::Replace(size_t position, CalendarEntry entry) {
  Remove(position);
  return Insert(std::move(entry));
}

CalendarList NewCalendarList() {
  return CalendarList();
}

int FindCalendarEntry(const CalendarList& list, int index) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].Index == index) return static_cast<int>(i);
  return -1;
}

// With 1 and 2 in the list and 3 in ForeignSlots the result is 4.
int FirstFreeCalendarIndex(const CalendarList& list) {
  int index = 1;
  while (FindCalendarEntry(list, index) >= 0 || list.ForeignSlots.contains(index)) ++index;
  return index;
}

Text CalendarKindName(int kind) {
  switch (kind) {
    case kValueVevent:
      return MessageText(217);
    case kValueVtodo:
      return MessageText(218);
    default:
      return {};
  }
}

Text CategoryName(int category) {
  switch (category) {
    case kValueMeeting:
      return MessageText(110);
    case kValuePhoneCall:
      return MessageText(108);
    case kValueMiscellaneous:
      return MessageText(107);
    case kValueAnniversary:
      return MessageText(109);
    default:
      return {};
  }
}

Text RepetitionName(int repetition) {
  switch (repetition) {
    case kValueOnce:
      return MessageText(102);
    case kValueDaily:
      return MessageText(103);
    // Both values share one display name, though CalendarValueText keeps them apart as D7 and W1.
    case kValueEvery7Days:
    case kValueWeekly:
      return MessageText(104);
    case kValueMonthly:
      return MessageText(105);
    case kValueYearly:
      return MessageText(106);
    default:
      return {};
  }
}

}  // namespace kavlor
