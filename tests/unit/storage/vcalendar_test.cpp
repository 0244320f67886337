/*
 * Converts calendar entries to vCalendar text and back and compares both sides. An entry goes into
 * a CalendarList, WriteVCalendar finds it by its index and fills a buffer; the other way,
 * ReadVCalendar fills a VcalReader, which CalendarEntryFromVCal turns into an entry of the list.
 * The list also carries PhoneHasRichRules, which reading can set and which decides how a weekly
 * rule is written later. The last tests cover the order of the list, the search for an index and
 * the display names.
 */
#include "storage/vcalendar.h"

#include <gtest/gtest.h>

#include <string>

#include "encoding/code_page_1250.h"
#include "unit/exact_bytes.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// Puts CR LF after each line, the last one too, so an expected text compares equal only if the
// final line is closed as well.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) (text += line) += "\r\n";
  return text;
}

// Reads from an exact-size heap copy, so that AddressSanitizer sees any
// read past the end.
VcalReader Read(std::string_view text, CalendarList& list) {
  const ExactBytes copy(text);
  VcalReader reader = ReadVCalendar(copy.View(), list);
  // The copy is freed on return, so the reader must not leave with a source that still refers to
  // it. The values already read stay usable.
  reader.Source = {};
  return reader;
}

// Index 1 matches the default index of Written, so a test with a single entry need not name it.
// Tests with more entries must set their own.
CalendarEntry Event(int category, std::string start, int repetition = kValueOnce) {
  CalendarEntry e;
  e.Kind = kValueVevent;
  e.Category = category;
  e.Start = std::move(start);
  e.Repetition = repetition;
  e.Index = 1;
  return e;
}

// Takes the list as non-const because writing can change the entry: a weekly one gets its moved
// start stored. The buffer starts empty, so the reported byte count must equal its whole size.
std::string Written(CalendarList& list, int index = 1) {
  std::string buffer;
  VcalWritten written = WriteVCalendar(index, buffer, list);
  EXPECT_EQ(written.Bytes, buffer.size());
  return buffer;
}

// Both alarm lines repeat the start time, and no RRULE appears because the entry happens once. The
// whole text is compared, so the order of the lines is fixed too.
TEST(WriteVCalendar, AMeetingWithAlarm) {
  CalendarList list;
  CalendarEntry e = Event(kValueMeeting, "20021015T090000");
  e.End = "20021015T100000";
  e.Alarm = true;
  e.Description = "Porada";
  e.Changed = true;
  list.Insert(e);
  std::string buffer;
  VcalWritten written = WriteVCalendar(1, buffer, list);
  EXPECT_TRUE(written.Changed);
  EXPECT_EQ(buffer,
            Lines({"BEGIN:VCALENDAR", "VERSION:1.0", "BEGIN:VEVENT", "CATEGORIES:MEETING",
                   "DALARM:20021015T090000", "AALARM:20021015T090000", "DTSTART:20021015T090000",
                   "DTEND:20021015T100000", "DESCRIPTION:Porada", "END:VEVENT", "END:VCALENDAR"}));
}

// The task is given an alarm and a daily repetition on purpose: neither may show up in a VTODO.
// The empty description still gets its line.
TEST(WriteVCalendar, ATaskHasItsStatusAndNoAlarmOrRule) {
  CalendarList list;
  CalendarEntry task = Event(kValueMiscellaneous, "20021015T090000", kValueDaily);
  task.Kind = kValueVtodo;
  task.Status = kValueNeedsAction;
  task.Alarm = true;
  list.Insert(task);
  EXPECT_EQ(Written(list),
            Lines({"BEGIN:VCALENDAR", "VERSION:1.0", "BEGIN:VTODO", "CATEGORIES:MISCELLANEOUS",
                   "STATUS:NEEDS ACTION", "DTSTART:20021015T090000", "DESCRIPTION:", "END:VTODO",
                   "END:VCALENDAR"}));
}

TEST(WriteVCalendar, ATaskReadWithoutStatusIsWrittenWithAnEmptyOne) {
  CalendarList list;
  // The value holds =E9 with no ENCODING parameter and is decoded all the same; E9 is é in code
  // page 1250. The missing END:VCALENDAR does not stop the entry from being taken.
  VcalReader reader = Read(Lines({"BEGIN:VCALENDAR", "BEGIN:VTODO", "CATEGORIES:MISCELLANEOUS",
                                  "DESCRIPTION:Koupit ml=E9ko", "END:VTODO"}),
                           list);
  EXPECT_EQ(reader.Kind, kValueVtodo);
  EXPECT_EQ(reader.Status, kValueNone);
  ASSERT_TRUE(CalendarEntryFromVCal(list, 4, reader));
  EXPECT_EQ(list[0].Description, Utf8ToCp1250("Koupit mléko"));
  // The line breaks on both sides prove that nothing follows the colon.
  EXPECT_NE(Written(list, 4).find("\r\nSTATUS:\r\n"), std::string::npos);
}

// Weekly rules: the start moves to the first chosen weekday (the alarm with
// it), and the rule names the weekdays.
struct WeeklyCase {
  std::string name;
  std::string start;
  WeekdayMask weekdays;
  // When true, the start stays where it is even if its weekday is not among the chosen ones.
  bool richRules;
  std::string expectedStart;
  std::string expectedRule;
};

class WeeklyTest : public testing::TestWithParam<WeeklyCase> {};

// The entry goes in as kValueEvery7Days and must come out of the write as kValueWeekly.
TEST_P(WeeklyTest, MovesTheStartAndWritesTheRule) {
  const WeeklyCase& row = GetParam();
  CalendarList list;
  list.PhoneHasRichRules = row.richRules;
  CalendarEntry e = Event(kValueMeeting, row.start, kValueEvery7Days);
  e.Weekdays = row.weekdays;
  e.Alarm = true;
  list.Insert(e);
  // Has to run before the checks on list[0], since it is the write that stores the moved start and
  // the new repetition in the list.
  std::string text = Written(list);
  EXPECT_NE(text.find("\r\nDALARM:" + row.expectedStart + "\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nDTSTART:" + row.expectedStart + "\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nRRULE:" + row.expectedRule + "\r\n"), std::string::npos) << text;
  EXPECT_EQ(list[0].Start, row.expectedStart);
  EXPECT_EQ(list[0].Repetition, kValueWeekly);
}

// Builds a mask from weekday values, where 13 is Monday and 19 is Sunday.
constexpr WeekdayMask Days(std::initializer_list<int> values) {
  WeekdayMask mask = 0;
  for (int v : values) mask |= WeekdayBit(v);
  return mask;
}

// 15 October 2002 is a Tuesday, so a rule for Friday (17) moves the start three days, to the 18th.
// 31 October is a Thursday and goes four days on to Monday 4 November; Monday 30 December goes six
// days on to Sunday 5 January 2003. With an empty mask the rule takes the start's own weekday, TU.
// The start "2002" is too short to be a stamp and stays as it is, yet its rule is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeeklyTest,
    testing::Values(WeeklyCase{"TuesdayToFriday", "20021015T090000", Days({17}), false,
                               "20021018T090000", "W1 FR"},
                    WeeklyCase{"NoWeekdaysUsesTheStartDay", "20021015T090000", 0, false,
                               "20021015T090000", "W1 TU"},
                    WeeklyCase{"RichRulesKeepTheStart", "20021015T090000", Days({17}), true,
                               "20021015T090000", "W1 FR"},
                    WeeklyCase{"IntoTheNextMonth", "20021031T080000", Days({13, 15}), false,
                               "20021104T080000", "W1 MO WE"},
                    WeeklyCase{"IntoTheNextYear", "20021230T080000", Days({19}), false,
                               "20030105T080000", "W1 SU"},
                    WeeklyCase{"AllSevenDaysAreKept", "20021015T090000",
                               Days({13, 14, 15, 16, 17, 18, 19}), true, "20021015T090000",
                               "W1 MO TU WE TH FR SA SU"},
                    WeeklyCase{"NotAStampIsNotMoved", "2002", Days({17}), false, "2002", "W1 FR"}),
    CaseName());

TEST(ReadVCalendar, AllSevenWeekdaysSurviveAReadAndAWrite) {
  CalendarList list;
  std::string text = Lines({"BEGIN:VCALENDAR", "VERSION:1.0", "BEGIN:VEVENT", "CATEGORIES:MEETING",
                            "DTSTART:20021015T090000", "RRULE:W1 MO TU WE TH FR SA SU",
                            "DESCRIPTION:Denně", "END:VEVENT", "END:VCALENDAR"});
  ASSERT_TRUE(CalendarEntryFromVCal(list, 1, Read(text, list)));
  // This text has no DTEND, so that line is not the only thing that makes the reader set the flag.
  EXPECT_TRUE(list.PhoneHasRichRules);
  EXPECT_EQ(list[0].Repetition, kValueWeekly);
  EXPECT_EQ(list[0].Weekdays, Days({13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(Written(list), text);
}

// The rule says day 15 but the start falls on the 20th; the start wins, and the entry is written
// back as MD1 20. A plain monthly rule does not mark the phone as having rich rules.
TEST(ReadVCalendar, MonthlyTakesTheDayFromTheStart) {
  CalendarList list;
  auto reader = Read(Lines({"BEGIN:VEVENT", "CATEGORIES:MISCELLANEOUS", "DTSTART:20021020T090000",
                            "RRULE:MD1 15", "END:VEVENT"}),
                     list);
  EXPECT_EQ(reader.Repetition, kValueMonthly);
  EXPECT_FALSE(list.PhoneHasRichRules);
  CalendarEntryFromVCal(list, 1, reader);
  EXPECT_NE(Written(list).find("\r\nRRULE:MD1 20\r\n"), std::string::npos);
}

TEST(ReadVCalendar, KeywordsNeedUpperCaseAndACategory) {
  CalendarList list;
  auto lower = Read(Lines({"BEGIN:VEVENT", "CATEGORIES:MEETING", "dtstart:20021015T090000"}), list);
  // The lower case dtstart line is skipped without spoiling the category read before it.
  EXPECT_EQ(lower.Start, "");
  EXPECT_EQ(lower.Category, kValueMeeting);
  EXPECT_FALSE(CalendarEntryFromVCal(list, 1, Read(Lines({"BEGIN:VEVENT", "DTSTART:1"}), list)));
  EXPECT_FALSE(
      CalendarEntryFromVCal(list, 2, Read(Lines({"BEGIN:VEVENT", "CATEGORIES:HOLIDAY"}), list)));
  // An empty category is none, not the value table's nameless entry.
  const auto empty = Read(Lines({"BEGIN:VEVENT", "CATEGORIES:", "DTSTART:20021015T090000"}), list);
  EXPECT_EQ(empty.Category, kValueNone);
  EXPECT_FALSE(CalendarEntryFromVCal(list, 3, empty));
  // None of the refused readers may leave an entry behind in the list.
  EXPECT_TRUE(list.empty());
}

// AALARM alone does not switch the alarm on. DTEND is enough to set PhoneHasRichRules, even
// without any RRULE.
TEST(ReadVCalendar, DtEndMarksRichRulesAndAlarmComesFromDAlarm) {
  CalendarList list;
  auto reader = Read(Lines({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "CATEGORIES:PHONE CALL",
                            "AALARM:20021015T090000", "DTSTART:20021015T090000",
                            "DTEND:20021015T093000", "DESCRIPTION:+420000000001", "END:VEVENT"}),
                     list);
  EXPECT_TRUE(list.PhoneHasRichRules);
  CalendarEntryFromVCal(list, 3, reader);
  EXPECT_FALSE(list[0].Alarm);
  EXPECT_EQ(list[0].Kind, kValueVevent);
  EXPECT_EQ(list[0].End, "20021015T093000");
}

// A description the user typed or another program sent must not add lines;
// long ones from other programs arrive whole and in UTF-8.
TEST(VCalendarDescription, LineBreaksRoundTripInTheSafeForm) {
  CalendarList list;
  CalendarEntry e = Event(kValueMeeting, "20021015T090000");
  e.Description = "Porada\r\nEND:VEVENT\r\n1+1=2";
  list.Insert(e);
  std::string text = Written(list);
  // One line break or '=' turns the whole value into quoted-printable: CR LF becomes =0D=0A and
  // '=' becomes =3D, while '+' stays. END:VEVENT thus remains inside the description line.
  EXPECT_NE(
      text.find("DESCRIPTION;ENCODING=QUOTED-PRINTABLE:Porada=0D=0AEND:VEVENT=0D=0A1+1=3D2\r\n"),
      std::string::npos);
  CalendarList again;
  CalendarEntryFromVCal(again, 1, Read(text, again));
  EXPECT_EQ(again[0].Description, e.Description);

  // The '=' at the line end is a soft break and disappears, but the space before it belongs to the
  // value and separates the two words.
  CalendarList other;
  auto reader = Read(Lines({"BEGIN:VEVENT", "CATEGORIES:MEETING",
                            "DESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Dlouh=C3=A1 =",
                            "porada v Brn=C4=9B", "END:VEVENT"}),
                     other);
  EXPECT_EQ(reader.Description, Utf8ToCp1250("Dlouhá porada v Brně"));
}

TEST(VCalendarRule, AnUnusualRuleIsWrittenBackAsThePhoneSentIt) {
  CalendarList list;
  auto reader = Read(Lines({"BEGIN:VEVENT", "CATEGORIES:MEETING", "DTSTART:20021015T090000",
                            "RRULE:MP1 1+ TU", "END:VEVENT"}),
                     list);
  // The rule fits none of the known repetitions, so the entry must keep its text to be able to
  // write it again.
  EXPECT_EQ(reader.Repetition, kValueNone);
  CalendarEntryFromVCal(list, 1, reader);
  EXPECT_NE(Written(list).find("\r\nRRULE:MP1 1+ TU\r\n"), std::string::npos);
}

TEST(WriteVCalendar, WritesNothingForAMissingIndexOrKind) {
  CalendarList list;
  CalendarEntry none = Event(kValueMeeting, "20021015T090000");
  none.Kind = kValueNone;
  none.Changed = true;
  list.Insert(none);
  std::string buffer;
  // The entry exists but has no kind: nothing is written, yet its Changed flag is still reported.
  // For the missing index 2 the flag is false.
  EXPECT_TRUE(WriteVCalendar(1, buffer, list).Changed);
  EXPECT_FALSE(WriteVCalendar(2, buffer, list).Changed);
  EXPECT_EQ(buffer, "");
}

TEST(CalendarList, OrdersByRepetitionStartAndIndex) {
  CalendarList list;
  list.Insert(Event(kValueMeeting, "20021016T090000"));
  CalendarEntry daily = Event(kValueMeeting, "20020101T090000", kValueDaily);
  daily.Index = 2;
  list.Insert(daily);
  CalendarEntry early = Event(kValueMeeting, "20021015T090000");
  early.Index = 5;
  list.Insert(early);
  ASSERT_EQ(list.size(), 3u);
  // The single entries come first, by start: the 15th (index 5) before the 16th (index 1). The
  // daily entry is last although it starts in January.
  EXPECT_EQ(list[0].Index, 5);
  EXPECT_EQ(list[1].Index, 1);
  EXPECT_EQ(list[2].Index, 2);
  // The result is a position in the list, not an index; -1 means that no entry has that index.
  EXPECT_EQ(FindCalendarEntry(list, 2), 2);
  EXPECT_EQ(FindCalendarEntry(list, 3), -1);
  list.ForeignSlots.insert(3);
  // Indexes 1, 2 and 5 are taken by entries and 3 by a foreign slot, so 4 is the lowest one left.
  EXPECT_EQ(FirstFreeCalendarIndex(list), 4);
}

TEST(CalendarNames, NameTheKnownNumbersOnly) {
  EXPECT_EQ(CategoryName(kValueAnniversary), Utf8ToCp1250("Narozeniny"));
  EXPECT_EQ(RepetitionName(kValueEvery7Days), RepetitionName(kValueWeekly));
  EXPECT_EQ(RepetitionName(kValueOnce), "Jednou");
  EXPECT_EQ(CalendarKindName(kValueVtodo), Utf8ToCp1250("Úkol"));
  EXPECT_EQ(CategoryName(kValueNone), "");
  // 13 is the value of Monday, not of a repetition, so it has no name here.
  EXPECT_EQ(RepetitionName(13), "");
}

}  // namespace
}  // namespace kavlor
