// The rows of the views as pure code: the four phonebook orders, the wrap
// rule and the appointments' repetition texts.
#include "desk/view_rows.h"

#include <gtest/gtest.h>

#include "encoding/code_page_1250.h"
#include "encoding/phone_text.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// One pixel per character.
RowLayout CharLayout(int width, int sortKey = 2) {
  RowLayout layout;
  // The width is the byte count. In code page 1250 a character is one byte, so a WrapWidth of 22
  // holds 22 characters and the expected breaks can be counted by hand.
  layout.Width = [](std::string_view text) { return static_cast<int>(text.size()); };
  layout.WrapWidth = width;
  layout.SortKey = sortKey;
  return layout;
}

// The rows of a case are compared as a whole list, so an extra or missing row fails as well. An
// empty string stands for a skipped row.
struct OrderCase {
  const char* name;
  int sortKey;
  std::vector<std::string> rows;  // wrapped rows as "~text", items by name
};

// Only the memory order has headings and skipped rows between groups. In ByIndex three entries
// share index 1, so Já, Adam and Cyril follow in the order their memories have in ByMemory, and
// Bára with index 2 comes last.
const OrderCase kOrderCases[] = {
    {"ByMemory",
     2,
     {"~Lokální seznam (4)", "", "~SIM/MT vlastní čísla  (1)", "Já", "", "~MT  adresář  (1)",
      "Adam", "", "~SIM adresář  (2)", "Bára", "Cyril"}},
    {"ByName", 3, {"~Lokální seznam (4)", "Adam", "Bára", "Cyril", "Já"}},
    {"ByNumber", 4, {"~Lokální seznam (4)", "Já", "Cyril", "Bára", "Adam"}},
    {"ByIndex", 6, {"~Lokální seznam (4)", "Já", "Adam", "Cyril", "Bára"}},
};

class PhonebookOrder : public testing::TestWithParam<OrderCase> {};

// The entries are added in an order that matches none of the four expected lists, so a builder
// that merely kept the order of the calls would fail.
TEST_P(PhonebookOrder, SortsOnceAndHeadsGroupsOnlyByMemory) {
  AppState state;
  state.Local.emplace();
  auto add = [&](int memory, int index, const char* name, const char* number) {
    PhonebookEntry entry;
    entry.Memory = static_cast<uint8_t>(memory);
    entry.Index = static_cast<int16_t>(index);
    entry.Name = Utf8ToCp1250(name);
    entry.Number = number;
    state.Local->Entries.Insert(entry);
    // The count per memory is raised along with the insert: two adds for SM go with the expected
    // heading "~SIM adresář  (2)".
    ++state.Local->Counts[static_cast<size_t>(memory)];
  };
  add(kMemorySM, 2, "Bára", "+420602");
  add(kMemoryME, 1, "Adam", "+420603");
  add(kMemorySM, 1, "Cyril", "+420601");
  add(kMemoryON, 1, "Já", "+420600");
  std::vector<std::string> shown;
  for (const ViewRow& row :
       BuildViewRows(ViewKind::LocalPhonebook, state, CharLayout(470, GetParam().sortKey))) {
    if (row.Kind == RowKind::Skipped) shown.emplace_back();
    if (row.Kind == RowKind::Wrapped) shown.push_back("~" + Cp1250ToUtf8(row.Text3));
    if (row.Kind == RowKind::Item) {
      shown.push_back(Cp1250ToUtf8(row.Text3));
      // The row selects its entry in the list's own order.
      EXPECT_EQ(row.Item.List, ItemList::LocalPhonebook);
      // Position has to index the stored entries, not the displayed rows. With sort keys that
      // reorder the rows the two differ, and a click would otherwise pick another entry.
      EXPECT_EQ(state.Local->Entries[row.Item.Position].Name, row.Text3);
    }
  }
  EXPECT_EQ(shown, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(SortKeys, PhonebookOrder, testing::ValuesIn(kOrderCases), CaseName());

// A name the code page cannot hold is drawn as the phone holds it; once
// edited, as edited.
TEST(PhonebookRows, CarryThePhonesText) {
  AppState state;
  state.Local.emplace();
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Index = 1;
  // Code page 1250 has neither Cyrillic letters nor the emoji, so Name can only be a lossy copy
  // while PhoneName keeps the full text.
  entry.PhoneName = Utf8ToPhoneText("Иван 😀");
  entry.Name = PhoneTextToCp1250(entry.PhoneName);
  entry.Number = "+420601";
  state.Local->Entries.Insert(entry);
  entry.Index = 2;
  // The struct is reused, so PhoneName still holds the old text while Name has changed. The two no
  // longer agree, and the row is expected to have an empty Phone3.
  entry.Name = "Ivan";
  state.Local->Entries.Insert(entry);
  std::vector<std::string> shown;
  // Sort key 6 orders by index, which puts the untouched entry 1 before the edited entry 2.
  for (const ViewRow& row : BuildViewRows(ViewKind::LocalPhonebook, state, CharLayout(470, 6)))
    if (row.Kind == RowKind::Item) shown.push_back(PhoneTextToUtf8(row.Phone3));
  EXPECT_EQ(shown, (std::vector<std::string>{"Иван 😀", ""}));
}

// The pieces joined together give the text again: a blank or mark at a break stays at the end of
// the earlier piece.
struct WrapCase {
  const char* name;
  std::string text;
  int width;
  std::vector<std::string> pieces;
};

// A break goes back to a blank at most 19 characters before the limit. With width 30 the blank has
// 19 letters after it and is used; with width 31 it has 20, so the piece is cut at 31.
// NeverUnderTen passes over a blank that would leave a piece of 9.
const WrapCase kWrapCases[] = {
    {"Fits", "krátký text", 100, {"krátký text"}},
    {"Empty", "", 100, {""}},
    {"AtTheLastBlank", "aaaa bbbb cccc dddd eeee", 22, {"aaaa bbbb cccc dddd ", "eeee"}},
    {"AtAMark", "aaaaaaaaaa,bbbbbbbbbb", 15, {"aaaaaaaaaa,", "bbbbbbbbbb"}},
    {"BlankNineteenBack",
     std::string(10, 'a') + " " + std::string(40, 'b'),
     30,
     {std::string(10, 'a') + " ", std::string(30, 'b'), std::string(10, 'b')}},
    {"BlankTwentyBack",
     std::string(10, 'a') + " " + std::string(40, 'b'),
     31,
     {std::string(10, 'a') + " " + std::string(20, 'b'), std::string(20, 'b')}},
    {"ALongWordBreaksAtTheLimit",
     std::string(40, 'a'),
     15,
     {std::string(15, 'a'), std::string(15, 'a'), std::string(10, 'a')}},
    {"NeverUnderTen", "aaaaaaaa bccccccccccccccccccc", 15, {"aaaaaaaa bccccc", "cccccccccccccc"}},
    {"ANarrowColumnStillTakesTen", "abcdefghijklmnop", 3, {"abcdefghij", "klmnop"}},
    {"AtMost251", std::string(300, 'x'), 10000, {std::string(251, 'x'), std::string(49, 'x')}},
};

class WrapRule : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapRule, Pieces) {
  const RowLayout layout = CharLayout(GetParam().width);
  std::vector<Text> pieces = WrapText(GetParam().text, layout.WrapWidth, layout.Width);
  EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrapRule, testing::ValuesIn(kWrapCases), CaseName());

struct RepetitionCase {
  const char* name;
  int repetition;
  WeekdayMask weekdays;
  const char* text;
};

// With no weekday set, the weekly text names the day of Start. With two days set it names one of
// them and adds ",...", and that day is středa although Start is a Tuesday.
const RepetitionCase kRepetitionCases[] = {
    {"Once", kValueOnce, 0, "Jednou"},
    {"WeeklyOnItsStartDay", kValueWeekly, 0, "Týdně  (úterý)"},
    {"WeeklyOnDays", kValueEvery7Days, WeekdayBit(15) | WeekdayBit(17), "Týdně  (středa,...)"},
    {"Monthly", kValueMonthly, 0, "Měsíčně  (15.)"},
    {"Yearly", kValueYearly, 0, "Ročně  (15.10.)"},
};

class Repetition : public testing::TestWithParam<RepetitionCase> {};

TEST_P(Repetition, NamesItsDays) {
  CalendarEntry entry;
  // The cases share this date, so the expected "úterý", "15." and "15.10." are each derived from
  // it.
  entry.Start = "20021015T090000";  // a Tuesday
  entry.Repetition = GetParam().repetition;
  entry.Weekdays = GetParam().weekdays;
  EXPECT_EQ(Cp1250ToUtf8(RepetitionText(entry)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Codes, Repetition, testing::ValuesIn(kRepetitionCases), CaseName());

}  // namespace
}  // namespace kavlor
