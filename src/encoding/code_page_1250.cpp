/*
 * Converts between code page 1250, Unicode code points and UTF-8, with one table for the upper
 * half of the code page. Text goes out through Cp1250ToUnicode and AppendUtf8 and comes in through
 * NextCodePoint and UnicodeToCp1250, which searches the same table, so both directions agree. The
 * conversions replace what they cannot express and carry on, while IsUtf8 gives a strict yes or
 * no.
 */
#include "encoding/code_page_1250.h"

#include <array>
#include <cstdint>

namespace kavlor {
namespace {

// Upper half of the code page, bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

}  // namespace

// Byte 0x8A reads entry 10 of the table and gives U+0160.
char32_t Cp1250ToUnicode(unsigned char byte) {
  return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

char UnicodeToCp1250(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<char>(codePoint);
  // U+FFFD fills the undefined slots of the table, so without this test the search would stop at
  // the first of them and return 0x81.
  if (codePoint == 0xFFFD) return '?';
  for (size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == codePoint) return static_cast<char>(0x80 + i);
  }
  return '?';
}

void AppendUtf8(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;  // no such character
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+010D, for example, becomes C4 8D: 0x10D >> 6 is 4, and the low six bits are 0x0D.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp1250ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) AppendUtf8(out, Cp1250ToUnicode(static_cast<unsigned char>(ch)));
  return out;
}

bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // 4 marks a byte that cannot start a character: 80..BF continue one, C0 and C1 would start
    // only overlong forms, and F5 upwards would exceed U+10FFFF.
    const size_t extra = lead < 0x80   ? 0
                         : lead < 0xC2 ? 4
                         : lead < 0xE0 ? 1
                         : lead < 0xF0 ? 2
                         : lead < 0xF5 ? 3
                                       : 4;
    if (extra == 4) return false;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) return false;
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      c = (c << 6) | (cont & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    // kShortest[extra] is the lowest code point that needs this length. E0 80 80 decodes to 0,
    // below 0x800, and is refused.
    if (c < kShortest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Needs i < utf8.size(), since the lead byte is read without a check.
char32_t NextCodePoint(std::string_view utf8, size_t& i) {
  const auto lead = static_cast<unsigned char>(utf8[i]);
  const size_t extra = lead < 0x80           ? 0
                       : (lead >> 5) == 0x6  ? 1
                       : (lead >> 4) == 0xE  ? 2
                       : (lead >> 3) == 0x1E ? 3
                                             : 4;
  // Settles the length before the loop, so utf8[i + k] stays inside the text; a sequence cut short
  // by the end counts as malformed.
  bool ok = extra < 4 && i + extra < utf8.size();
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (size_t k = 1; ok && k <= extra; ++k) {
    const auto cont = static_cast<unsigned char>(utf8[i + k]);
    ok = (cont & 0xC0) == 0x80;
    c = (c << 6) | (cont & 0x3F);
  }
  // An overlong form is malformed too (RFC 3629): it could hide ASCII.
  constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
  if (ok && c < kShortest[extra]) ok = false;
  if (!ok) {
    // Moves one byte only, so that a good character after a bad lead is not swallowed: C4 41 gives
    // U+FFFD and then "A".
    ++i;
    return 0xFFFD;
  }
  i += extra + 1;
  return c;
}

Text Utf8ToCp1250(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) out += UnicodeToCp1250(NextCodePoint(utf8, i));
  return out;
}

}  // namespace kavlor
