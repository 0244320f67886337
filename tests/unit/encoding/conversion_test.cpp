/*
 * Pins down conversions between code page 1250 and the Kamenicky, DOS and GSM codes, together with
 * accent removal, Czech ordering, quoted-printable and Unicode decoding, and hexadecimal text.
 * Czech letters are written as UTF-8 literals and pass through Cp first, because the tested
 * functions work on one byte per letter. Loops over byte values prove general rules such as
 * reversibility, while short lists of cases fix single codes that a merely reversible table could
 * still get wrong.
 */
#include "encoding/conversion.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "encoding/code_page_1250.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

Text Cp(std::string_view utf8) {
  return Utf8ToCp1250(utf8);
}

// Every byte value once, as a text.
Text AllBytes() {
  Text all;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end. Byte 0 is included, so a position in the result equals the byte value there.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  return all;
}

// --- byte tables ---

struct TablePair {
  const char* name;
  // The pointer type picks the text overload; the same function names also convert a single
  // unsigned char, as the letter cases below do.
  Text (*forward)(std::string_view);
  Text (*back)(std::string_view);
};

class ByteTablePairTest : public testing::TestWithParam<TablePair> {};

TEST_P(ByteTablePairTest, RoundTripsEveryByteAndPermutesTheUpperHalf) {
  const TablePair& pair = GetParam();
  Text all = AllBytes();
  Text there = pair.forward(all);
  ASSERT_EQ(there.size(), 256u);
  EXPECT_EQ(there.substr(0, 128), all.substr(0, 128)) << "ASCII must pass unchanged";
  // 256 different results mean that no two bytes collide. As the lower 128 map to themselves, the
  // upper 128 can only map among themselves.
  EXPECT_EQ(std::set<char>(there.begin(), there.end()).size(), 256u);
  EXPECT_EQ(pair.back(there), all);
  EXPECT_EQ(pair.forward(pair.back(all)), all);
}

INSTANTIATE_TEST_SUITE_P(Tables, ByteTablePairTest,
                         testing::Values(TablePair{"Kamenicky", AnsiToKamenicky, KamenickyToAnsi},
                                         TablePair{"Dbf", AnsiToDbf, DbfToAnsi}),
                         CaseName());

struct LetterCase {
  const char* name;
  const char* utf8;
  unsigned char kamenicky;
  unsigned char dbf;  // DOS code page 852
};

class CzechLetterTest : public testing::TestWithParam<LetterCase> {};

TEST_P(CzechLetterTest, MapsToTheDosCodes) {
  const LetterCase& c = GetParam();
  auto ansi = static_cast<unsigned char>(Cp(c.utf8)[0]);
  EXPECT_EQ(AnsiToKamenicky(ansi), c.kamenicky);
  EXPECT_EQ(AnsiToDbf(ansi), c.dbf);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, CzechLetterTest,
    testing::Values(LetterCase{"C_caron", "Č", 0x80, 0xAC}, LetterCase{"c_caron", "č", 0x87, 0x9F},
                    LetterCase{"u_ring", "ů", 0x96, 0x85}, LetterCase{"Z_caron", "Ž", 0x92, 0xA6},
                    LetterCase{"s_caron", "š", 0xA8, 0xE7}, LetterCase{"a_acute", "á", 0xA0, 0xA0},
                    LetterCase{"e_caron", "ě", 0x88, 0xD8},
                    LetterCase{"O_circumflex", "Ô", 0xA7, 0xE2}),
    CaseName());

// --- GSM ---

TEST(GsmTest, ReadsTheListedCodes) {
  EXPECT_EQ(GsmToAnsi(0x00), '@');
  EXPECT_EQ(GsmToAnsi(0x0D), ' ');
  // Codes 0x04 and 0x05 both read as e acute, so reading cannot be undone exactly; sending uses
  // 0x05, as the next test requires.
  EXPECT_EQ(GsmToAnsi(0x04), 0xE9);
  EXPECT_EQ(GsmToAnsi(0x05), 0xE9);
  EXPECT_EQ(GsmToAnsi(0x15), 0xB6);
  EXPECT_EQ(GsmToAnsi(0x1B), 0xB3) << "the escape code reads as l with stroke";
  EXPECT_EQ(GsmToAnsi(0x5B), 0xC4);
  EXPECT_EQ(GsmToAnsi(0x7F), 0xE1);
  EXPECT_EQ(GsmToAnsi(0x41), 'A');
  EXPECT_EQ(GsmToAnsi(0xC8), 0xC8) << "bytes above 127 pass";
}

TEST(GsmTest, SendsEAcuteAsItsOwnCode) {
  EXPECT_EQ(AnsiToGsm(0xE9), 0x05);
}

TEST(GsmTest, BytesWithoutACodeBecomeQuestionMarks) {
  EXPECT_EQ(AnsiToGsm(Cp("ě")[0]), '?');
  EXPECT_EQ(AnsiToGsm(Cp("ř")[0]), '?');
  EXPECT_EQ(AnsiToGsm('['), '[') << "ASCII passes, the phone reads it as A diaeresis";
}

// The loop starts at 0x80 because ASCII does not read back in general: '[' is sent as 0x5B, which
// reads as 0xC4.
TEST(GsmTest, EveryByteWithACodeReadsBack) {
  for (int b = 0x80; b < 0x100; ++b) {
    unsigned char gsm = AnsiToGsm(static_cast<unsigned char>(b));
    if (gsm != '?') {
      EXPECT_EQ(GsmToAnsi(gsm), b) << "byte " << b;
    }
  }
  for (unsigned char b : {'$', '@', '_'}) EXPECT_EQ(GsmToAnsi(AnsiToGsm(b)), b);
}

TEST(GsmTest, ConvertsWholeTexts) {
  // The explicit length is needed because the second byte is zero, and a text built from the bare
  // literal would end after 0x5B.
  EXPECT_EQ(AnsiToGsm(Cp("Ä@$ěa")), Text("\x5B\x00\x02?a", 5));
  EXPECT_EQ(GsmToAnsi(Text("\x5B\x00\x02?a", 5)), Cp("Ä@$?a"));
}

// --- diacritics and Czech order ---

TEST(DiacriticsTest, RemovesCzechAccents) {
  EXPECT_EQ(RemoveDiacritics(Cp("Žluťoučký kůň úpěl ďábelské ódy")),
            "Zlutoucky kun upel dabelske ody");
  EXPECT_EQ(RemoveDiacritics(Cp("ĽŔĹÄÔÖÜ ľŕĺäôöü")), "LRLAOOU lrlaoou");
}

TEST(DiacriticsTest, KeepsBytesWithoutABaseLetterInCodePage1250) {
  EXPECT_EQ(RemoveDiacritics(Cp("Straße €")), Cp("Straße €"));
  Text all = AllBytes();
  Text stripped = RemoveDiacritics(all);
  for (int b = 0; b < 256; ++b) {
    // The Kamenicky base-letter table serves as the reference: each byte is converted to that code
    // first, and the accent found there decides whether the byte must stay or become plain ASCII.
    if (KamenickyBaseLetter(AnsiToKamenicky(static_cast<unsigned char>(b))).accent == kAccentNone) {
      EXPECT_EQ(static_cast<unsigned char>(stripped[b]), b);
    } else {
      EXPECT_LT(static_cast<unsigned char>(stripped[b]), 0x80);
    }
  }
}

// StripDiacritics takes Kamenicky codes, whereas RemoveDiacritics takes code page 1250. Byte 0xE1
// shows the difference: there it is a acute, here it has no accent to lose and stays.
TEST(DiacriticsTest, StripsKamenickyText) {
  EXPECT_EQ(StripDiacritics(AnsiToKamenicky(Cp("Příšerně"))), "Priserne");
  EXPECT_EQ(StripDiacritics("\xE1"), "\xE1");
}

TEST(KamenickyTest, UpCasesAsciiAndTheListedPairs) {
  EXPECT_EQ(KamenickyUpCase('a'), 'A');
  EXPECT_EQ(KamenickyUpCase(0x87), 0x80);
  EXPECT_EQ(KamenickyUpCase(0x9F), 0x86);
  EXPECT_EQ(KamenickyUpCase(0x80), 0x80);
  EXPECT_EQ(KamenickyUpCase(0xE1), 0xE1);
  // Every pair keeps its base letter (upper-cased) and its accent.
  for (int b = 0x80; b < 0x100; ++b) {
    auto small = static_cast<unsigned char>(b);
    unsigned char capital = KamenickyUpCase(small);
    if (capital == small) continue;
    BaseLetter s = KamenickyBaseLetter(small);
    BaseLetter c = KamenickyBaseLetter(capital);
    // ASCII capitals lie 32 below the small letters: 0x87 has the base 'c' (99) and its pair 0x80
    // has 'C' (67).
    EXPECT_EQ(s.letter - 32, c.letter) << b;
    EXPECT_EQ(s.accent, c.accent) << b;
  }
}

struct OrderCase {
  const char* name;
  const char* a;
  const char* b;
  int expected;
};

class CompareCzechTest : public testing::TestWithParam<OrderCase> {};

TEST_P(CompareCzechTest, Orders) {
  const OrderCase& c = GetParam();
  Text a = AnsiToKamenicky(Cp(c.a));
  Text b = AnsiToKamenicky(Cp(c.b));
  EXPECT_EQ(CompareCzech(a, b), c.expected);
  EXPECT_EQ(CompareCzech(b, a), -c.expected) << "must be antisymmetric";
}

// Ch counts as one letter between H and I, so "CHATA" comes after "HRAD" although C precedes H. A
// caron makes a separate letter of C, R, S and Z, while the accents on A, E and U do not count.
// The first difference decides: "ŽÁBA" follows "ZUB" because Z precedes Ž, even though A precedes
// U. Case is ignored, and a prefix comes before the longer text.
INSTANTIATE_TEST_SUITE_P(
    Pairs, CompareCzechTest,
    testing::Values(
        OrderCase{"ChAfterH", "CHATA", "HRAD", 1}, OrderCase{"ChBeforeI", "CHATA", "IGLU", -1},
        OrderCase{"ChLowerCase", "chata", "Hrad", 1}, OrderCase{"BothCh", "CHATA", "CHLAD", -1},
        OrderCase{"ChPrefixShorter", "CH", "CHA", -1},
        OrderCase{"CBeforeCCaron", "CIBULE", "ČAJ", -1},
        OrderCase{"CCaronBeforeD", "ČAJ", "DŮM", -1},
        OrderCase{"RBeforeRCaron", "RYBA", "ŘEKA", -1},
        OrderCase{"SBeforeSCaron", "SÝR", "ŠÁLA", -1},
        OrderCase{"ZBeforeZCaron", "ZUB", "ŽÁBA", -1}, OrderCase{"AcuteEqual", "ÁDA", "ADA", 0},
        OrderCase{"CaronEOnlyAccent", "PĚT", "PET", 0}, OrderCase{"RingEqual", "DŮM", "DUM", 0},
        OrderCase{"CaseEqual", "praha", "PRAHA", 0}, OrderCase{"LongerAfter", "AB", "A", 1},
        OrderCase{"EmptyFirst", "", "A", -1}, OrderCase{"BothEmpty", "", "", 0},
        OrderCase{"BaseLetterFirst", "ŽÁBA", "ZUB", 1}),
    CaseName());

// Names in the program's Czech order, each before every later one.
TEST(CompareCzechNames, PutsNamesInCzechOrder) {
  // The list must stay strictly sorted: each name is compared with every later one, so a new name
  // has to go in its proper place. "Ada" before "Áda" shows that accents break ties here, whereas
  // CompareCzech calls "ADA" and "ÁDA" equal.
  const std::vector<const char*> names = {
      "Ada",     "Áda",    "Čeněk", "Dvořák",  "Hana",   "Hrubeš", "Chalupa", "Ivan",
      "Řehoř",   "Stastny", "Šťastný", "Tomáš", "Zdenek", "Žák"};
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = i + 1; j < names.size(); ++j) {
      EXPECT_EQ(CompareCzechNames(Cp(names[i]), Cp(names[j])), -1) << names[i] << " " << names[j];
      EXPECT_EQ(CompareCzechNames(Cp(names[j]), Cp(names[i])), 1) << names[j] << " " << names[i];
    }
  }
  EXPECT_EQ(CompareCzechNames(Cp("Šťastný"), Cp("Šťastný")), 0);
}

// --- Unicode ---

struct DecodeCase {
  const char* name;
  std::string input;
  const char* utf8;
};

class QuotedPrintableTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(QuotedPrintableTest, Decodes) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(Cp1250ToUtf8(DecodeQuotedPrintable(c.input)), c.utf8);
}

// Two escapes that form a UTF-8 pair become one letter, so =C4=8C gives "Č"; a lone =E8 is taken
// as code page 1250 and gives "č". Broken input costs one question mark: "=C3x" keeps its x, and
// "=C5=" yields a single '?' for the lead and the cut escape together. A letter missing from the
// code page may fall back to its base, as =C3=A0 does.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedPrintableTest,
    testing::Values(DecodeCase{"Utf8Pairs", "=C4=8Cesk=C3=BD", "Český"},
                    DecodeCase{"Cp1250Byte", "=E8aj", "čaj"},
                    DecodeCase{"LowerCaseHex", "=e8aj", "čaj"}, DecodeCase{"SoftBreak", "a=", "a?"},
                    DecodeCase{"OneDigitLeft", "a=4", "a?"}, DecodeCase{"Zero", "=00", "?"},
                    DecodeCase{"LeadWithoutSecond", "=C3x", "?x"},
                    DecodeCase{"LeadAtEnd", "=C5", "?"}, DecodeCase{"LeadThenCutPair", "=C5=", "?"},
                    DecodeCase{"NotInCodePage", "=C5=8B", "?"},
                    DecodeCase{"Decomposed", "=C3=A0", "a"}, DecodeCase{"Plain", "abc", "abc"}),
    CaseName());

TEST(QuotedPrintableTest, StopsAt255Characters) {
  EXPECT_EQ(DecodeQuotedPrintable(std::string(300, 'x')).size(), 255u);
  std::string many;
  // The limit counts decoded letters, not input: 300 escaped pairs are 1800 characters, and 255
  // letters come out.
  for (int i = 0; i < 300; ++i) many += "=C3=A1";
  EXPECT_EQ(DecodeQuotedPrintable(many), Text(255, '\xE1'));
}

TEST(UnicodeLatinTest, FollowsTheMappingRules) {
  EXPECT_EQ(UnicodeLatinToAnsi(0xC3, 0xA1), 0xE1);  // U+00E1 in the code page
  EXPECT_EQ(UnicodeLatinToAnsi(0xC5, 0xBE), 0x9E);  // U+017E z caron
  EXPECT_EQ(UnicodeLatinToAnsi(0xC4, 0x8D), 0xE8);  // U+010D c caron
  EXPECT_EQ(UnicodeLatinToAnsi(0xC4, 0x9C), 'G');   // U+011C decomposes
  EXPECT_EQ(UnicodeLatinToAnsi(0xC4, 0xB0), 'i');   // U+0130 the exception
  EXPECT_EQ(UnicodeLatinToAnsi(0xC3, 0x86), 'A');   // U+00C6 look-alike
  EXPECT_EQ(UnicodeLatinToAnsi(0xC5, 0x93), 'o');   // U+0153
  EXPECT_EQ(UnicodeLatinToAnsi(0xC4, 0xA6), 'H');   // U+0126
  EXPECT_EQ(UnicodeLatinToAnsi(0xC3, 0x9E), '?');   // U+00DE thorn
  EXPECT_EQ(UnicodeLatinToAnsi(0xC5, 0xBF), '?');   // U+017F long s
  EXPECT_EQ(UnicodeLatinToAnsi(0xC3, 0x7F), '?');   // not a continuation byte
  EXPECT_EQ(UnicodeLatinToAnsi(0xC6, 0x80), '?');
  // This pair is U+010D after GsmToAnsi rather than UTF-8: the high byte 0x01 arrives as 0xA3 and
  // the low byte 0x0D as a space, 0x20.
  EXPECT_EQ(UnicodeLatinToAnsi(0xA3, 0x20), 0xE8);
  EXPECT_EQ(UnicodeLatinToAnsi(0xA3, 0xFC), 0x9E);
  EXPECT_EQ(UnicodeLatinToAnsi(0xA3, 0x21), '?');
}

TEST(UnicodeLatinTest, AgreesWithTheCodePageWhereItHasTheLetter) {
  for (char32_t cp = 0xC0; cp < 0x180; ++cp) {
    char ansi = UnicodeToCp1250(cp);
    if (ansi == '?') continue;
    // Encodes the code point as two UTF-8 bytes: for 0x17E the upper bits are 5, giving 0xC5, and
    // the lower six are 0x3E, giving 0xBE.
    auto lead = static_cast<unsigned char>(0xC0 | (cp >> 6));
    auto second = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    EXPECT_EQ(UnicodeLatinToAnsi(lead, second), static_cast<unsigned char>(ansi))
        << static_cast<int>(cp);
  }
}

TEST(UnicodePairsTest, DecodesPairsAndIgnoresAnOddByte) {
  // "@" + byte: a zero high byte; U+017E with both bytes through GsmToAnsi,
  // as the SMS decoder hands it over.
  EXPECT_EQ(DecodeUnicodePairs(Text("@A@b\xC4\x8D", 6)), Cp("Abč"));
  EXPECT_EQ(DecodeUnicodePairs(Text("\xA3\xFC@x@", 5)), Cp("žx"));
  EXPECT_EQ(DecodeUnicodePairs(""), "");
}

// --- hexadecimal ---

TEST(HexTest, DigitValues) {
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('G'), 0);
  // The character is not checked: a space gives 32 - 48 = -16, which wraps to 240 in a byte. The
  // result means something only for a real digit; HexCharValue is the one that reports bad input.
  EXPECT_EQ(HexDigitValue(' '), (32 - 48 + 256) % 256);
  int value = -1;
  EXPECT_TRUE(HexCharValue('B', value));
  EXPECT_EQ(value, 11);
  EXPECT_FALSE(HexCharValue('b', value));
  EXPECT_FALSE(HexCharValue('G', value));
}

TEST(HexTest, TextToByteTakesTheLastTwoCharacters) {
  EXPECT_EQ(HexTextToByte("1F"), 31);
  EXPECT_EQ(HexTextToByte("abc"), 188);
  EXPECT_EQ(HexTextToByte("7"), 7);
  EXPECT_EQ(HexTextToByte(""), 0);
  EXPECT_EQ(HexTextToByte("ff"), 255);
}

TEST(HexTest, FormatsDigits) {
  EXPECT_EQ(HexDigitChar(10), 'A');
  EXPECT_EQ(HexDigitChar(16), '?');
  EXPECT_EQ(ByteToHex(0x0F), "0F");
  EXPECT_EQ(WordToHex(0xBEEF), "BEEF");
  EXPECT_EQ(DoubleWordToHex(0x0102, 0xA0B0), "0102A0B0");
  for (int b = 0; b < 256; ++b) EXPECT_EQ(HexTextToByte(ByteToHex(static_cast<uint8_t>(b))), b);
}

struct LongCase {
  const char* name;
  const char* text;
  int32_t value;
  // Counts from 1, so 0 can mean that no error was found.
  int error;
};

class HexTextToLongTest : public testing::TestWithParam<LongCase> {};

TEST_P(HexTextToLongTest, Reads) {
  HexLong result = HexTextToLong(GetParam().text);
  EXPECT_EQ(result.value, GetParam().value);
  EXPECT_EQ(result.errorPosition, GetParam().error);
}

// Leading zeros do not count toward the eight digits that fit, so twelve characters can pass while
// nine significant digits give 0 with position 9. A bad digit is skipped and reading goes on:
// "1G2" yields 0x12 = 18 and reports position 2. Eight F digits fill all 32 bits and read as -1 in
// the signed result.
INSTANTIATE_TEST_SUITE_P(Cases, HexTextToLongTest,
                         testing::Values(LongCase{"LeadingZeros", "0000FFFF", 65535, 0},
                                         LongCase{"TooLong", "123456789", 0, 9},
                                         LongCase{"ZerosDoNotCount", "000012345678", 0x12345678, 0},
                                         LongCase{"BadDigit", "1G2", 18, 2},
                                         LongCase{"LowerCaseIsBad", "1f", 1, 2},
                                         LongCase{"AllBits", "FFFFFFFF", -1, 0},
                                         LongCase{"Zero", "0000", 0, 0},
                                         LongCase{"Empty", "", 0, 0}),
                         CaseName());

}  // namespace
}  // namespace kavlor
