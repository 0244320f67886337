#pragma once
// PhoneText: the phone's own text in UTF-16, carried beside the code page
// 1250 Text where the two differ (a Cyrillic name, an emoji), so that what
// the phone holds reaches the terminal, the GUI and the phone again unchanged.
// UCS2 on the phone's side is read as UTF-16: characters beyond the Basic
// Multilingual Plane travel as surrogate pairs.
#include <optional>
#include <string>
#include <string_view>

#include "encoding/text.h"

namespace kavlor {

using PhoneText = std::u16string;

// Malformed UTF-8 gives U+FFFD.
PhoneText Utf8ToPhoneText(std::string_view utf8);
// A lone surrogate gives U+FFFD.
std::string PhoneTextToUtf8(std::u16string_view text);
PhoneText Cp1250ToPhoneText(std::string_view text);
// A character the code page lacks (a surrogate pair counts as one) gives '?'.
Text PhoneTextToCp1250(std::u16string_view text);
// Every character has its code page 1250 byte.
bool FitsCp1250(std::u16string_view text);

// UCS2 as AT+CSCS="UCS2" writes it: four hexadecimal digits a unit.
std::string PhoneTextToUcs2Hex(std::u16string_view text);
// nullopt unless the text is whole units of four hexadecimal digits.
std::optional<PhoneText> Ucs2HexToPhoneText(std::string_view hex);

// The text that goes to the phone for a code-page text and the phone text
// read with it: the phone text while the code-page text is still its
// code-page form (nothing was edited), else the code-page text.
PhoneText TextForPhone(std::string_view codePage, std::u16string_view phone);
// The same for the terminal and files in UTF-8.
std::string Utf8ForDisplay(std::string_view codePage, std::u16string_view phone);
// The phone text worth carrying beside a code-page text: the text itself
// when the code page cannot hold it, else nothing.
PhoneText PhoneTextBeside(std::u16string_view text);

// Every character is in the GSM default alphabet or its extension table
// (TS 23.038 6.2.1).
bool InGsmAlphabet(std::u16string_view text);
// Characters of the GSM default alphabet the text takes, two for each one
// of the extension table; meaningful when InGsmAlphabet.
size_t GsmCharacterCount(std::u16string_view text);

}  // namespace kavlor
