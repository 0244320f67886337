#include "encoding/answer_parser.h"

#include "encoding/conversion.h"
#include "encoding/text.h"

namespace kavlor {
namespace {

// Removes a result prefix of four or five characters and its colon.
Text WithoutPrefix(Text line) {
  if (line.empty() || (line[0] != '+' && line[0] != '^')) return line;
  if (line.size() >= 5 && line[4] == ':') return line.substr(5);
  if (line.size() >= 6 && line[5] == ':') return line.substr(6);
  return line;
}

}  // namespace

Text NextLine(std::string_view answer, int& position) {
  const auto size = static_cast<int>(answer.size());
  if (position < 0) position = 0;
  while (position < size && IsLineEnd(answer[static_cast<size_t>(position)])) ++position;
  const int start = position;
  while (position < size && !IsLineEnd(answer[static_cast<size_t>(position)])) ++position;
  const int end = position;
  if (position < size) ++position;  // past the character that ended the line
  // A line must be followed by at least one byte: otherwise it may be cut.
  if (position >= size) return {};
  return WithoutPrefix(
      Text(answer.substr(static_cast<size_t>(start), static_cast<size_t>(end - start))));
}

Text NextGroup(std::string_view answer, int& position) {
  const auto size = static_cast<int>(answer.size());
  if (position < 0) position = 0;
  while (position < size && answer[static_cast<size_t>(position)] != '(') ++position;
  if (position >= size) return {};
  ++position;
  if (position >= size) return {};
  Text group;
  int depth = 1;
  while (position < size) {
    char ch = answer[static_cast<size_t>(position++)];
    if (ch == ')') {
      if (--depth == 0) break;
    } else if (ch == '(') {
      ++depth;
    }
    group += ch;
  }
  // Past the closing ")" and the comma that normally follows it.
  if (depth == 0 && position < size) ++position;
  return group;
}

Text NextField(std::string_view line, int& position, FieldMode mode) {
  const auto size = static_cast<int>(line.size());
  if (position < 1) position = 1;
  Text field;
  bool quoted = false;
  // The local phonebook file holds code page 1250 as written: no GSM
  // conversion and no escapes there.
  const bool asWritten = mode == FieldMode::Semicolons;
  while (position <= size) {
    char ch = line[static_cast<size_t>(position - 1)];
    ++position;
    if (ch == '\\' && !asWritten) {
      // An escape: the next two characters are a hexadecimal GSM code; a
      // backslash among them starts the escape again. An escape cut short
      // by the end of the line adds nothing.
      Text hex;
      while (hex.size() < 2 && position <= size) {
        char digit = line[static_cast<size_t>(position - 1)];
        ++position;
        if (digit == '\\') {
          hex.clear();
        } else {
          hex += digit;
        }
      }
      if (hex.size() == 2) field += static_cast<char>(GsmToAnsi(HexTextToByte(hex)));
      continue;
    }
    if (!quoted && (ch == ',' || (ch == ';' && mode == FieldMode::Semicolons))) break;
    if (ch == '"') quoted = !quoted;
    field += asWritten ? ch : static_cast<char>(GsmToAnsi(static_cast<unsigned char>(ch)));
  }
  field = Trim(field);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    field = field.substr(1, field.size() - 2);
  }
  return field;
}

int32_t NextNumber(std::string_view line, int& position, FieldMode mode) {
  return TextToInt(NextField(line, position, mode)).value_or(0);
}

std::pair<int32_t, int32_t> ParseRange(std::string_view text) {
  size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    return {TextToInt(text.substr(0, dash)).value_or(0),
            TextToInt(text.substr(dash + 1)).value_or(0)};
  }
  int32_t value = TextToInt(text).value_or(0);
  return {value, value};
}

}  // namespace kavlor
