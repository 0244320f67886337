/*
 * Checks the small helpers for text, numbers, dates, stamps, field checks and spreadsheet fields
 * against fixed expected values. Plain tests hold a few related calls each, while the larger sets
 * of inputs are tables whose rows pass one by one through a single comparison. The helpers' own
 * texts are in code page 1250, so Czech literals, written here in UTF-8, are converted on the way
 * in or out. No test leaves state for another, and the system clock is read in one place only,
 * where the result is checked for plausibility and not for a value.
 */
#include "storage/utilities.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "encoding/code_page_1250.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// The two functions differ at the end of a text: Trim takes only spaces off there, TrimRight tabs
// too. At the start Trim removes both and TrimRight nothing.
TEST(TrimTest, TrimsTheDocumentedCharacters) {
  EXPECT_EQ(Trim(" \t ab\t"), "ab\t") << "Trim keeps a trailing tab";
  EXPECT_EQ(TrimRight(" \t ab\t"), " \t ab");
  EXPECT_EQ(Trim("\t  "), "");
  EXPECT_EQ(Trim("a b  "), "a b");
  EXPECT_EQ(TrimRight(""), "");
}

// In the second text '{' comes right after 'z' and '@' right before 'A', so a range that is one
// too wide shows at once.
TEST(UpperCaseAsciiTest, LeavesAccentedLettersAlone) {
  Text czech = Utf8ToCp1250("žluťoučký kůň");
  EXPECT_EQ(Cp1250ToUtf8(UpperCaseAscii(czech)), "žLUťOUčKý Kůň");
  EXPECT_EQ(UpperCaseAscii("az{}@AZ"), "AZ{}@AZ");
}

// The smallest int32_t has no positive counterpart, so writing the sign and then negating in 32
// bits would overflow. The width given to ZeroPad is a minimum: 1234 at width 2 keeps all its
// digits.
TEST(IntToTextTest, WritesPlainDecimal) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-42), "-42");
  EXPECT_EQ(IntToText(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(ZeroPad(7, 3), "007");
  EXPECT_EQ(ZeroPad(1234, 2), "1234");
  EXPECT_EQ(ZeroPad(5, 0), "5");
}

struct IntCase {
  const char* name;
  const char* text;
  std::optional<int32_t> value;
};

class TextToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(TextToIntTest, Reads) {
  EXPECT_EQ(TextToInt(GetParam().text), GetParam().value);
}

// Decimal must fit a signed 32-bit number, but hex may fill all 32 bits and is taken as a bit
// pattern, so $FFFFFFFF is -1 while 2147483648 is refused. Spaces are skipped only before the sign
// or the first digit; after that the whole text has to be used up, so "12 " gives no value rather
// than 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToIntTest,
    testing::Values(IntCase{"Decimal", "123", 123}, IntCase{"LeadingSpaces", "  12", 12},
                    IntCase{"Plus", "+5", 5}, IntCase{"Minus", "-5", -5}, IntCase{"Hex", "$1F", 31},
                    IntCase{"HexLowerCase", "$ff", 255}, IntCase{"NegativeHex", "-$10", -16},
                    IntCase{"HexAllBits", "$FFFFFFFF", -1},
                    IntCase{"Max", "2147483647", std::numeric_limits<int32_t>::max()},
                    IntCase{"Min", "-2147483648", std::numeric_limits<int32_t>::min()},
                    IntCase{"Overflow", "2147483648", std::nullopt},
                    IntCase{"HexOverflow", "$100000000", std::nullopt},
                    IntCase{"HugeDigits", "99999999999999999999999", std::nullopt},
                    IntCase{"Empty", "", std::nullopt}, IntCase{"OnlySpaces", "   ", std::nullopt},
                    IntCase{"OnlySign", "-", std::nullopt},
                    IntCase{"OnlyDollar", "$", std::nullopt},
                    IntCase{"TrailingSpace", "12 ", std::nullopt},
                    IntCase{"TrailingLetter", "12x", std::nullopt},
                    IntCase{"LeadingTab", "\t12", std::nullopt},
                    IntCase{"SpaceAfterSign", "- 1", std::nullopt},
                    IntCase{"HexDigitInDecimal", "1F", std::nullopt}),
    CaseName());

// Days run from 1 for Monday to 7 for Sunday, and the name function also takes 0 as Sunday. The
// dates pin the count to the real calendar across a leap day: 29.2.2004 is 7 and the next day,
// 1.3.2004, is 1.
TEST(WeekdayTest, NamesAndDays) {
  EXPECT_EQ(Cp1250ToUtf8(WeekdayName(1)), "Po");
  EXPECT_EQ(Cp1250ToUtf8(WeekdayName(2)), "Út");
  EXPECT_EQ(Cp1250ToUtf8(WeekdayName(4)), "Čt");
  EXPECT_EQ(Cp1250ToUtf8(WeekdayName(5)), "Pá");
  EXPECT_EQ(WeekdayName(0), "Ne");
  EXPECT_EQ(WeekdayName(7), "Ne");
  EXPECT_EQ(WeekdayName(8), "?");
  EXPECT_EQ(WeekdayName(-1), "?");
  EXPECT_EQ(DayOfWeek(1, 1, 2000), 6);
  EXPECT_EQ(DayOfWeek(15, 10, 2002), 2);
  EXPECT_EQ(DayOfWeek(29, 2, 2004), 7);
  EXPECT_EQ(DayOfWeek(1, 3, 2004), 1);
  EXPECT_EQ(DayOfWeek(31, 12, 2099), 4);
}

// The first day's value comes from the function itself, so this proves the sequence and the fixed
// dates above prove its start. It stops at the first mismatch, since one slip would otherwise fail
// on most of the days after it.
TEST(WeekdayTest, DayOfWeekAdvancesByOneEachDay) {
  int expected = DayOfWeek(1, 1, 1901);
  for (int year = 1901; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(month, year); ++day) {
        ASSERT_EQ(DayOfWeek(day, month, year), expected) << day << "." << month << "." << year;
        // Wraps from Sunday to Monday: 7 % 7 + 1 is 1, while 3 % 7 + 1 is 4.
        expected = expected % 7 + 1;
      }
    }
  }
}

// Zero means a month or year out of range, not a short month: February 1900 and February 2100 give
// 0, not 28. The walk through the calendar above therefore stays within 1901 to 2099.
TEST(DaysInMonthTest, KnowsLeapYearsAndTheRange) {
  EXPECT_EQ(DaysInMonth(2, 2000), 29);
  EXPECT_EQ(DaysInMonth(2, 2004), 29);
  EXPECT_EQ(DaysInMonth(2, 2003), 28);
  EXPECT_EQ(DaysInMonth(4, 2003), 30);
  EXPECT_EQ(DaysInMonth(12, 2003), 31);
  EXPECT_EQ(DaysInMonth(2, 1900), 0);
  EXPECT_EQ(DaysInMonth(2, 2100), 0);
  EXPECT_EQ(DaysInMonth(13, 2002), 0);
  EXPECT_EQ(DaysInMonth(0, 2002), 0);
}

// The padded date is filled with spaces on the left to ten characters, and the hour to two. A part
// of the time out of range becomes "--" and leaves the other parts readable.
TEST(DateTimeTextTest, Formats) {
  EXPECT_EQ(DateText(15, 10, 2002), "15.10.2002");
  EXPECT_EQ(DateText(5, 3, 2003), "5.3.2003");
  EXPECT_EQ(DateTextPadded(1, 1, 2003), "  1.1.2003");
  EXPECT_EQ(DateTextPadded(15, 10, 2002), "15.10.2002");
  EXPECT_EQ(TimeText(9, 5, 0), " 9:05:00");
  EXPECT_EQ(TimeText(23, 60, 0), "23:--:00");
  EXPECT_EQ(TimeText(-1, 0, 7), "--:00:07");
}

// A stamp needs at least 15 characters and what follows them is ignored, so a trailing Z does no
// harm. Its parts are plain digits at fixed places: "$A" reads as 0 here, although TextToInt
// accepts hex. StampDisplay writes the hour without the leading space that TimeText gives it.
TEST(StampTest, FormatsParsesAndDisplays) {
  EXPECT_EQ(StampFormat(2002, 10, 15, 9, 5, 0), "20021015T090500");
  DateTime moment{2004, 2, 29, 23, 59, 1};
  EXPECT_EQ(StampParse(StampFormat(moment)), moment);
  EXPECT_EQ(StampDisplay("20021015T090500"), "15.10.2002 9:05:00");
  EXPECT_EQ(StampDisplay("20021015T0900"), "");
  EXPECT_EQ(StampParse("20021015T0900"), std::nullopt) << "13 characters";
  EXPECT_EQ(StampParse("20021015T090500Z"), (DateTime{2002, 10, 15, 9, 5, 0}));
  EXPECT_EQ(StampParse("2002xx15T09$A00"), (DateTime{2002, 0, 15, 9, 0, 0}))
      << "a part that is not a number reads as 0";
}

TEST(DateTimeSourceTest, FixedSourceGivesItsMoment) {
  FixedDateTime fixed(DateTime{2003, 3, 5, 9, 5, 0});
  const DateTimeSource& source = fixed;
  EXPECT_EQ(source.Now(), (DateTime{2003, 3, 5, 9, 5, 0}));
  DateTime now = SystemDateTime().Now();
  EXPECT_GE(now.year, 2000);
  // Also catches a bad month, for which DaysInMonth gives 0, less than any real day.
  EXPECT_GE(DaysInMonth(now.month, now.year), now.day);
}

struct CheckCase {
  const char* name;
  bool (*check)(std::string_view);
  const char* text;
  bool accepted;
};

class FieldCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(FieldCheckTest, Checks) {
  EXPECT_EQ(GetParam().check(GetParam().text), GetParam().accepted);
}

// The two huge numbers would pass if they wrapped at 32 bits: 4294967296 would become hour 0 and
// 4294969346 the year 2050. Whether an empty field passes depends on the check: digits and dates
// may be left blank, a count may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldCheckTest,
    testing::Values(CheckCase{"CountZero", CheckCount, "0", true},
                    CheckCase{"CountNegative", CheckCount, "-1", false},
                    CheckCase{"CountEmpty", CheckCount, "", false},
                    CheckCase{"CountHex", CheckCount, "$A", true},
                    CheckCase{"DigitsEmpty", CheckDigits, "", true},
                    CheckCase{"Digits", CheckDigits, "0123456789", true},
                    CheckCase{"DigitsSign", CheckDigits, "-1", false},
                    CheckCase{"PhoneChars", CheckPhoneChars, "+420 123-456*#?", true},
                    CheckCase{"PhoneLetter", CheckPhoneChars, "+420a", false},
                    CheckCase{"PhoneComma", CheckPhoneChars, "1,2", false},
                    CheckCase{"TimeLast", CheckTime, "23:59:59", true},
                    CheckCase{"TimeHourOnly", CheckTime, "7", true},
                    CheckCase{"TimeHour24", CheckTime, "24:00:00", false},
                    CheckCase{"TimeMinute60", CheckTime, "1:60", false},
                    CheckCase{"TimeHugeHour", CheckTime, "4294967296:00:00", false},
                    CheckCase{"DateLeapDay", CheckDate, "29.2.2004", true},
                    CheckCase{"DateNoLeapDay", CheckDate, "29.2.2003", false},
                    CheckCase{"DateTooEarly", CheckDate, "1.1.1999", false},
                    CheckCase{"DateTooLate", CheckDate, "1.1.2051", false},
                    CheckCase{"DateDayZero", CheckDate, "0.1.2003", false},
                    CheckCase{"DateSlashes", CheckDate, "31/12/2050", true},
                    CheckCase{"DateEmpty", CheckDate, "", true},
                    CheckCase{"DateBlank", CheckDate, "  \t", true},
                    CheckCase{"DateHugeYear", CheckDate, "1.1.4294969346", false}),
    CaseName());

// A spreadsheet runs a field that starts with =, +, - or @; the guard puts
// an apostrophe before it and comes off again, also before apostrophes.
TEST(SpreadsheetTextTest, GuardsFormulaStartsAndComesOffExactly) {
  // An apostrophe is doubled only where a formula sign follows it. "'=x" must become "''=x", or
  // taking the guard off would turn it into "=x"; "'Jan" cannot be mistaken for a guarded text and
  // stays.
  const std::pair<std::string, std::string> cases[] = {
      {"=1+1", "'=1+1"}, {"+420601", "'+420601"},
      {"-5", "'-5"},     {"@Firma", "'@Firma"},
      {"'=x", "''=x"},   {"Jan", "Jan"},
      {"'Jan", "'Jan"},  {"a=b", "a=b"},
      {"", ""},          {"'", "'"},
  };
  for (const auto& [text, guarded] : cases) {
    EXPECT_EQ(SpreadsheetText(text), guarded) << text;
    EXPECT_EQ(FromSpreadsheetText(guarded), text) << guarded;
  }
  std::string line;
  // The guard goes on before the quoting, so it ends up inside the quotes: ="x" becomes '="x",
  // then the inner quotes are doubled and the whole is enclosed.
  AppendSpreadsheetField(line, "=\"x\"");
  EXPECT_EQ(line, "\"'=\"\"x\"\"\"");
}

// Any run of characters other than digits parts the numbers, also at the start, and numbers that
// are missing read as 0.
TEST(ThreeNumbersTest, ReadsAnySeparator) {
  using Numbers = std::array<int32_t, 3>;
  EXPECT_EQ(ThreeNumbers("15.10.2002"), (Numbers{15, 10, 2002}));
  EXPECT_EQ(ThreeNumbers("15/10/2002"), (Numbers{15, 10, 2002}));
  EXPECT_EQ(ThreeNumbers(" 15 10 2002"), (Numbers{15, 10, 2002}));
  EXPECT_EQ(ThreeNumbers("9:05"), (Numbers{9, 5, 0}));
  EXPECT_EQ(ThreeNumbers(""), (Numbers{0, 0, 0}));
  // At most 12 digits make one number; the rest starts the next.
  EXPECT_EQ(ThreeNumbers("0000000000123"), (Numbers{12, 3, 0}));
  // Eleven digits are still one number but too large for 32 bits, so it stops at the maximum
  // instead of wrapping.
  EXPECT_EQ(ThreeNumbers("99999999999"), (Numbers{std::numeric_limits<int32_t>::max(), 0, 0}));
}

}  // namespace
}  // namespace kavlor
