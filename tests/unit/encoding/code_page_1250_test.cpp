/*
 * Checks the conversion between code page 1250 and Unicode in both directions. One loop takes all
 * 256 bytes to Unicode and back, and the other tests use fixed texts, characters the page lacks
 * and broken UTF-8. What cannot be converted becomes a question mark on the way to the code page
 * and U+FFFD on the way to UTF-8.
 */
#include "encoding/code_page_1250.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "unit/exact_bytes.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// These bytes have no character, so the round trip leaves them out and expects U+FFFD for them.
constexpr unsigned char kUndefined[] = {0x81, 0x83, 0x88, 0x90, 0x98};

bool IsUndefined(int byte) {
  for (unsigned char b : kUndefined) {
    if (b == byte) return true;
  }
  return false;
}

TEST(CodePage1250Test, EveryDefinedByteRoundTripsThroughUtf8) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    char32_t cp = Cp1250ToUnicode(static_cast<unsigned char>(b));
    Text byte(1, static_cast<char>(b));
    if (IsUndefined(b)) {
      EXPECT_EQ(cp, 0xFFFD) << b;
      EXPECT_EQ(Cp1250ToUtf8(byte), "\xEF\xBF\xBD");
      EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(byte)), "?") << "nothing maps onto an undefined byte";
      continue;
    }
    // No two bytes may share a character, or the way back could reach only one of them.
    EXPECT_TRUE(seen.insert(cp).second)
        << "two bytes share U+" << std::hex << static_cast<uint32_t>(cp);
    EXPECT_EQ(UnicodeToCp1250(cp), static_cast<char>(b)) << b;
    EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(byte)), byte) << b;
  }
}

TEST(CodePage1250Test, KnowsTheCzechLetters) {
  // Some plain letters are written as hex escapes because a b, d or e right after an escape would
  // be read as one more of its digits.
  EXPECT_EQ(Utf8ToCp1250("Příliš žluťoučký kůň úpěl ďábelské ódy"),
            "P\xF8\xEDli\x9A \x9Elu\x9Do\x75\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1\x62\x65lsk\xE9 "
            "\xF3\x64y");
  EXPECT_EQ(Cp1250ToUtf8("\x80\x8A\x8E\xA0\xFF"), "€ŠŽ\u00A0˙");
}

TEST(CodePage1250Test, CharactersOutsideBecomeQuestionMarks) {
  // The three-byte and the four-byte character each give one mark, so marks count characters here,
  // not bytes.
  EXPECT_EQ(Utf8ToCp1250("añ€ß水😀"), "a?\x80\xDF??");
  EXPECT_EQ(UnicodeToCp1250(0xFFFD), '?');
  EXPECT_EQ(UnicodeToCp1250(0x110000), '?');
}

struct MalformedCase {
  const char* name;
  std::string utf8;
  Text expected;
};

class MalformedUtf8Test : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedUtf8Test, BecomesQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1250(ExactBytes(GetParam().utf8).View()), GetParam().expected);
}

// Broken and overlong sequences give one mark for each byte, as E0 81 81 gives three. A surrogate
// or a value beyond Unicode is complete in form, so it is read whole and gives a single mark. An
// ASCII letter after a stray lead byte is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedUtf8Test,
    testing::Values(MalformedCase{"LoneContinuation",
                                  "a\x80"
                                  "b",
                                  "a?b"},
                    MalformedCase{"TruncatedAtEnd", "a\xC4", "a?"},
                    MalformedCase{"TruncatedThreeByte", "\xE2\x82", "??"},
                    MalformedCase{"LeadFollowedByAscii",
                                  "\xC4"
                                  "a",
                                  "?a"},
                    MalformedCase{"OverlongSlash", "\xC0\xAF", "??"},
                    MalformedCase{"OverlongNul", std::string("\xC0\x80", 2), "??"},
                    MalformedCase{"OverlongThreeByte", "\xE0\x81\x81", "???"},
                    MalformedCase{"InvalidLead", "\xF8\x88\x80\x80\x80", "?????"},
                    MalformedCase{"Surrogate", "\xED\xA0\x80", "?"},
                    MalformedCase{"BeyondUnicode", "\xF4\x90\x80\x80", "?"},
                    MalformedCase{"Empty", "", ""}),
    CaseName());

// A surrogate and a value above 10FFFF are not skipped: each appends the three bytes of U+FFFD.
TEST(CodePage1250Test, AppendUtf8WritesOnlyValidSequences) {
  std::string out;
  AppendUtf8(out, 0x1F600);
  AppendUtf8(out, 0xD800);
  AppendUtf8(out, 0x110000);
  EXPECT_EQ(out, "😀\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kavlor
