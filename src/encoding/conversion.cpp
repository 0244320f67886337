/*
 * Translates text between code page 1250 and the Kamenicky, dBase and GSM codes, compares Czech
 * names, decodes quoted-printable and two-byte text, and reads and writes hexadecimal. Its tables
 * are built at compile time. Code page 1250 is the hub: each other code has a table to and from
 * it, and the string overloads run the single-byte functions through MapBytes. Accents, capitals
 * and sorting are tabled by Kamenicky byte, so text in code page 1250 has to be converted before
 * it is looked up there.
 */
#include "encoding/conversion.h"

#include <array>
#include <cstddef>

namespace kavlor {
namespace {

using UpperHalf = std::array<unsigned char, 128>;  // entries for bytes 0x80..0xFF

// Code page 1250 -> Kamenicky. The Czech and Slovak letters take their
// Kamenicky codes; the rest only makes the table a permutation.
constexpr UpperHalf kAnsiToKamenicky = {
    0xDB, 0xDC, 0xB5, 0xB6, 0xBB, 0xF0, 0xC5, 0xF7,
    0xF4, 0xBA, 0x9B, 0xF3, 0xD4, 0x86, 0x92, 0xDF,  // 8_
    0xF5, 0xFB, 0xDD, 0xFD, 0xD0, 0xDE, 0xC4, 0xB1,
    0xAC, 0xE7, 0xA8, 0xF2, 0xD5, 0x9F, 0x91, 0xD1,  // 9_
    0xE2, 0xCF, 0xFC, 0xFE, 0xC6, 0xB7, 0xCA, 0xAD,
    0xE5, 0xE9, 0xD6, 0xAE, 0xE8, 0xEA, 0xED, 0xD2,  // A_
    0xF8, 0xF1, 0xEB, 0xFF, 0xEC, 0xE6, 0xE3, 0xEF,
    0xDA, 0xE0, 0xD7, 0xAF, 0x9C, 0xC0, 0x8C, 0xD3,  // B_
    0xAB, 0x8F, 0xF9, 0xB9, 0x8E, 0x8A, 0xBD, 0xB0,
    0x80, 0x90, 0xE4, 0xEE, 0x89, 0x8B, 0xC3, 0x85,  // C_
    0xC2, 0xCB, 0xA5, 0x95, 0xA7, 0xB8, 0x99, 0xBF,
    0x9E, 0xA6, 0x97, 0xD9, 0x9A, 0x9D, 0xB3, 0xE1,  // D_
    0xAA, 0xA0, 0xD8, 0xBC, 0x84, 0x8D, 0xBE, 0xCC,
    0x87, 0x82, 0xB4, 0xCE, 0x88, 0xA1, 0xC8, 0x83,  // E_
    0xC1, 0xCD, 0xA4, 0xA2, 0x93, 0xC7, 0x94, 0xF6,
    0xA9, 0x96, 0xA3, 0xB2, 0x81, 0x98, 0xC9, 0xFA,  // F_
};

// Code page 1250 -> the dBase file's code page: DOS code page 852 for the
// Czech and Slovak letters, a permutation as a whole.
constexpr UpperHalf kAnsiToDbf = {
    0xDB, 0xDC, 0xE1, 0x87, 0x8C, 0xBC, 0xC5, 0xC9,
    0xC7, 0x8B, 0xE6, 0xC6, 0xB8, 0x9B, 0xA6, 0xDF,  // 8_
    0xC8, 0xCB, 0xF8, 0xCC, 0xCD, 0xCA, 0xC4, 0xAD,
    0xCE, 0xB0, 0xE7, 0xBE, 0xB9, 0x9C, 0xA7, 0xB1,  // 9_
    0xD3, 0xF3, 0xF1, 0xFE, 0xCF, 0x88, 0xA4, 0xF5,
    0xAB, 0xE4, 0xBA, 0xAE, 0xE3, 0xEB, 0xF0, 0xB2,  // A_
    0xF9, 0xBD, 0xEE, 0xFF, 0xEF, 0xDD, 0xD7, 0xF4,
    0xDA, 0xD0, 0xBB, 0xAF, 0x95, 0xC0, 0x96, 0xB6,  // B_
    0xE8, 0xB5, 0xFA, 0x8A, 0x8E, 0x91, 0x8D, 0x80,
    0xAC, 0x90, 0xAA, 0xF2, 0xB7, 0xD6, 0xC3, 0xD2,  // C_
    0xC2, 0xA5, 0xD5, 0xE0, 0xE2, 0x89, 0x99, 0xBF,
    0xFC, 0xDE, 0xE9, 0xD9, 0x9A, 0xED, 0xB3, 0xD1,  // D_
    0xEA, 0xA0, 0xF7, 0x8F, 0x84, 0x92, 0x97, 0xA8,
    0x9F, 0x82, 0xB4, 0x86, 0xD8, 0xA1, 0x9D, 0xD4,  // E_
    0xC1, 0xA9, 0xE5, 0xA2, 0x93, 0x98, 0x94, 0xF6,
    0xFD, 0x85, 0xA3, 0x83, 0x81, 0xEC, 0x9E, 0xFB,  // F_
};

// With 128 entries, all from 0x80 up and none repeated, each upper byte must occur exactly once.
// The test for b < 0x80 comes first because it keeps the index into seen from wrapping.
constexpr bool IsPermutation(const UpperHalf& table) {
  std::array<bool, 128> seen{};
  for (unsigned char b : table) {
    if (b < 0x80 || seen[b - 0x80]) return false;
    seen[b - 0x80] = true;
  }
  return true;
}
// Stops the build when an edit repeats a code. Inverse relies on this: with a repeated code one
// slot would be written twice, another would stay 0, and a letter would be lost on the way back.
static_assert(IsPermutation(kAnsiToKamenicky));
static_assert(IsPermutation(kAnsiToDbf));

// Swaps index and value. Byte 0xC8 maps to Kamenicky 0x80, so slot 0 of the inverse receives 0xC8.
// Deriving the reverse tables keeps them in step with the forward ones.
constexpr UpperHalf Inverse(const UpperHalf& table) {
  UpperHalf inverse{};
  for (size_t i = 0; i < table.size(); ++i)
    inverse[table[i] - 0x80] = static_cast<unsigned char>(0x80 + i);
  return inverse;
}
constexpr UpperHalf kKamenickyToAnsi = Inverse(kAnsiToKamenicky);
constexpr UpperHalf kDbfToAnsi = Inverse(kAnsiToDbf);

// U+00C0..U+017F -> code page 1250: the code page's own byte, else the base
// letter of the canonical decomposition, else a look-alike, else '?'.
constexpr std::array<unsigned char, 192> kUnicodeLatinToAnsi = {
    0x41, 0xC1, 0xC2, 0x41, 0xC4, 0x41, 0x41, 0xC7,  // U+00C0
    0x45, 0xC9, 0x45, 0xCB, 0x49, 0xCD, 0xCE, 0x49,  // U+00C8
    0x3F, 0x4E, 0x4F, 0xD3, 0xD4, 0x4F, 0xD6, 0xD7,  // U+00D0
    0x4F, 0x55, 0xDA, 0x55, 0xDC, 0xDD, 0x3F, 0xDF,  // U+00D8
    0x61, 0xE1, 0xE2, 0x61, 0xE4, 0x61, 0x61, 0xE7,  // U+00E0
    0x65, 0xE9, 0x65, 0xEB, 0x69, 0xED, 0xEE, 0x69,  // U+00E8
    0x3F, 0x6E, 0x6F, 0xF3, 0xF4, 0x6F, 0xF6, 0xF7,  // U+00F0
    0x6F, 0x75, 0xFA, 0x75, 0xFC, 0xFD, 0x3F, 0x79,  // U+00F8
    0x41, 0x61, 0xC3, 0xE3, 0xA5, 0xB9, 0xC6, 0xE6,  // U+0100
    0x43, 0x63, 0x43, 0x63, 0xC8, 0xE8, 0xCF, 0xEF,  // U+0108
    0xD0, 0xF0, 0x45, 0x65, 0x45, 0x65, 0x45, 0x65,  // U+0110
    0xCA, 0xEA, 0xCC, 0xEC, 0x47, 0x67, 0x47, 0x67,  // U+0118
    0x47, 0x67, 0x47, 0x67, 0x48, 0x68, 0x48, 0x68,  // U+0120
    0x49, 0x69, 0x49, 0x69, 0x49, 0x69, 0x49, 0x69,  // U+0128
    0x69, 0x69, 0x3F, 0x3F, 0x4A, 0x6A, 0x4B, 0x6B,  // U+0130
    0x3F, 0xC5, 0xE5, 0x4C, 0x6C, 0xBC, 0xBE, 0x3F,  // U+0138
    0x3F, 0xA3, 0xB3, 0xD1, 0xF1, 0x4E, 0x6E, 0xD2,  // U+0140
    0xF2, 0x3F, 0x3F, 0x3F, 0x4F, 0x6F, 0x4F, 0x6F,  // U+0148
    0xD5, 0xF5, 0x4F, 0x6F, 0xC0, 0xE0, 0x52, 0x72,  // U+0150
    0xD8, 0xF8, 0x8C, 0x9C, 0x53, 0x73, 0xAA, 0xBA,  // U+0158
    0x8A, 0x9A, 0xDE, 0xFE, 0x8D, 0x9D, 0x54, 0x74,  // U+0160
    0x55, 0x75, 0x55, 0x75, 0x55, 0x75, 0xD9, 0xF9,  // U+0168
    0xDB, 0xFB, 0x55, 0x75, 0x57, 0x77, 0x59, 0x79,  // U+0170
    0x59, 0x8F, 0x9F, 0xAF, 0xBF, 0x8E, 0x9E, 0x3F,  // U+0178
};

// GSM default alphabet codes 0x00..0x7F -> code page 1250. Codes of letters
// the code page lacks take a look-alike or the pilcrow.
constexpr std::array<unsigned char, 128> kGsmToAnsi = [] {
  // Starts with each code standing for itself, so only the codes that differ from ASCII need an
  // entry below.
  std::array<unsigned char, 128> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<unsigned char>(i);
  constexpr unsigned char kLow[32] = {
      0x40, 0xA3, 0x24, 0xB1, 0xE9, 0xE9, 0xFA, 0xED, 0xF3, 0xC7, 0x20,
      0xD4, 0xF4, 0x20, 0xC3, 0xE3, 0xB6, 0x5F, 0xB6, 0xB6, 0xB6, 0xB6,
      0xB6, 0xB6, 0xB6, 0xB6, 0xB6, 0xB3, 0xA5, 0xB9, 0xDF, 0xC9,
  };
  // Replaces all the control codes. Line feed (0A) and carriage return (0D) both become a blank,
  // so converted text loses its line breaks.
  for (size_t i = 0; i < 32; ++i) t[i] = kLow[i];
  // From here on come the places where the GSM alphabet has letters and ASCII has brackets, braces
  // and similar signs.
  t[0x5B] = 0xC4;
  t[0x5C] = 0xD6;
  t[0x5D] = 0xD2;
  t[0x5E] = 0xDC;
  t[0x5F] = 0xA7;
  t[0x7B] = 0xE4;
  t[0x7C] = 0xF6;
  t[0x7D] = 0xF2;
  t[0x7E] = 0xFC;
  t[0x7F] = 0xE1;
  return t;
}();

// Code page 1250 -> GSM. "é" goes out as GSM 05, the code of "é" (04 is
// "è", which reads back as "é" too).
constexpr std::array<unsigned char, 256> kAnsiToGsm = [] {
  std::array<unsigned char, 256> t{};
  // An upper byte without a pair below stays '?', so "č" (0xE8) is sent as a question mark unless
  // its accent is removed first.
  for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<unsigned char>(i < 0x80 ? i : '?');
  // Some pairs send a near letter: "ú" goes out as GSM 06, which is "ù" in that alphabet, and
  // kGsmToAnsi reads 06 back as "ú".
  constexpr unsigned char kPairs[][2] = {
      {0x24, 0x02}, {0x40, 0x00}, {0x5F, 0x11}, {0xA3, 0x01}, {0xA5, 0x1C}, {0xA7, 0x5F},
      {0xB1, 0x03}, {0xB3, 0x1B}, {0xB6, 0x10}, {0xB9, 0x1D}, {0xC3, 0x0E}, {0xC4, 0x5B},
      {0xC7, 0x09}, {0xC9, 0x1F}, {0xD2, 0x5D}, {0xD4, 0x0B}, {0xD6, 0x5C}, {0xDC, 0x5E},
      {0xDF, 0x1E}, {0xE1, 0x7F}, {0xE3, 0x0F}, {0xE4, 0x7B}, {0xE9, 0x05}, {0xED, 0x07},
      {0xF2, 0x7D}, {0xF3, 0x08}, {0xF4, 0x0C}, {0xF6, 0x7C}, {0xFA, 0x06}, {0xFC, 0x7E},
  };
  for (const auto& pair : kPairs) t[pair[0]] = pair[1];
  return t;
}();

// Base letters and accent classes of the Kamenicky letters; other bytes are
// their own base letter without accent.
constexpr std::array<BaseLetter, 256> kBaseLetters = [] {
  std::array<BaseLetter, 256> t{};
  // Makes every byte its own base letter first, so a byte missing from the rows compares by its
  // code and counts as unaccented.
  for (size_t i = 0; i < t.size(); ++i) t[i] = {static_cast<unsigned char>(i), kAccentNone};
  struct Row {
    unsigned char byte;
    char base;
    int accent;
  };
  constexpr Row kRows[] = {
      {0x80, 'C', kAccentCaron},     {0x83, 'd', kAccentCaron},     {0x85, 'D', kAccentCaron},
      {0x86, 'T', kAccentCaron},     {0x87, 'c', kAccentCaron},     {0x88, 'e', kAccentCaron},
      {0x89, 'E', kAccentCaron},     {0x8C, 'l', kAccentCaron},     {0x91, 'z', kAccentCaron},
      {0x92, 'Z', kAccentCaron},     {0x9B, 'S', kAccentCaron},     {0x9C, 'L', kAccentCaron},
      {0x9E, 'R', kAccentCaron},     {0x9F, 't', kAccentCaron},     {0xA4, 'n', kAccentCaron},
      {0xA5, 'N', kAccentCaron},     {0xA8, 's', kAccentCaron},     {0xA9, 'r', kAccentCaron},
      {0x82, 'e', kAccentAcute},     {0x8A, 'L', kAccentAcute},     {0x8B, 'I', kAccentAcute},
      {0x8D, 'l', kAccentAcute},     {0x8F, 'A', kAccentAcute},     {0x90, 'E', kAccentAcute},
      {0x95, 'O', kAccentAcute},     {0x97, 'U', kAccentAcute},     {0x98, 'y', kAccentAcute},
      {0x9D, 'Y', kAccentAcute},     {0xA0, 'a', kAccentAcute},     {0xA1, 'i', kAccentAcute},
      {0xA2, 'o', kAccentAcute},     {0xA3, 'u', kAccentAcute},     {0xAA, 'r', kAccentAcute},
      {0xAB, 'R', kAccentAcute},     {0x96, 'u', kAccentRing},      {0xA6, 'U', kAccentRing},
      {0x81, 'u', kAccentDiaeresis}, {0x84, 'a', kAccentDiaeresis}, {0x8E, 'A', kAccentDiaeresis},
      {0x93, 'o', kAccentDiaeresis}, {0x94, 'o', kAccentDiaeresis}, {0x99, 'O', kAccentDiaeresis},
      {0x9A, 'U', kAccentDiaeresis}, {0xA7, 'O', kAccentDiaeresis},
  };
  for (const Row& row : kRows) t[row.byte] = {static_cast<unsigned char>(row.base), row.accent};
  return t;
}();

// Kamenicky small letter -> capital.
constexpr std::array<unsigned char, 256> kUpCase = [] {
  // Indexed by Kamenicky byte; one that is neither a small ASCII letter nor listed in the pairs is
  // its own capital.
  std::array<unsigned char, 256> t{};
  for (size_t i = 0; i < t.size(); ++i)
    t[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 32 : i);
  constexpr unsigned char kPairs[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0x85}, {0x84, 0x8E}, {0x87, 0x80}, {0x88, 0x89},
      {0x8C, 0x9C}, {0x8D, 0x8A}, {0x91, 0x92}, {0x93, 0xA7}, {0x94, 0x99}, {0x96, 0xA6},
      {0x98, 0x9D}, {0x9F, 0x86}, {0xA0, 0x8F}, {0xA1, 0x8B}, {0xA2, 0x95}, {0xA3, 0x97},
      {0xA4, 0xA5}, {0xA8, 0x9B}, {0xA9, 0x9E}, {0xAA, 0xAB},
  };
  for (const auto& pair : kPairs) t[pair[0]] = pair[1];
  return t;
}();

// The tables hold only the upper half, so ASCII has to bypass them; without the test the
// subtraction would give an index outside the table.
constexpr unsigned char Through(const UpperHalf& table, unsigned char byte) {
  return byte < 0x80 ? byte : table[byte - 0x80];
}

// Writes one byte for each byte read, so the length is kept and a zero byte is mapped like any
// other.
template <typename ByteMap>
Text MapBytes(std::string_view text, ByteMap map) {
  Text out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = static_cast<char>(map(static_cast<unsigned char>(text[i])));
  return out;
}

// Leaves accented letters alone; KamenickyUpCase handles those.
constexpr unsigned char AsciiUpper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The hex pair after an '=' of quoted-printable text: "00" when fewer than
// two characters remain. The position always advances by two.
unsigned char ReadQuotedPair(std::string_view text, size_t& i) {
  // A pair cut short by the end counts as 0 instead of being read past the text.
  unsigned char value = i + 2 <= text.size() ? HexTextToByte(text.substr(i, 2)) : 0;
  // May move i beyond the end. DecodeQuotedPrintable tests i against the size before each read, so
  // its loop simply stops.
  i += 2;
  // A cut pair, "00" and letters beyond F such as "ZZ" all come out as 0 and turn into '?', which
  // keeps zero bytes out of the decoded text.
  return value == 0 ? '?' : value;
}

}  // namespace

unsigned char AnsiToKamenicky(unsigned char byte) {
  return Through(kAnsiToKamenicky, byte);
}
unsigned char KamenickyToAnsi(unsigned char byte) {
  return Through(kKamenickyToAnsi, byte);
}
unsigned char AnsiToDbf(unsigned char byte) {
  return Through(kAnsiToDbf, byte);
}
unsigned char DbfToAnsi(unsigned char byte) {
  return Through(kDbfToAnsi, byte);
}

Text AnsiToKamenicky(std::string_view text) {
  return MapBytes(text, [](unsigned char b) { return AnsiToKamenicky(b); });
}
Text KamenickyToAnsi(std::string_view text) {
  return MapBytes(text, [](unsigned char b) { return KamenickyToAnsi(b); });
}
Text AnsiToDbf(std::string_view text) {
  return MapBytes(text, [](unsigned char b) { return AnsiToDbf(b); });
}
Text DbfToAnsi(std::string_view text) {
  return MapBytes(text, [](unsigned char b) { return DbfToAnsi(b); });
}

// Bytes from 0x80 up are no GSM codes and pass unchanged, so upper bytes already in code page 1250
// are kept.
unsigned char GsmToAnsi(unsigned char gsm) {
  return gsm < 0x80 ? kGsmToAnsi[gsm] : gsm;
}
// Does not fully reverse GsmToAnsi: codes 12 to 1A all read as the pilcrow, which goes out as 10.
unsigned char AnsiToGsm(unsigned char byte) {
  return kAnsiToGsm[byte];
}
Text GsmToAnsi(std::string_view gsm) {
  return MapBytes(gsm, [](unsigned char b) { return GsmToAnsi(b); });
}
Text AnsiToGsm(std::string_view text) {
  return MapBytes(text, [](unsigned char b) { return AnsiToGsm(b); });
}

BaseLetter KamenickyBaseLetter(unsigned char byte) {
  return kBaseLetters[byte];
}
unsigned char KamenickyUpCase(unsigned char byte) {
  return kUpCase[byte];
}

// Takes and returns Kamenicky text; RemoveDiacritics is the counterpart for code page 1250.
Text StripDiacritics(std::string_view kamenicky) {
  return MapBytes(kamenicky, [](unsigned char b) { return kBaseLetters[b].letter; });
}

Text RemoveDiacritics(std::string_view text) {
  return MapBytes(text, [](unsigned char b) {
    // Converts the byte only for the lookup: "č" is 0xE8, Kamenicky 0x87, and gives "c".
    BaseLetter base = kBaseLetters[AnsiToKamenicky(b)];
    // An unaccented byte must come back as b itself, because base.letter would be its Kamenicky
    // code: "§" is 0xA7 here but 0xAD there.
    return base.accent == kAccentNone ? b : base.letter;
  });
}

// Compares the base letters first and then, for C, R, S and Z alone, the caron. "A" and "Á"
// therefore tie, while "C" and "Č" differ. Case is not folded, so CompareCzech passes capitals.
int CompareLetters(unsigned char x, unsigned char y) {
  if (x == y) return 0;
  BaseLetter bx = kBaseLetters[x];
  BaseLetter by = kBaseLetters[y];
  if (bx.letter != by.letter) return bx.letter < by.letter ? -1 : 1;
  unsigned char upper = AsciiUpper(bx.letter);
  bool caronLetter = upper == 'C' || upper == 'R' || upper == 'S' || upper == 'Z';
  if (caronLetter && (bx.accent == kAccentCaron || by.accent == kAccentCaron) &&
      bx.accent != by.accent) {
    // Which of "C" and "Č" comes first rests on the numeric order of the kAccent constants, so
    // renumbering them would change the sorting.
    return bx.accent < by.accent ? -1 : 1;
  }
  return 0;
}

// Takes code page 1250. Names that CompareCzech calls equal, such as "Novak" and "Novák", are then
// ordered by their bytes, so 0 is returned only for identical text and a sorted list has one fixed
// order.
int CompareCzechNames(std::string_view a, std::string_view b) {
  if (const int r = CompareCzech(AnsiToKamenicky(a), AnsiToKamenicky(b)); r != 0) return r;
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

// Expects Kamenicky text and walks both strings with one index, treating "CH" as a single letter
// after H. "Chalupa" against "Hrubý" ties on H and gives 1; against "Ivan" H is the smaller and
// gives -1.
int CompareCzech(std::string_view a, std::string_view b) {
  // The loop reads the first character of both texts before it tests any length, so empty ones are
  // settled here; an empty text sorts first.
  if (a.empty() || b.empty()) return a.empty() ? (b.empty() ? 0 : -1) : 1;
  auto startsCh = [](std::string_view s, size_t i, unsigned char upper) {
    // Only a plain C can start CH: "Č" keeps its own Kamenicky code as a capital and does not
    // match.
    return upper == 'C' && i + 1 < s.size() &&
           AsciiUpper(static_cast<unsigned char>(s[i + 1])) == 'H';
  };
  size_t i = 0;
  int r = 0;
  do {
    unsigned char x = KamenickyUpCase(static_cast<unsigned char>(a[i]));
    unsigned char y = KamenickyUpCase(static_cast<unsigned char>(b[i]));
    bool xCh = startsCh(a, i, x);
    bool yCh = startsCh(b, i, y);
    if (xCh && yCh) {
      ++i;  // both read CH: skip the H
    } else if (xCh) {
      r = CompareLetters('H', y);
      if (r == 0) r = 1;  // CH sorts right after H
    } else if (yCh) {
      r = CompareLetters(x, 'H');
      if (r == 0) r = -1;
    } else {
      r = CompareLetters(x, y);
    }
    ++i;
  } while (r == 0 && i < a.size() && i < b.size());
  // All characters compared were equal, so the text that ran out first sorts first: "Nova" stops
  // at i = 4, its own length, and gives -1 against "Novak".
  if (r == 0 && a.size() != b.size()) r = a.size() <= i ? -1 : 1;
  return r;
}

// Accepts two kinds of pair: the two bytes of a UTF-8 character from U+00C0 to U+017F, or a lead
// of 0xA3 with one of five second bytes. Any other pair gives '?'.
unsigned char UnicodeLatinToAnsi(unsigned char lead, unsigned char second) {
  if (second >= 0x80 && second <= 0xBF && lead >= 0xC3 && lead <= 0xC5) {
    // Each lead covers 64 characters. C4 8D gives 1 * 64 + 13 = 77, the entry for U+010D, which
    // holds 0xE8.
    return kUnicodeLatinToAnsi[(lead - 0xC3) * 64 + (second - 0x80)];
  }
  // These are 16-bit characters whose bytes went through GsmToAnsi: 01 reads as 0xA3 and 0D as a
  // blank, so U+010D arrives as A3 20. In the same way 1B has become 0xB3 and 7E has become 0xFC.
  if (lead == 0xA3) {
    switch (second) {
      case 0x20:
        return 0xE8;  // U+010D c caron
      case 0x59:
        return 0xF8;  // U+0159 r caron
      case 0x61:
        return 0x9A;  // U+0161 s caron
      case 0xB3:
        return 0xEC;  // U+011B e caron
      case 0xFC:
        return 0x9E;  // U+017E z caron
      default:
        break;
    }
  }
  return '?';
}

Text DecodeQuotedPrintable(std::string_view text) {
  constexpr size_t kMaxLength = 255;
  Text out;
  size_t i = 0;
  // Stops once 255 characters have been produced; the rest of the input is dropped.
  while (i < text.size() && out.size() < kMaxLength) {
    if (text[i] != '=') {
      out += text[i++];
      continue;
    }
    ++i;
    unsigned char v = ReadQuotedPair(text, i);
    // "=C4=8D" is joined into the single byte 0xE8. A lead with no further '=' after it yields one
    // '?', and the text that follows is read as usual; other values are taken as code page 1250
    // bytes.
    if (v >= 0xC3 && v <= 0xC5) {  // lead of a UTF-8 pair for U+00C0..U+017F
      if (i < text.size() && text[i] == '=') {
        ++i;
        unsigned char w = ReadQuotedPair(text, i);
        out += static_cast<char>(UnicodeLatinToAnsi(v, w));
      } else {
        out += '?';
      }
    } else {
      out += static_cast<char>(v);
    }
  }
  return out;
}

Text DecodeUnicodePairs(std::string_view text) {
  Text out;
  out.reserve(text.size() / 2);
  // Needs two bytes for each character, so an odd byte at the end is ignored.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    auto first = static_cast<unsigned char>(text[i]);
    auto second = static_cast<unsigned char>(text[i + 1]);
    // '@' is what GsmToAnsi makes of a zero high byte, so the second byte is already the
    // character.
    out += static_cast<char>(first == '@' ? second : UnicodeLatinToAnsi(first, second));
  }
  return out;
}

// The lenient reader: it takes small letters, gives 0 for letters beyond F and reports no error.
// HexCharValue is the strict one.
unsigned char HexDigitValue(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c <= '9') return static_cast<unsigned char>(c - '0');  // wraps below '0'
  c = AsciiUpper(c);
  return c >= 'A' && c <= 'F' ? static_cast<unsigned char>(c - 'A' + 10) : 0;
}

// Uses only the last two characters: "1A4" gives 0xA4, and a single "7" gives 7.
unsigned char HexTextToByte(std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() == 1) return HexDigitValue(text[0]);
  return static_cast<unsigned char>(16 * HexDigitValue(text[text.size() - 2]) +
                                    HexDigitValue(text.back()));
}

char HexDigitChar(unsigned value) {
  return value < 16 ? kHexDigits[value] : '?';
}

Text ByteToHex(uint8_t value) {
  return {kHexDigits[value >> 4], kHexDigits[value & 0xF]};
}

Text WordToHex(uint16_t value) {
  // High byte first, so 0x1A2B becomes "1A2B"; the second cast drops the upper byte.
  return ByteToHex(static_cast<uint8_t>(value >> 8)) + ByteToHex(static_cast<uint8_t>(value));
}

// The first word supplies the high half: 0x0001 and 0x00FF give "000100FF".
Text DoubleWordToHex(uint16_t first, uint16_t second) {
  return WordToHex(first) + WordToHex(second);
}

// Takes capitals only, so "a" is refused, and leaves value untouched when it returns false.
bool HexCharValue(char ch, int& value) {
  if (ch >= '0' && ch <= '9') {
    value = ch - '0';
    return true;
  }
  if (ch >= 'A' && ch <= 'F') {
    value = ch - 'A' + 10;
    return true;
  }
  return false;
}

// Reads up to eight significant digits. Error positions count from 1 after the leading zeros have
// been skipped, so "00G" reports 1, not 3.
HexLong HexTextToLong(std::string_view text) {
  HexLong result;
  // Leading zeros do not count towards the eight digits; the last character is kept even when it
  // is a zero, so "000" is read as "0".
  size_t start = 0;
  while (start + 1 < text.size() && text[start] == '0') ++start;
  std::string_view digits = text.substr(start);
  if (digits.size() > 8) {
    // Position 9 is the first digit that no longer fits 32 bits; the value is not computed in this
    // case.
    result.errorPosition = 9;
    return result;
  }
  uint32_t value = 0;
  for (size_t j = 0; j < digits.size(); ++j) {
    int digit = 0;
    if (HexCharValue(digits[j], digit)) {
      value = value * 16 + static_cast<uint32_t>(digit);
    } else if (result.errorPosition == 0) {
      // Keeps the first bad position only, and the digits after it still count: "1G2" reports 2
      // and yields 0x12.
      result.errorPosition = static_cast<int>(j + 1);
    }
  }
  // Accumulating unsigned lets all 32 bits be used; "FFFFFFFF" comes out as -1.
  result.value = static_cast<int32_t>(value);
  return result;
}

}  // namespace kavlor
