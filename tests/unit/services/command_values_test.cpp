/*
 * Checks how phone numbers, digit codes and names are prepared before they go into a command line
 * for the phone. A number is either reduced to the characters allowed for its use or refused as a
 * whole, while a name is always turned into something that can be sent, by folding or escaping its
 * characters. The name test also wraps the result in quotes and passes it through the field
 * reader, so the two directions are checked against each other.
 */
#include "services/command_values.h"

#include <gtest/gtest.h>

#include "encoding/answer_parser.h"
#include "encoding/code_page_1250.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

struct NumberCase {
  const char* name;
  const char* input;
  NumberUse use;
  const char* expected;  // nullptr: refused
};

class CommandNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(CommandNumberTest, KeepsOnlyWhatTheLineMayCarry) {
  const NumberCase& c = GetParam();
  const auto result = CommandNumber(c.input, c.use);
  if (c.expected == nullptr) {
    // The message is evaluated only when the check fails, and then the result does hold a value.
    EXPECT_FALSE(result.has_value()) << *result;
  } else {
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.expected);
  }
}

// Spaces, brackets, dashes, slashes and dots are dropped. Characters that could end the value or
// the command, such as a comma, semicolon, quote or carriage return, are not dropped but refuse
// the whole number. The pause letters p and w pass for dialling alone.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CommandNumberTest,
    testing::Values(NumberCase{"Plain", "+420603123456", NumberUse::Stored, "+420603123456"},
                    NumberCase{"Separators", " (0603) 12-34/56.7 ", NumberUse::Stored,
                               "0603123456"
                               "7"},
                    NumberCase{"ServiceCode", "*100#", NumberUse::Stored, "*100#"},
                    NumberCase{"Empty", "", NumberUse::Stored, ""},
                    NumberCase{"CommaEndsTheValue", "123,456", NumberUse::Stored, nullptr},
                    NumberCase{"SemicolonEndsTheDial", "123;ATD999", NumberUse::Dialled, nullptr},
                    NumberCase{"Quote", "12\"3", NumberUse::Stored, nullptr},
                    NumberCase{"CarriageReturn", "123\rAT+CPBW=1", NumberUse::Stored, nullptr},
                    NumberCase{"CtrlZ", "123\x1A", NumberUse::Dialled, nullptr},
                    NumberCase{"Escape", "123\x1B", NumberUse::Dialled, nullptr},
                    NumberCase{"PauseWhenDialling", "0603p123w4", NumberUse::Dialled, "0603p123w4"},
                    NumberCase{"NoPauseInStoredNumber", "0603p123", NumberUse::Stored, nullptr},
                    NumberCase{"Letters", "0800-FLOWERS", NumberUse::Dialled, nullptr}),
    CaseName());

// Nothing is stripped here, so a space is enough to refuse the code. An empty code is refused as
// well, unlike an empty stored number above.
TEST(IsDigitCodeTest, DigitsOnly) {
  EXPECT_TRUE(IsDigitCode("1234"));
  EXPECT_TRUE(IsDigitCode("12345678"));
  EXPECT_FALSE(IsDigitCode(""));
  EXPECT_FALSE(IsDigitCode("12\"34"));
  EXPECT_FALSE(IsDigitCode("1234,5678"));
  EXPECT_FALSE(IsDigitCode("12 34"));
}

struct NameCase {
  const char* name;
  const char* utf8;      // the name in the program
  const char* sent;      // what goes between the quotes
  const char* readBack;  // UTF-8 of what the field reader makes of it
};

class GsmFieldTextTest : public testing::TestWithParam<NameCase> {};

TEST_P(GsmFieldTextTest, SendsTheNameSafelyAndReadsItBack) {
  const NameCase& c = GetParam();
  const Text sent = GsmFieldText(Utf8ToCp1250(c.utf8));
  EXPECT_EQ(sent, c.sent);
  // What the phone echoes in its answer is read back by the field reader.
  const std::string field = "\"" + sent + "\"";
  // Positions count from 1, and the reader leaves the position one past the end of the text: for
  // "Jan Novak" in quotes, 11 characters, it is 12.
  int position = 1;
  EXPECT_EQ(Cp1250ToUtf8(NextField(field, position)), c.readBack);
  EXPECT_EQ(position, static_cast<int>(field.size()) + 1);
}

// An escape is a backslash and two hex digits, so \111 is the code 11 followed by the character 1.
// Reading back need not restore the name: a backslash goes out as \5C and returns as Ö. The
// control code literal is split because a C++ hex escape would take the following d or e as
// another digit.
INSTANTIATE_TEST_SUITE_P(
    Names, GsmFieldTextTest,
    testing::Values(
        NameCase{"Ascii", "Jan Novak", "Jan Novak", "Jan Novak"},
        NameCase{"LettersOfTheAlphabet", "Horáková Éva", "Hor\\7Fkov\\7F \\1Fva", "Horáková Éva"},
        NameCase{"FoldsCzechLetters", "Čech Šťěpán", "Cech Step\\7Fn", "Cech Stepán"},
        NameCase{"NoBaseLetterGivesQuestionMark", "a€b", "a?b", "a?b"},
        NameCase{"QuoteEscaped", "Hotel \"Praha\"", "Hotel \\22Praha\\22", "Hotel \"Praha\""},
        NameCase{"BackslashEscaped", "a\\b", "a\\5Cb", "aÖb"},
        NameCase{"AtSignAndUnderscore", "@Firma_1", "\\00Firma\\111", "@Firma_1"},
        NameCase{"ControlCodesEscaped",
                 "a\rb\nc\x1A"
                 "d\x1B"
                 "e",
                 "a\\0Db\\0Ac\\1Ad\\1Be", "a b c¶dłe"},
        NameCase{"CommaStaysInsideQuotes", "Novák, Jan", "Nov\\7Fk, Jan", "Novák, Jan"}),
    CaseName());

}  // namespace
}  // namespace kavlor
