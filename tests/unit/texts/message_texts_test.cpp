/*
 * Compares the program's Czech texts with exact code page 1250 bytes, written here as hex escapes.
 * The table tests pass a number or code to a lookup and check the text, including what comes back
 * for codes outside the table. The weekday test goes from a set of weekdays to a text and a
 * weekday number. The menu tests check the commands, their order, their texts and which of them
 * are enabled, for each kind of view with and without a selection.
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

// Numbers whose text is empty, gaps in the numbering and numbers outside the range all give an
// empty text, so a caller cannot tell them apart. The last text is 218; 219 is the first number
// after the end.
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
  // Goes well past the last number, 218, so a text added beyond it would be checked and counted as
  // well.
  for (int number = 0; number <= 300; ++number) {
    const Text text = MessageText(number);
    // Needed before back(), which must not be called on an empty text. It also keeps the gaps and
    // the empty entries out of the count.
    if (text.empty()) continue;
    ++present;
    // The first '?' must be the last character, or there must be none. A text that ends in '?' but
    // has another one earlier fails, because find returns the earlier position.
    EXPECT_EQ(text.find('?'), text.back() == '?' ? text.size() - 1 : Text::npos) << number;
    EXPECT_LE(text.size(), 255u) << number;
  }
  // Counts the texts that are not empty, so it has to change whenever one is added or removed.
  EXPECT_EQ(present, 148);
}

struct SmallTableCase {
  const char* name;
  // Holds a plain function or a lambda; the connection rows need a lambda because
  // ConnectionStateName takes a bool.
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

// The bits follow the calendar's value numbers, in which Monday is 13 and Sunday 19.
constexpr WeekdayMask kMonday = WeekdayBit(13);
constexpr WeekdayMask kTuesday = WeekdayBit(14);
constexpr WeekdayMask kFriday = WeekdayBit(17);
constexpr WeekdayMask kSunday = WeekdayBit(19);

struct WeekdaySetCase {
  const char* name;
  WeekdayMask weekdays;
  // Used only when the set has no weekday in it. It is returned as given, so 9 comes back as 9
  // with the text "?".
  int defaultWeekday;
  const char* cp1250;
  // Counts from 1 for Monday to 7 for Sunday, unlike the values 13 to 19 behind the mask bits.
  int weekday;
};

class WeekdaySetTextTest : public testing::TestWithParam<WeekdaySetCase> {};

// The first member is the first in the week from Monday on, and ",..." is added if there are more.
// For Tuesday and Friday the text names Tuesday and the number is 2.
TEST_P(WeekdaySetTextTest, NamesFirstMember) {
  const WeekdaySetName result = WeekdaySetText(GetParam().weekdays, GetParam().defaultWeekday);
  EXPECT_EQ(result.text, GetParam().cp1250);
  EXPECT_EQ(result.weekday, GetParam().weekday);
}

// A Sunday on its own gives 7, not 0, although the default there is 1. The Wednesday text is split
// into two literals because the letters e, d and a are hex digits and would otherwise be read as
// part of the escape before them.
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

// Equals the command number that a separator item carries, so separators can be listed among the
// commands.
constexpr int kSeparator = 0;

struct MenuCase {
  const char* name;
  int viewKind;
  std::vector<int> commands;  // kSeparator marks a separator
  const char* exportText;     // the text of 1141, which differs by view
};

class ListContextMenuTest : public testing::TestWithParam<MenuCase> {};

TEST_P(ListContextMenuTest, ItemsInOrder) {
  // The same commands in the same order are expected in both rounds; the selection may change only
  // which items are enabled.
  for (bool hasSelection : {false, true}) {
    const auto items = ListContextMenuItems(GetParam().viewKind, hasSelection);
    std::vector<int> commands;
    for (const auto& item : items) {
      commands.push_back(item.command);
      if (item.IsSeparator()) {
        EXPECT_TRUE(item.text.empty());
      }
      // These are the items for calling, editing and deleting, which act on the selected row.
      // Creating a new one (1131) works without a selection.
      const bool needsSelection =
          item.command == 1129 || item.command == 1132 || item.command == 1133;
      // With a selection every item is enabled, and a separator counts as enabled in both rounds.
      EXPECT_EQ(item.enabled, hasSelection || !needsSelection)
          << item.command << " with selection " << hasSelection;
      if (item.command == 1141) {
        EXPECT_EQ(item.text, GetParam().exportText);
      }
    }
    // For a view without a menu the loop above checks nothing, so this comparison is what proves
    // that the list is empty.
    EXPECT_EQ(commands, GetParam().commands);
  }
}

// The call lists (2) have 1142 instead of the delete item 1133, placed after the second separator.
// The networks (5) start directly with 1131, because 1129 and the separator after it are left out
// together. Kind 4 and the numbers outside 0 to 6 give no items at all.
INSTANTIATE_TEST_SUITE_P(
    Views, ListContextMenuTest,
    testing::Values(
        MenuCase{"LocalPhonebook",
                 0,
                 {1129, kSeparator, 1131, 1132, 1133, kSeparator, 1109, 1108, 1137, 1139, 1141},
                 "Exportovat seznam ..."},
        MenuCase{"PhonePhonebook",
                 1,
                 {1129, kSeparator, 1131, 1132, 1133, kSeparator, 1109, 1108, 1137, 1139, 1141},
                 "Exportovat seznam ..."},
        MenuCase{"CallListsWithoutDelete",
                 2,
                 {1129, kSeparator, 1131, 1132, kSeparator, 1142, 1139, 1141},
                 "Exportovat seznam ..."},
        MenuCase{"Messages",
                 3,
                 {1129, kSeparator, 1131, 1132, 1133, kSeparator, 1139, 1141},
                 "Exportovat zpr\xE1vy ..."},
        MenuCase{"NetworksWithoutCall",
                 5,
                 {1131, 1132, 1133, kSeparator, 1138, 1141},
                 "Exportovat seznam ..."},
        MenuCase{"Calendar",
                 6,
                 {1129, kSeparator, 1131, 1132, 1133, kSeparator, 1136, 1141},
                 "Exportovat kalend\xE1\xF8 ..."},
        MenuCase{"DeviceInfoHasNone", 4, {}, ""}, MenuCase{"UnknownKindHasNone", 7, {}, ""},
        MenuCase{"NegativeKindHasNone", -1, {}, ""}),
    CaseName());

TEST(ListContextMenu, ItemTexts) {
  const auto items = ListContextMenuItems(0, true);
  // The positions below rely on this size, so a wrong one must stop the test before anything is
  // indexed.
  ASSERT_EQ(items.size(), 11u);
  EXPECT_EQ(items[0].text, "Zavolat na vybran\xE9 \xE8\xEDslo");
  // Separators take up positions too: 1 and 5 are separators here, which is why the checks skip
  // them.
  EXPECT_EQ(items[2].text, "Nov\xE1 polo\x9Eka");
  EXPECT_EQ(items[3].text, "Upravit polo\x9Eku");
  EXPECT_EQ(items[4].text, "Smazat polo\x9Eku");
  EXPECT_EQ(items[6].text, "Lok\xE1ln\xED seznam -> Seznamy mobilu");
  EXPECT_EQ(items[7].text, "Seznamy mobilu -> Lok\xE1ln\xED seznam");
  EXPECT_EQ(items[8].text, "Odeslat telefonn\xED seznam ...");
  EXPECT_EQ(items[9].text, "Odeslat zpr\xE1vu SMS");
  // The remaining checks cover the commands that only one view has: 1142 for the call lists, 1138
  // for the networks and 1136 for the calendar.
  EXPECT_EQ(ListContextMenuItems(2, true)[5].text, "Smazat volan\xE1 \xE8\xEDsla");
  EXPECT_EQ(ListContextMenuItems(5, true)[4].text, "Odeslat preferovan\xE9 oper\xE1tory");
  EXPECT_EQ(ListContextMenuItems(6, true)[6].text, "Odeslat kalend\xE1\xF8");
}

}  // namespace
}  // namespace kavlor
