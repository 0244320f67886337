#pragma once
// The character sets of the simulated phone. Texts are held in the GSM
// default alphabet (TS 23.038 6.2.1, with its extension table); the maker's
// phone replaces eight of its letters by Czech ones. Answers carry them in
// the TE character set chosen with AT+CSCS (TS 27.007 5.5).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/area.h"

namespace phonesim {

// "GSM", "IRA", "UCS2", "8859-1" (any case); nullopt for others.
std::optional<Charset> CharsetNamed(std::string_view name);
std::string_view CharsetName(Charset charset);
// The character sets a profile offers, in the order AT+CSCS=? lists them.
std::vector<Charset> CharsetsOf(Profile profile);

// GSM codes to Unicode code points and back; nullopt when a character has
// no code (or a code no character).
std::u32string GsmToUnicode(std::string_view gsm, Profile profile);
std::optional<std::string> UnicodeToGsm(std::u32string_view text, Profile profile);

std::u32string Utf8ToUnicode(std::string_view utf8);
std::string UnicodeToUtf8(std::u32string_view text);

// A text in GSM codes as the TE character set writes it: GSM codes as they
// are, IRA and 8859-1 with '?' for what they lack, UCS2 as hexadecimal.
std::string GsmToTe(std::string_view gsm, Charset charset, Profile profile);
// A string parameter in the TE character set to GSM codes; nullopt when it
// is malformed or holds a character the alphabet lacks.
std::optional<std::string> TeToGsm(std::string_view te, Charset charset, Profile profile);
// A text the phone keeps in plain ASCII (operator names, numbers) in the TE
// character set and back: only UCS2 changes it.
std::string PlainToTe(std::string_view text, Charset charset);
std::optional<std::string> TeToPlain(std::string_view te, Charset charset);
// Unicode as UCS2 hexadecimal; characters beyond the BMP go as UTF-16
// surrogate pairs, as phones pass them on.
std::string UnicodeToUcs2Hex(std::u32string_view text);
// UCS2 hexadecimal to Unicode, surrogate pairs joined; nullopt when it is
// not whole four-digit units or a surrogate stands alone.
std::optional<std::u32string> Ucs2HexToUnicode(std::string_view hex);

// A text as the TE character set writes it: GSM codes, UCS2 hexadecimal, or
// IRA and 8859-1 bytes; each character a set lacks becomes '?'.
std::string UnicodeToTe(std::u32string_view text, Charset charset, Profile profile);
// A string parameter in the TE character set to Unicode; nullopt when it is
// malformed.
std::optional<std::u32string> TeToUnicode(std::string_view te, Charset charset, Profile profile);

// The size of a SIM alpha identifier (TS 31.102 annex A, TS 11.11 annex B):
// the GSM default alphabet when it has every character, else the shortest
// of the UCS2 codings 0x80 (a 16-bit unit each), 0x81 (an 8-bit base
// pointer to a half-page of 128 characters, one byte each) and 0x82 (a
// 16-bit base). Bytes, the unit AT+CPBR=? counts the name length in.
size_t AlphaIdSize(std::u32string_view text, Profile profile);

}  // namespace phonesim
