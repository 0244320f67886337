#pragma once
// Code page 1250 <-> Unicode (UTF-8), by the standard mapping of that code
// page. The only way text crosses into the terminal or the GUI.
#include <string>
#include <string_view>

#include "encoding/text.h"

namespace kavlor {

// Unicode code point of a code page 1250 byte; U+FFFD for the five undefined
// bytes.
char32_t Cp1250ToUnicode(unsigned char byte);
// The code page 1250 byte of a code point; '?' when the code page lacks it.
char UnicodeToCp1250(char32_t codePoint);

std::string Cp1250ToUtf8(std::string_view text);
// Malformed UTF-8 sequences and characters outside the code page become '?'.
Text Utf8ToCp1250(std::string_view utf8);
// Well-formed UTF-8 (RFC 3629: shortest forms, no surrogates, at most U+10FFFF).
bool IsUtf8(std::string_view text);
// The code point at utf8[i], advancing i past it; a malformed sequence gives
// U+FFFD and advances by one byte.
char32_t NextCodePoint(std::string_view utf8, size_t& i);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace kavlor
