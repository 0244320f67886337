#pragma once
// Text: single-byte text in code page 1250. Conversion to Unicode happens only
// at the edges (terminal, GUI) through encoding/code_page_1250.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavlor {

using Text = std::string;

// --- texts ---
// Removes trailing spaces (spaces only), then leading spaces and tabs.
Text Trim(std::string_view text);
// Removes trailing spaces and tabs.
Text TrimRight(std::string_view text);
// Upper-cases a..z only; accented letters stay.
Text UpperCaseAscii(std::string_view text);
bool IsDigit(char ch);
// Carriage return or line feed: phones end lines with either or both.
constexpr bool IsLineEnd(char ch) {
  return ch == '\r' || ch == '\n';
}
// The parts between the separators; an empty text has none.
std::vector<std::string_view> SplitText(std::string_view text, char separator);
// The lines of a text, whatever their ends (CR, LF or both); empty lines
// are dropped.
std::vector<std::string_view> SplitLines(std::string_view text);

// --- numbers ---
Text IntToText(int32_t value);
// Leading spaces, an optional sign, then decimal digits or "$" and
// hexadecimal digits (either case), and nothing else. Decimal values must
// lie in the 32-bit signed range; "$" values are 32-bit patterns of up to 8
// significant digits ("$FFFFFFFF" is -1). nullopt on any failure.
std::optional<int32_t> TextToInt(std::string_view text);

}  // namespace kavlor
