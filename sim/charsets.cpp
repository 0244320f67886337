// The GSM default alphabet and the TE character sets of AT+CSCS.
#include "sim/charsets.h"

#include <algorithm>
#include <array>

namespace phonesim {
namespace {

// Converts texts between GSM codes, UTF-8, the TE character sets and plain strings. Unicode code
// points are the middle step: one side is decoded to char32_t text and the other is encoded from
// it, except where a set needs no change and the bytes pass straight through. The functions share
// constant tables but no state, so the caller passes the profile and charset that apply. Strict
// readers report bad input as nullopt, while the writers towards the TE put '?' for a character
// the set lacks.
constexpr char kEscape = 0x1B;

// TS 23.038 6.2.1, the default alphabet by code.
constexpr std::array<char32_t, 128> kDefaultAlphabet{
    U'@',      U'\u00A3', U'$',      U'\u00A5', U'\u00E8', U'\u00E9', U'\u00F9', U'\u00EC',
    U'\u00F2', U'\u00C7', U'\n',     U'\u00D8', U'\u00F8', U'\r',     U'\u00C5', U'\u00E5',
    U'\u0394', U'_',      U'\u03A6', U'\u0393', U'\u039B', U'\u03A9', U'\u03A0', U'\u03A8',
    U'\u03A3', U'\u0398', U'\u039E', U'\u00A0', U'\u00C6', U'\u00E6', U'\u00DF', U'\u00C9',
    U' ',      U'!',      U'"',      U'#',      U'\u00A4', U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'\u00A1', U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'\u00C4', U'\u00D6', U'\u00D1', U'\u00DC', U'\u00A7',
    U'\u00BF', U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'\u00E4', U'\u00F6', U'\u00F1', U'\u00FC', U'\u00E0',
};

// In the extension table the code is the one that follows the escape; in the maker's table it is a
// position of the default alphabet whose letter is replaced.
struct Pair {
  char code;
  char32_t character;
};

// The extension table, reached through the escape code.
constexpr Pair kExtension[] = {
    {0x0A, U'\f'}, {0x14, U'^'}, {0x28, U'{'}, {0x29, U'}'}, {0x2F, U'\\'},
    {0x3C, U'['},  {0x3D, U'~'}, {0x3E, U']'}, {0x40, U'|'}, {0x65, U'\u20AC'},
};

// The maker's phone: Czech letters in place of eight of the default ones.
constexpr Pair kMakerLetters[] = {
    {0x06, U'\u00FA'}, {0x07, U'\u00ED'}, {0x08, U'\u00F3'}, {0x0B, U'\u00D4'},
    {0x0C, U'\u00F4'}, {0x5D, U'\u0147'}, {0x7D, U'\u0148'}, {0x7F, U'\u00E1'},
};

// The maker's letters are looked up first, so they hide the default ones at the same codes: 0x06
// is U+00FA for the maker and U+00F9 otherwise. The mask keeps the index inside the 128 entries,
// which also means that 0xC1 reads as 0x41, 'A'.
char32_t Letter(char code, Profile profile) {
  if (profile == Profile::kMaker)
    for (const Pair& pair : kMakerLetters)
      if (pair.code == code) return pair.character;
  return kDefaultAlphabet[static_cast<unsigned char>(code) & 0x7F];
}

// Searches backwards through Letter, so both directions agree on the profile. A default letter the
// maker replaced has no code there: U+00F9 gives 0x06 in the generic profile and nullopt in the
// maker's. The result is one byte, or two for an extension character: '[' gives 0x1B 0x3C.
std::optional<std::string> CodeOf(char32_t character, Profile profile) {
  // The escape's own table entry, U+00A0, must be skipped: written as a lone 0x1B it would turn
  // the code after it into an extension character.
  for (int code = 0; code < 128; ++code)
    if (code != kEscape && Letter(static_cast<char>(code), profile) == character)
      return std::string(1, static_cast<char>(code));
  for (const Pair& pair : kExtension)
    if (pair.character == character) return std::string{kEscape, pair.code};
  return std::nullopt;
}

// Gives -1 for anything that is not a hexadecimal digit, since 0 is a valid digit value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Knows all four sets whatever the profile; whether a phone offers the one found is a question for
// CharsetsOf.
std::optional<Charset> CharsetNamed(std::string_view name) {
  const std::string upper = UpperAscii(name);
  for (Charset charset : {Charset::kGsm, Charset::kIra, Charset::kUcs2, Charset::kLatin1})
    if (CharsetName(charset) == upper) return charset;
  return std::nullopt;
}

std::string_view CharsetName(Charset charset) {
  switch (charset) {
    case Charset::kGsm:
      return "GSM";
    case Charset::kIra:
      return "IRA";
    case Charset::kUcs2:
      return "UCS2";
    case Charset::kLatin1:
      return "8859-1";
  }
  // Reached only by a value outside the enumerators.
  return "GSM";
}

std::vector<Charset> CharsetsOf(Profile profile) {
  if (profile == Profile::kMaker) return {Charset::kGsm, Charset::kUcs2};
  return {Charset::kGsm, Charset::kIra, Charset::kUcs2, Charset::kLatin1};
}

// Never fails: every code gives some character, and an escape with its follower gives a single
// one, so 0x1B 0x65 becomes U+20AC.
std::u32string GsmToUnicode(std::string_view gsm, Profile profile) {
  std::u32string text;
  for (size_t i = 0; i < gsm.size(); ++i) {
    // An escape that is the last byte has no follower to read; it drops through to Letter and
    // becomes U+00A0.
    if (gsm[i] == kEscape && i + 1 < gsm.size()) {
      char32_t extended = U'\u00A0';  // an unknown extension shows as a space
      for (const Pair& pair : kExtension)
        if (pair.code == gsm[i + 1]) extended = pair.character;
      text += extended;
      ++i;
      continue;
    }
    text += Letter(gsm[i], profile);
  }
  return text;
}

// All or nothing: one character without a code discards the whole text. An empty text gives an
// empty string, not nullopt.
std::optional<std::string> UnicodeToGsm(std::u32string_view text, Profile profile) {
  std::string gsm;
  for (char32_t character : text) {
    std::optional<std::string> code = CodeOf(character, profile);
    if (!code) return std::nullopt;
    gsm += *code;
  }
  return gsm;
}

// Lenient: continuation bytes are not checked, and a sequence cut off by the end yields the bits
// read so far.
std::u32string Utf8ToUnicode(std::string_view utf8) {
  std::u32string text;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone sets the length; a stray continuation byte (0x80 to 0xBF) counts as one
    // and stands for itself.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The shift strips the length marker from the lead byte. For C3 A9 the length is 2 and the
    // mask 0x1F, leaving 3; then (3 << 6) | 0x29 is U+00E9.
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + static_cast<size_t>(k) < utf8.size(); ++k)
      character = (character << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    text += character;
    i += static_cast<size_t>(length);
  }
  return text;
}

std::string UnicodeToUtf8(std::u32string_view text) {
  std::string utf8;
  for (char32_t c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

std::string UnicodeToUcs2Hex(std::u32string_view text) {
  std::string bytes;
  // Appends one 16-bit unit, high byte first, the order Ucs2HexToUnicode reads.
  auto unit = [&bytes](char32_t u) {
    bytes += static_cast<char>((u >> 8) & 0xFF);
    bytes += static_cast<char>(u & 0xFF);
  };
  for (char32_t c : text) {
    if (c > 0x10FFFF) {
      unit(U'?');
    } else if (c > 0xFFFF) {
      // The offset from 0x10000 has 20 bits, ten for each surrogate: U+1F600 has offset 0xF600 and
      // becomes D83D DE00.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return ToHex(bytes);
}

std::optional<std::u32string> Ucs2HexToUnicode(std::string_view hex) {
  if (hex.size() % 4 != 0) return std::nullopt;
  std::u32string text;
  char32_t high = 0;  // a leading surrogate waiting for its pair
  for (size_t i = 0; i < hex.size(); i += 4) {
    char32_t unit = 0;
    for (size_t k = 0; k < 4; ++k) {
      const int digit = HexValue(hex[i + k]);
      if (digit < 0) return std::nullopt;
      unit = unit * 16 + static_cast<char32_t>(digit);
    }
    const bool leading = unit >= 0xD800 && unit < 0xDC00;
    const bool trailing = unit >= 0xDC00 && unit < 0xE000;
    // With a leading surrogate held, the next unit must be a trailing one. Zero can mean "none
    // held" because leading surrogates start at 0xD800.
    if (high != 0) {
      if (!trailing) return std::nullopt;
      text += 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00);
      high = 0;
    } else if (leading) {
      high = unit;
    } else if (trailing) {
      return std::nullopt;
    } else {
      text += unit;
    }
  }
  // The text ended between the two halves of a pair.
  if (high != 0) return std::nullopt;
  return text;
}

std::string UnicodeToTe(std::u32string_view text, Charset charset, Profile profile) {
  if (charset == Charset::kUcs2) return UnicodeToUcs2Hex(text);
  std::string out;
  if (charset == Charset::kGsm) {
    // An extension character takes two bytes here, so the output can be longer than the text.
    for (char32_t c : text) out += CodeOf(c, profile).value_or("?");
    return out;
  }
  // IRA and 8859-1 bytes equal the code points up to this limit, so a comparison replaces a table.
  const char32_t last = charset == Charset::kIra ? 0x7F : 0xFF;
  for (char32_t c : text) out += c <= last ? static_cast<char>(c) : '?';
  return out;
}

std::optional<std::u32string> TeToUnicode(std::string_view te, Charset charset, Profile profile) {
  if (charset == Charset::kUcs2) return Ucs2HexToUnicode(te);
  if (charset == Charset::kGsm) {
    // Bytes from 0x80 up must be refused here, because Letter masks the top bit and would turn
    // them into other characters.
    for (char c : te)
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    return GsmToUnicode(te, profile);
  }
  const unsigned last = charset == Charset::kIra ? 0x7F : 0xFF;
  std::u32string text;
  for (char c : te) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > last) return std::nullopt;
    text += byte;
  }
  return text;
}

size_t AlphaIdSize(std::u32string_view text, Profile profile) {
  if (const std::optional<std::string> gsm = UnicodeToGsm(text, profile)) return gsm->size();
  // 0x80: the tag, then 16-bit units (two for a character beyond the BMP).
  size_t units = 0;
  for (char32_t c : text) units += c > 0xFFFF ? 2 : 1;
  const size_t plain = 1 + 2 * units;
  // 0x81 and 0x82: tag, length, base; then a byte for each character, a GSM
  // code below 0x80 or (0x80 + offset) from the base. All the characters
  // without a GSM code must lie within 128 of the base.
  char32_t low = 0x10FFFF;
  char32_t high = 0;
  for (char32_t c : text) {
    // Only one-byte codes fit the 0x81 and 0x82 codings; an extension character such as '[' takes
    // an escape too, so it has to be reached from the base.
    if (const std::optional<std::string> code = CodeOf(c, profile); code && code->size() == 1)
      continue;
    low = std::min(low, c);
    high = std::max(high, c);
  }
  // Some character has no GSM code, or the function would have returned above, so low and high are
  // both set and the unsigned difference cannot wrap.
  if (high > 0xFFFF || high - low > 127) return plain;
  // 0x81 takes bases that are multiples of 128 below 0x8000 only.
  const bool halfPage = (low >> 7) == (high >> 7) && high < 0x8000;
  // "Dvořák" in the generic profile has U+00E1 and U+0159 without codes: 120 apart but in
  // different half-pages, so 4 + 6 = 10 bytes against 13 plain. In the maker's profile U+00E1 has
  // a code, U+0159 alone sets the base, and 3 + 6 = 9.
  return std::min(plain, (halfPage ? 3 : 4) + text.size());
}

std::string GsmToTe(std::string_view gsm, Charset charset, Profile profile) {
  if (charset == Charset::kGsm) return std::string(gsm);
  const std::u32string text = GsmToUnicode(gsm, profile);
  if (charset == Charset::kUcs2) return UnicodeToUcs2Hex(text);
  const char32_t last = charset == Charset::kIra ? 0x7F : 0xFF;
  std::string bytes;
  for (char32_t c : text) bytes += c <= last ? static_cast<char>(c) : '?';
  return bytes;
}

std::string PlainToTe(std::string_view text, Charset charset) {
  if (charset != Charset::kUcs2) return std::string(text);
  std::u32string wide;
  // Through unsigned char, so that a byte from 0x80 up is not sign-extended where char is signed.
  for (char c : text) wide += static_cast<unsigned char>(c);
  return UnicodeToUcs2Hex(wide);
}

std::optional<std::string> TeToPlain(std::string_view te, Charset charset) {
  if (charset != Charset::kUcs2) return std::string(te);
  const std::optional<std::u32string> wide = Ucs2HexToUnicode(te);
  if (!wide) return std::nullopt;
  std::string text;
  for (char32_t c : *wide) {
    // Plain texts are ASCII, so a wider character fails the conversion instead of being cut to a
    // byte.
    if (c > 0x7F) return std::nullopt;
    text += static_cast<char>(c);
  }
  return text;
}

std::optional<std::string> TeToGsm(std::string_view te, Charset charset, Profile profile) {
  // GSM input is returned without the range check that TeToUnicode makes.
  if (charset == Charset::kGsm) return std::string(te);
  std::u32string text;
  if (charset == Charset::kUcs2) {
    std::optional<std::u32string> wide = Ucs2HexToUnicode(te);
    if (!wide) return std::nullopt;
    text = std::move(*wide);
  } else {
    const unsigned last = charset == Charset::kIra ? 0x7F : 0xFF;
    for (char c : te) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte > last) return std::nullopt;
      text += byte;
    }
  }
  // A well-formed text can still fail here, when the profile's alphabet lacks one of its
  // characters.
  return UnicodeToGsm(text, profile);
}

}  // namespace phonesim
