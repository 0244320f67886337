#pragma once
// Conversions between code page 1250 (the program's own) and the other
// character codes the program meets: the GSM default alphabet (3GPP TS
// 23.038), the DOS code page of the dBase phonebook file, the Czech DOS code
// page Kamenicky (accent stripping and Czech order), Unicode Latin letters
// and hexadecimal text. None of them fails.
#include <cstdint>
#include <string_view>

#include "encoding/text.h"

namespace kavlor {

// --- byte tables (bytes 0..127 pass unchanged) ---
unsigned char AnsiToKamenicky(unsigned char byte);
unsigned char KamenickyToAnsi(unsigned char byte);
unsigned char AnsiToDbf(unsigned char byte);
unsigned char DbfToAnsi(unsigned char byte);
// Each byte through the table; the result has the length of the text.
Text AnsiToKamenicky(std::string_view text);
Text KamenickyToAnsi(std::string_view text);
Text AnsiToDbf(std::string_view text);
Text DbfToAnsi(std::string_view text);

// --- GSM default alphabet ---
unsigned char GsmToAnsi(unsigned char gsm);
// Code page 1250 bytes of 128..255 without a GSM code give '?'.
unsigned char AnsiToGsm(unsigned char byte);
Text GsmToAnsi(std::string_view gsm);
Text AnsiToGsm(std::string_view text);

// --- Kamenicky letters ---
enum AccentClass : int {
  kAccentNone = 0,
  kAccentAcute = 1,
  kAccentRing = 3,
  kAccentDiaeresis = 4,  // also the circumflex
  kAccentCaron = 5,      // also the caron-like accents of d', t', l'
};
struct BaseLetter {
  unsigned char letter;
  int accent;  // an AccentClass
};
BaseLetter KamenickyBaseLetter(unsigned char byte);
unsigned char KamenickyUpCase(unsigned char byte);

// Kamenicky text: every byte replaced by its base letter.
Text StripDiacritics(std::string_view kamenicky);
// Code page 1250 text: Czech and Slovak letters become their ASCII base
// letters; every other byte comes back unchanged.
Text RemoveDiacritics(std::string_view text);

// Czech alphabetical order of two Kamenicky texts: -1, 0 or 1. CH sorts
// after H; C, R, S, Z sort before their caron forms; other accents are
// ignored.
int CompareCzech(std::string_view a, std::string_view b);
// Names in code page 1250 in the program's Czech order ("Stastny" before
// "Šťastný" before "Tomáš", "Ch" after "H"); texts the order takes for equal
// ("Ada", "ÁDA") fall back to byte order, so that a sort is stable.
int CompareCzechNames(std::string_view a, std::string_view b);
int CompareLetters(unsigned char x, unsigned char y);

// --- Unicode ---
// The code page 1250 byte for a two-byte UTF-8 sequence of U+00C0..U+017F
// (lead C3, C4, C5), or for the five pairs that 16-bit Czech letters become
// after both bytes passed GsmToAnsi (lead A3); '?' otherwise.
unsigned char UnicodeLatinToAnsi(unsigned char lead, unsigned char second);
// Quoted-printable text (RFC 2045) to code page 1250; "=XX" is a code page
// 1250 byte or the lead of a UTF-8 pair. At most 255 characters result.
Text DecodeQuotedPrintable(std::string_view text);
// 16-bit Unicode units whose bytes passed GsmToAnsi ('@' stands for a zero
// high byte); a trailing odd byte is ignored.
Text DecodeUnicodePairs(std::string_view text);

// --- hexadecimal ---
// '0'..'9' give 0..9, a..f and A..F give 10..15; characters below '0' give
// their code minus 48 modulo 256, everything else 0.
unsigned char HexDigitValue(char ch);
// Only the last two characters count; the empty text gives 0.
unsigned char HexTextToByte(std::string_view text);
// The digit of 0..15, '?' for anything larger.
char HexDigitChar(unsigned value);
Text ByteToHex(uint8_t value);
Text WordToHex(uint16_t value);
Text DoubleWordToHex(uint16_t first, uint16_t second);
// Strict digit: '0'..'9' and upper-case 'A'..'F' only.
bool HexCharValue(char ch, int& value);

struct HexLong {
  int32_t value = 0;      // the 32-bit pattern of up to 8 digits
  int errorPosition = 0;  // 0 on success, 9 when too long, else the first bad digit
};
// Leading zeros are skipped; up to 8 strict hexadecimal digits. A non-zero
// errorPosition is a failure.
HexLong HexTextToLong(std::string_view text);

}  // namespace kavlor
