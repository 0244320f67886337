/*
 * Pins the Czech texts shown to the user, byte for byte: the numbered messages, the small tables
 * from a code to a name, the names of weekday sets and the words of the list menu. Each group is a
 * table of named rows, and a parameterized test passes every row to the function under test and
 * compares the result. The numbered messages are also swept as a whole, which covers the numbers
 * that have no row of their own. No state is shared, so a row can be added or changed alone, but a
 * text reworded in the program has to be reworded here too.
 */
#include "texts/message_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// Expected values are code page 1250 bytes, so a text kept in UTF-8 or
// converted wrongly fails.
struct NumberedCase {
  const char* name;
  int number;
  const char* cp1250;
};

class MessageTextTest : public testing::TestWithParam<NumberedCase> {};

TEST_P(MessageTextTest, IsExactText) {
  EXPECT_EQ(MessageText(GetParam().number), GetParam().cp1250);
}

// Spaces at the start, at the end and doubled inside belong to the texts and must not be tidied
// away. A number whose text is empty, a gap in the numbering and a number outside the table all
// give the same empty text, so a caller cannot tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Texts, MessageTextTest,
    testing::Values(
        NumberedCase{"First", 0, "Verze"}, NumberedCase{"Timeout", 2, "Timeout"},
        NumberedCase{"CzechLetters", 3, "M\xE1lo m\xEDsta pro p\xF8\xEDjem dat"},
        NumberedCase{"TrailingSpace", 13, "Nov\xFD "}, NumberedCase{"LeadingSpace8Bit", 14, " 8b"},
        NumberedCase{"LeadingSpaceFlash", 15, " disp"},
        NumberedCase{"LeadingSpaceReport", 16, " potv"},
        NumberedCase{"Punctuation", 38,
                     "N\xE1zev mus\xED obsahovat p\xECtim\xEDstn\xE9 \xE8\xEDslo s\xEDt\xEC!"},
        NumberedCase{"TwoInnerSpaces", 82, "MT  adres\xE1\xF8"},
        NumberedCase{"CapitalCaron", 146, "PS\xC8"}, NumberedCase{"Weekday", 210, "ned\xECle"},
        NumberedCase{"Last", 218, "\xDAkol"}, NumberedCase{"PresentButEmpty68", 68, ""},
        NumberedCase{"PresentButEmpty99", 99, ""}, NumberedCase{"PresentButEmpty113", 113, ""},
        NumberedCase{"Gap100", 100, ""}, NumberedCase{"Gap149", 149, ""},
        NumberedCase{"Gap203", 203, ""}, NumberedCase{"AfterLast", 219, ""},
        NumberedCase{"FarBeyond", 300, ""}, NumberedCase{"Negative", -1, ""}),
    CaseName());

// A character the code page lacks would have become '?' on conversion; the
// questions end in one.
TEST(MessageTextTable, EveryTextConvertedAndWithinLimit) {
  int present = 0;
  for (int number = 0; number <= 300; ++number) {
    const Text text = MessageText(number);
    // Skips gaps and empty texts, which also keeps back() below from being called on an empty
    // text.
    if (text.empty()) continue;
    ++present;
    // Finds the first question mark: if the text ends in one, the first must be that last
    // character, otherwise there must be none. "a?b?" would fail, its first mark being at 1 and
    // not at 3.
    EXPECT_EQ(text.find('?'), text.back() == '?' ? text.size() - 1 : Text::npos) << number;
    EXPECT_LE(text.size(), 255u) << number;
  }
  // Texts that vanish are skipped by the loop, so only this total gives them away. It has to
  // change whenever a text is added or removed.
  EXPECT_EQ(present, 148);
}

struct SmallTableCase {
  const char* name;
  // Holds plain functions and lambdas alike, so a table that takes a bool can be wrapped to fit
  // the int code of the rows.
  std::function<Text(int)> table;
  int code;
  const char* cp1250;
};

class SmallTableTest : public testing::TestWithParam<SmallTableCase> {};

TEST_P(SmallTableTest, MapsCode) {
  EXPECT_EQ(GetParam().table(GetParam().code), GetParam().cp1250);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SmallTableTest,
    testing::Values(SmallTableCase{"MonthFirst", MonthName, 1, "Leden"},
                    SmallTableCase{"MonthCzech", MonthName, 2, "\xDAnor"},
                    SmallTableCase{"MonthLast", MonthName, 12, "Prosinec"},
                    SmallTableCase{"MonthZero", MonthName, 0, "?"},
                    SmallTableCase{"MonthThirteen", MonthName, 13, "?"},
                    SmallTableCase{"WeekdaySundayAsZero", WeekdayFullName, 0, "ned\xECle"},
                    SmallTableCase{"WeekdayMonday", WeekdayFullName, 1, "pond\xECl\xED"},
                    SmallTableCase{"WeekdaySaturday", WeekdayFullName, 6, "sobota"},
                    SmallTableCase{"WeekdaySundayAsSeven", WeekdayFullName, 7, "ned\xECle"},
                    SmallTableCase{"WeekdayEight", WeekdayFullName, 8, "?"},
                    SmallTableCase{"WeekdayNegative", WeekdayFullName, -1, "?"},
                    SmallTableCase{"PinFirst", PinKindName, 1, "SIM PIN"},
                    SmallTableCase{"PinPhoneSim", PinKindName, 3, "PH-SIM PIN"},
                    SmallTableCase{"PinLast", PinKindName, 6, "SIM PUK2"},
                    SmallTableCase{"PinZero", PinKindName, 0, ""},
                    SmallTableCase{"PinSeven", PinKindName, 7, ""},
                    SmallTableCase{"MemoryFd", MemoryName, 0, "SIM pevn\xE1 \xE8\xEDsla"},
                    SmallTableCase{"MemoryMe", MemoryName, 2, "MT  adres\xE1\xF8"},
                    SmallTableCase{"MemoryAd", MemoryName, 3, "Kontakty"},
                    // ON and DC take their texts out of number order.
                    SmallTableCase{"MemoryOn", MemoryName, 4, "SIM/MT vlastn\xED \xE8\xEDsla"},
                    SmallTableCase{"MemoryDc", MemoryName, 5, "MT volan\xE1 \xE8\xEDsla"},
                    SmallTableCase{"MemoryRc", MemoryName, 8, "MT p\xF8ijat\xE1 vol\xE1n\xED"},
                    SmallTableCase{"MemoryNine", MemoryName, 9, ""},
                    SmallTableCase{"RegistrationNot", RegistrationStateName, 0, "Neregistrov\xE1n"},
                    SmallTableCase{"RegistrationRoaming", RegistrationStateName, 5, "Roaming"},
                    SmallTableCase{"RegistrationSix", RegistrationStateName, 6, ""},
                    SmallTableCase{"RegistrationNegative", RegistrationStateName, -1, ""},
                    SmallTableCase{"SelectionAutomatic", SelectionModeName, 0, "Automatick\xE1"},
                    SmallTableCase{"SelectionManual", SelectionModeName, 1, "Ru\xE8n\xED"},
                    SmallTableCase{"SelectionTwo", SelectionModeName, 2, ""},
                    SmallTableCase{"CallVoice", CallClassName, 0, "Hovory"},
                    SmallTableCase{"CallFax", CallClassName, 2, "Faxy"},
                    SmallTableCase{"CallThree", CallClassName, 3, "??"},
                    SmallTableCase{"CallNegative", CallClassName, -1, "??"},
                    SmallTableCase{"ConnectionOn",
                                   [](int c) { return ConnectionStateName(c != 0); }, 1,
                                   "P\xF8ipojeno"},
                    SmallTableCase{"ConnectionOff",
                                   [](int c) { return ConnectionStateName(c != 0); }, 0,
                                   "Odpojeno"}),
    CaseName());

// The weekdays take the values 13 to 19 in WeekdayBit, Monday first, so a day's number is its
// value less 12: 17 is Friday, day 5.
constexpr WeekdayMask kMonday = WeekdayBit(13);
constexpr WeekdayMask kTuesday = WeekdayBit(14);
constexpr WeekdayMask kFriday = WeekdayBit(17);
constexpr WeekdayMask kSunday = WeekdayBit(19);

struct WeekdaySetCase {
  const char* name;
  WeekdayMask weekdays;
  // Used only when the set holds no weekday; it is a day number from 1 to 7, not a value for
  // WeekdayBit.
  int defaultWeekday;
  const char* cp1250;
  int weekday;
};

class WeekdaySetTextTest : public testing::TestWithParam<WeekdaySetCase> {};

// The text and the day number are checked separately, as a right name could still come with the
// wrong number.
TEST_P(WeekdaySetTextTest, NamesFirstMember) {
  const WeekdaySetName result = WeekdaySetText(GetParam().weekdays, GetParam().defaultWeekday);
  EXPECT_EQ(result.text, GetParam().cp1250);
  EXPECT_EQ(result.weekday, GetParam().weekday);
}

// The earliest weekday names the set, and ",..." follows when there are more: Tuesday with Friday
// gives Tuesday's name, the mark and 2. A default out of range is not corrected: 9 comes back as 9
// with the text "?". Other bits neither name the set nor count as a second member, so 12 with
// Friday is Friday without the mark. The text for Wednesday is split in two because e, d and a are
// hex digits and would be read as part of the \xF8 escape.
INSTANTIATE_TEST_SUITE_P(
    Sets, WeekdaySetTextTest,
    testing::Values(WeekdaySetCase{"EmptyTakesDefault", 0, 7, "ned\xECle", 7},
                    WeekdaySetCase{"EmptyDefaultOutOfRange", 0, 9, "?", 9},
                    WeekdaySetCase{"SingleMonday", kMonday, 7, "pond\xECl\xED", 1},
                    WeekdaySetCase{"SingleSunday", kSunday, 1, "ned\xECle", 7},
                    WeekdaySetCase{"TwoMembersMarked", kTuesday | kFriday, 7, "\xFAter\xFD,...", 2},
                    WeekdaySetCase{"AllSeven",
                                   kMonday | kTuesday | WeekdayBit(15) | WeekdayBit(16) | kFriday |
                                       WeekdayBit(18) | kSunday,
                                   7, "pond\xECl\xED,...", 1},
                    // Values beside the weekdays (12 is a repetition, 20 a task status)
                    // are not members.
                    WeekdaySetCase{"ForeignBitsIgnored", WeekdayBit(12) | WeekdayBit(20), 3,
                                   "st\xF8"
                                   "eda",
                                   3},
                    WeekdaySetCase{"ForeignBitBesideMember", WeekdayBit(12) | kFriday, 1,
                                   "p\xE1tek", 5}),
    CaseName());

struct WordCase {
  const char* name;
  // The words are asked for by enumerator and not by number, so this table has no rows for codes
  // out of range.
  ListMenuWord word;
  const char* cp1250;
};

class ListMenuTextTest : public testing::TestWithParam<WordCase> {};

TEST_P(ListMenuTextTest, IsExactText) {
  EXPECT_EQ(ListMenuText(GetParam().word), GetParam().cp1250);
}

// The byte \x9E is a z with caron in code page 1250 but a control character in ISO 8859-2, so
// these rows tell the two encodings apart where most Czech letters would not. The dots at the end
// are three plain full stops after a space, not the single ellipsis character the code page also
// has.
INSTANTIATE_TEST_SUITE_P(
    Words, ListMenuTextTest,
    testing::Values(
        WordCase{"Call", ListMenuWord::Call, "Zavolat na vybran\xE9 \xE8\xEDslo"},
        WordCase{"NewItem", ListMenuWord::NewItem, "Nov\xE1 polo\x9Eka"},
        WordCase{"EditItem", ListMenuWord::EditItem, "Upravit polo\x9Eku"},
        WordCase{"DeleteItem", ListMenuWord::DeleteItem, "Smazat polo\x9Eku"},
        WordCase{"LocalToPhone", ListMenuWord::LocalToPhone,
                 "Lok\xE1ln\xED seznam -> Seznamy mobilu"},
        WordCase{"PhoneToLocal", ListMenuWord::PhoneToLocal,
                 "Seznamy mobilu -> Lok\xE1ln\xED seznam"},
        WordCase{"SendPhonebook", ListMenuWord::SendPhonebook, "Odeslat telefonn\xED seznam ..."},
        WordCase{"SendSms", ListMenuWord::SendSms, "Odeslat zpr\xE1vu SMS"},
        WordCase{"ExportList", ListMenuWord::ExportList, "Exportovat seznam ..."},
        WordCase{"DeleteDialled", ListMenuWord::DeleteDialled, "Smazat volan\xE1 \xE8\xEDsla"},
        WordCase{"ExportMessages", ListMenuWord::ExportMessages, "Exportovat zpr\xE1vy ..."},
        WordCase{"SendOperators", ListMenuWord::SendOperators,
                 "Odeslat preferovan\xE9 oper\xE1tory"},
        WordCase{"SendCalendar", ListMenuWord::SendCalendar, "Odeslat kalend\xE1\xF8"},
        WordCase{"ExportCalendar", ListMenuWord::ExportCalendar, "Exportovat kalend\xE1\xF8 ..."}),
    CaseName());

}  // namespace
}  // namespace kavlor
