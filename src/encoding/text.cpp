#include "encoding/text.h"

namespace kavlor {
namespace {

bool IsHexDigit(char ch) {
  return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// Needs a character that IsHexDigit accepts; setting bit 0x20 folds 'A' to 'a'.
int HexValue(char ch) {
  if (IsDigit(ch)) return ch - '0';
  return (ch | 0x20) - 'a' + 10;
}

}  // namespace

// Tabs are cut at the start and kept at the end, unlike in TrimRight.
Text Trim(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  size_t start = 0;
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  return Text(text.substr(start, end - start));
}

Text TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return Text(text.substr(0, end));
}

Text UpperCaseAscii(std::string_view text) {
  Text out(text);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  }
  return out;
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

Text IntToText(int32_t value) {
  return std::to_string(value);
}

// The parts point into text, which must outlive them. "a,,b," gives "a", "" and "b": no part
// follows a final separator.
std::vector<std::string_view> SplitText(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
      if (i > start) lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

std::optional<int32_t> TextToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // Spaces, a sign or '$' without digits are no number.
  if (i == text.size()) return std::nullopt;
  // Magnitudes beyond these cannot fit whatever follows.
  const uint64_t limit = hex ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char ch = text[i];
    if (hex ? !IsHexDigit(ch) : !IsDigit(ch)) return std::nullopt;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(hex ? HexValue(ch) : ch - '0');
    // Testing after each digit keeps magnitude from overflowing, however long the text is.
    if (magnitude > limit) return std::nullopt;
  }
  auto bits = static_cast<uint32_t>(magnitude);
  // Unsigned negation lets -2147483648 through: 0x80000000 maps to itself.
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

}  // namespace kavlor
