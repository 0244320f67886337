#include "encoding/phone_text.h"

#include <array>

#include "encoding/code_page_1250.h"

namespace kavlor {
namespace {

// TS 23.038 6.2.1: the default alphabet by code (0x1B, the escape to the
// extension table, holds no character).
constexpr std::array<char16_t, 128> kGsmAlphabet{
    u'@',    u'\u00A3', u'$',      u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC',
    u'\u00F2', u'\u00C7', u'\n',   u'\u00D8', u'\u00F8', u'\r',     u'\u00C5', u'\u00E5',
    u'\u0394', u'_',    u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8',
    u'\u03A3', u'\u0398', u'\u039E', 0,       u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9',
    u' ',    u'!',      u'"',      u'#',      u'\u00A4', u'%',      u'&',      u'\'',
    u'(',    u')',      u'*',      u'+',      u',',      u'-',      u'.',      u'/',
    u'0',    u'1',      u'2',      u'3',      u'4',      u'5',      u'6',      u'7',
    u'8',    u'9',      u':',      u';',      u'<',      u'=',      u'>',      u'?',
    u'\u00A1', u'A',    u'B',      u'C',      u'D',      u'E',      u'F',      u'G',
    u'H',    u'I',      u'J',      u'K',      u'L',      u'M',      u'N',      u'O',
    u'P',    u'Q',      u'R',      u'S',      u'T',      u'U',      u'V',      u'W',
    u'X',    u'Y',      u'Z',      u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7',
    u'\u00BF', u'a',    u'b',      u'c',      u'd',      u'e',      u'f',      u'g',
    u'h',    u'i',      u'j',      u'k',      u'l',      u'm',      u'n',      u'o',
    u'p',    u'q',      u'r',      u's',      u't',      u'u',      u'v',      u'w',
    u'x',    u'y',      u'z',      u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',
};
// The extension table's characters (two septets each).
constexpr std::u16string_view kGsmExtension = u"\f^{}\\[~]|\u20AC";

bool IsLeading(char16_t unit) {
  return unit >= 0xD800 && unit < 0xDC00;
}
bool IsTrailing(char16_t unit) {
  return unit >= 0xDC00 && unit < 0xE000;
}

// The code point at text[i], advancing i; a lone surrogate gives U+FFFD.
char32_t NextOf(std::u16string_view text, size_t& i) {
  const char16_t unit = text[i++];
  if (IsLeading(unit) && i < text.size() && IsTrailing(text[i])) {
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  if (IsLeading(unit) || IsTrailing(unit)) return 0xFFFD;
  return unit;
}

void Append(PhoneText& out, char32_t c) {
  if (c >= 0x10000 && c <= 0x10FFFF) {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(c > 0xFFFF || (c >= 0xD800 && c < 0xE000) ? 0xFFFD : c);
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool InGsmTable(char16_t c) {
  if (c == 0) return false;
  for (char16_t letter : kGsmAlphabet)
    if (letter == c) return true;
  return false;
}

}  // namespace

PhoneText Utf8ToPhoneText(std::string_view utf8) {
  PhoneText out;
  size_t i = 0;
  while (i < utf8.size()) Append(out, NextCodePoint(utf8, i));
  return out;
}

std::string PhoneTextToUtf8(std::u16string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) AppendUtf8(out, NextOf(text, i));
  return out;
}

PhoneText Cp1250ToPhoneText(std::string_view text) {
  PhoneText out;
  for (char c : text) Append(out, Cp1250ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

Text PhoneTextToCp1250(std::u16string_view text) {
  Text out;
  size_t i = 0;
  while (i < text.size()) out += UnicodeToCp1250(NextOf(text, i));
  return out;
}

bool FitsCp1250(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = NextOf(text, i);
    if (c != U'?' && UnicodeToCp1250(c) == '?') return false;
  }
  return true;
}

std::string PhoneTextToUcs2Hex(std::u16string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (char16_t unit : text)
    for (int shift = 12; shift >= 0; shift -= 4) hex += kDigits[(unit >> shift) & 0xF];
  return hex;
}

std::optional<PhoneText> Ucs2HexToPhoneText(std::string_view hex) {
  if (hex.size() % 4 != 0) return std::nullopt;
  PhoneText text;
  for (size_t i = 0; i < hex.size(); i += 4) {
    char16_t unit = 0;
    for (size_t k = 0; k < 4; ++k) {
      const int digit = HexValue(hex[i + k]);
      if (digit < 0) return std::nullopt;
      unit = static_cast<char16_t>(unit * 16 + digit);
    }
    text += unit;
  }
  return text;
}

PhoneText TextForPhone(std::string_view codePage, std::u16string_view phone) {
  if (!phone.empty() && PhoneTextToCp1250(phone) == codePage) return PhoneText(phone);
  return Cp1250ToPhoneText(codePage);
}

std::string Utf8ForDisplay(std::string_view codePage, std::u16string_view phone) {
  return PhoneTextToUtf8(TextForPhone(codePage, phone));
}

PhoneText PhoneTextBeside(std::u16string_view text) {
  return FitsCp1250(text) ? PhoneText() : PhoneText(text);
}

bool InGsmAlphabet(std::u16string_view text) {
  for (char16_t c : text)
    if (!InGsmTable(c) && kGsmExtension.find(c) == std::u16string_view::npos) return false;
  return true;
}

size_t GsmCharacterCount(std::u16string_view text) {
  size_t count = 0;
  for (char16_t c : text) count += InGsmTable(c) ? 1 : 2;
  return count;
}

}  // namespace kavlor
