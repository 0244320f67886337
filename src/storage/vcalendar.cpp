/*
 * Converts calendar entries to and from vCalendar 1.0 text, one entry per call. Writing takes a
 * copy of the entry, adapts its start and repetition, appends the lines to the buffer and stores
 * the copy back only if it was adapted. Reading has two steps: ReadVCalendar collects the raw
 * fields up to the first END line, and CalendarEntryFromVCal builds an entry from them and inserts
 * it. The list's PhoneHasRichRules flag links both directions: reading sets it, and writing then
 * leaves the start date where it is.
 */
#include "storage/vcalendar.h"

#include <algorithm>
#include <array>
#include <optional>

#include "storage/utilities.h"

namespace kavlor {

namespace {

constexpr size_t kMaxHead = 50;
constexpr size_t kMaxDescription = 128;
constexpr size_t kStampLength = 15;

// The position in the table is cast to the enumerator, so both must keep the same order. A head
// that is not listed, such as AALARM, becomes Other and is skipped.
VcalKeyword KeywordOf(std::string_view head) {
  static constexpr std::array<std::string_view, 10> kKeywords = {
      "BEGIN",  "END",   "CATEGORIES",  "DTSTART", "DTEND",
      "DALARM", "RRULE", "DESCRIPTION", "VERSION", "STATUS"};
  for (size_t i = 0; i < kKeywords.size(); ++i)
    if (head == kKeywords[i]) return static_cast<VcalKeyword>(i);
  return VcalKeyword::Other;
}

// Number of a text in the value table; 22 when it is not there.
int ValueNumber(std::string_view text) {
  for (int number = 0; number < kValueNone; ++number)
    if (text == CalendarValueText(number)) return number;
  return kValueNone;
}

Text Cut(std::string_view text, size_t length) {
  return Text(text.substr(0, length));
}

// DaysInMonth returns 0 for a month or year out of range, so this also rejects stamps whose parts
// were read as 0.
bool IsValidDate(const DateTime& stamp) {
  const int days = DaysInMonth(stamp.month, stamp.year);
  return days > 0 && stamp.day >= 1 && stamp.day <= days;
}

// The weekday (1 Monday .. 7 Sunday) of a stamp's date.
std::optional<int> StampWeekday(std::string_view start) {
  auto stamp = StampParse(start);
  if (!stamp || !IsValidDate(*stamp)) return std::nullopt;
  return DayOfWeek(stamp->day, stamp->month, stamp->year);
}

// Gives 1 Monday .. 7 Sunday, or 0 for an empty mask; WriteVCalendar tests the mask before this is
// reached.
int FirstWeekday(WeekdayMask weekdays) {
  for (int value = kValueMonday; value <= kValueSunday; ++value)
    if ((weekdays & WeekdayBit(value)) != 0) return value - kValueMonday + 1;
  return 0;
}

// The start moved forward to the first selected weekday; unchanged when it
// is not a valid stamp.
Text MovedToWeekday(const Text& start, WeekdayMask weekdays) {
  auto stamp = StampParse(start);
  auto weekday = StampWeekday(start);
  if (!stamp || !weekday) return start;
  // Adding 7 keeps the shift within 0..6. The target is the lowest selected weekday, not the
  // nearest: from a Wednesday with Monday and Friday selected it is (1 - 3 + 7) % 7 = 5 days, to
  // the next Monday.
  stamp->day += (FirstWeekday(weekdays) - *weekday + 7) % 7;
  // A shift of at most 6 days crosses one month end at most. 30.12.2002 plus 3 becomes day 33,
  // then 2.1.2003.
  if (int days = DaysInMonth(stamp->month, stamp->year); stamp->day > days) {
    stamp->day -= days;
    if (++stamp->month > 12) {
      stamp->month = 1;
      ++stamp->year;
    }
  }
  // Whatever follows the 15 stamp characters is kept, such as a trailing "Z". A parsed stamp is at
  // least that long, so substr cannot throw.
  return StampFormat(*stamp) + start.substr(kStampLength);
}

Text RuleText(const CalendarEntry& entry) {
  const int repetition = entry.Repetition;
  // A repetition outside the known range goes back as the rule text that CalendarEntryFromVCal
  // kept for it.
  if ((repetition < kValueOnce || repetition > kValueYearly) && !entry.Rule.empty())
    return entry.Rule;
  Text rule = CalendarValueText(repetition);
  if (repetition == kValueWeekly && entry.Weekdays != 0) {
    for (int value = kValueMonday; value <= kValueSunday; ++value)
      if (entry.HasWeekday(value)) rule += " " + CalendarValueText(value);
  } else if (repetition == kValueWeekly) {
    // With no weekday selected, the rule names the weekday of the start; an invalid start leaves
    // the rule without one.
    if (auto weekday = StampWeekday(entry.Start))
      rule += " " + CalendarValueText(kValueMonday + *weekday - 1);
  } else if (repetition == kValueMonthly) {
    if (auto stamp = StampParse(entry.Start)) rule += " " + IntToText(stamp->day);
  }
  return rule;
}

}  // namespace

VcalWritten WriteVCalendar(int index, std::string& buffer, CalendarList& list,
                           VcardFor reader) {
  VcalWritten written;
  const int position = FindCalendarEntry(list, index);
  if (position < 0) return written;
  CalendarEntry entry = list[static_cast<size_t>(position)];
  written.Changed = entry.Changed;
  if (entry.Kind == kValueNone) return written;

  const bool task = entry.Kind == kValueVtodo;
  bool modified = false;
  // The alarm rings at the start, so the start is moved before either is
  // written.
  if (!entry.Start.empty() &&
      (entry.Repetition == kValueEvery7Days || entry.Repetition == kValueWeekly) &&
      !list.PhoneHasRichRules && entry.Weekdays != 0) {
    Text moved = MovedToWeekday(entry.Start, entry.Weekdays);
    modified = moved != entry.Start;
    entry.Start = moved;
  }
  // This comes after the weekday move, which accepts both repetitions, and before the rule is
  // written, because RuleText adds weekdays only for kValueWeekly.
  if (entry.Repetition == kValueEvery7Days && !task) {
    entry.Repetition = kValueWeekly;
    modified = true;
  }

  // The buffer may already hold other text, so Bytes is counted from here.
  const size_t before = buffer.size();
  buffer += "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
  Text type = entry.Kind == kValueVevent ? "VEVENT" : task ? "VTODO" : "";
  if (!type.empty()) buffer += "BEGIN:" + type + "\r\n";
  AppendContentLine(buffer, "CATEGORIES", CalendarValueText(entry.Category), false);
  if (task) AppendContentLine(buffer, "STATUS", CalendarValueText(entry.Status), false);
  if (entry.Alarm && !task) {
    AppendContentLine(buffer, "DALARM", entry.Start, false);
    AppendContentLine(buffer, "AALARM", entry.Start, false);
  }
  if (!entry.Start.empty()) {
    AppendContentLine(buffer, "DTSTART", entry.Start, false);
    if (!entry.End.empty() && entry.End != entry.Start)
      AppendContentLine(buffer, "DTEND", entry.End, false);
  }
  // The whole rule is written: cut to 20 characters, a rule with all seven
  // weekdays would lose Sunday.
  if (entry.Repetition != kValueOnce && !task)
    AppendContentLine(buffer, "RRULE", RuleText(entry), false);
  // The cast matters where char is signed: bytes from 0x80 up would be negative and never match.
  const bool beyondAscii =
      std::any_of(entry.Description.begin(), entry.Description.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  AppendContentLine(buffer,
                    reader == VcardFor::OtherPrograms && beyondAscii
                        ? "DESCRIPTION;CHARSET=WINDOWS-1250"
                        : "DESCRIPTION",
                    entry.Description, true);
  if (!type.empty()) buffer += "END:" + type + "\r\n";
  buffer += "END:VCALENDAR\r\n";
  written.Bytes = buffer.size() - before;

  // The list takes over the moved start and changed repetition, so it agrees with what was
  // written. The entry is moved from, so this has to stay the last use of it.
  if (modified) list.Replace(static_cast<size_t>(position), std::move(entry));
  return written;
}

VcalReader ReadVCalendar(std::string_view data, CalendarList& list) {
  VcalReader reader;
  reader.Source.Data = data;
  while (true) {
    ContentLine line = ReadContentLine(reader.Source, false);
    std::string_view head = std::string_view(line.Head).substr(0, kMaxHead);
    // Parameters are cut off before the lookup, so "DESCRIPTION;CHARSET=WINDOWS-1250" is still
    // found as DESCRIPTION.
    const VcalKeyword keyword = KeywordOf(Trim(head.substr(0, head.find(';'))));
    // The upper-cased, trimmed value, for the keywords whose value is looked
    // up in the value table.
    const Text key = Cut(UpperCaseAscii(Trim(line.Value)), kMaxHead);
    bool stop = false;
    switch (keyword) {
      case VcalKeyword::Begin:
        // A later BEGIN overwrites an earlier one, so the kind of the inner block replaces that of
        // the enclosing VCALENDAR.
        reader.Kind = ValueNumber(key);
        break;
      case VcalKeyword::End:
        // Any END stops the reading, so with a nested block the outer END line stays unread in the
        // source.
        stop = true;
        break;
      case VcalKeyword::Categories:
        // The value table holds an empty text too; an empty value names no category.
        reader.Category = key.empty() ? kValueNone : ValueNumber(key);
        break;
      case VcalKeyword::DtStart:
        reader.Start = Cut(line.Value, 20);
        break;
      case VcalKeyword::DtEnd:
        reader.End = Cut(line.Value, 20);
        list.PhoneHasRichRules = true;
        break;
      case VcalKeyword::DAlarm:
        reader.AlarmText = Cut(line.Value, 20);
        break;
      case VcalKeyword::RRule: {
        Text rule = key;
        WeekdayMask weekdays = 0;
        // The first three characters hold the repetition and the rest its days: "W1 MO WE" splits
        // into "W1" and "MO WE". A rule of three characters or fewer has no days.
        if (rule.size() > 3) {
          Text days = Trim(std::string_view(rule).substr(3));
          for (int value = kValueMonday; value <= kValueSunday; ++value)
            if (days.find(CalendarValueText(value)) != Text::npos) weekdays |= WeekdayBit(value);
          rule = Trim(std::string_view(rule).substr(0, 3));
        }
        // The whole rule is kept beside the split parts, for a repetition the entry cannot
        // express.
        reader.RuleText = key;
        reader.Repetition = ValueNumber(rule);
        reader.Weekdays = weekdays;
        if (weekdays != 0) list.PhoneHasRichRules = true;
        break;
      }
      case VcalKeyword::Description:
        reader.Description = DecodeContentValue(line, false, true);
        break;
      case VcalKeyword::Status:
        reader.Status = ValueNumber(key);
        break;
      case VcalKeyword::Version:
      case VcalKeyword::Other:
        break;
    }
    // The end of the data is tested after the switch, so a last line without a line end still
    // counts.
    if (stop || reader.Source.End) break;
  }
  return reader;
}

bool CalendarEntryFromVCal(CalendarList& list, int index, const VcalReader& reader) {
  // Without a known category nothing is inserted and the list stays as it was.
  if (reader.Category == kValueNone) return false;
  CalendarEntry entry;
  entry.Category = reader.Category;
  entry.Kind = reader.Kind;
  entry.Status = reader.Status;
  entry.Repetition = reader.Repetition;
  entry.Weekdays = reader.Weekdays;
  entry.Start = reader.Start;
  entry.End = reader.End;
  entry.Description = Cut(reader.Description, kMaxDescription);
  // The same range test as in RuleText, so a rule is stored exactly when writing would need it.
  if (entry.Repetition < kValueOnce || entry.Repetition > kValueYearly)
    entry.Rule = reader.RuleText;
  entry.Alarm = !reader.AlarmText.empty();
  entry.Index = static_cast<int16_t>(index);
  entry.Changed = false;
  return list.Insert(std::move(entry)) >= 0;
}

}  // namespace kavlor
