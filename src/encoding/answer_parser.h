#pragma once
// Taking phone answers apart: the lines of a multi-line answer, the
// parenthesised groups of a test answer ("=?" commands), the fields of a line
// and the numbers and ranges in them (3GPP TS 27.007 / 27.005 forms).
#include <cstdint>
#include <string_view>
#include <utility>

#include "encoding/text.h"

namespace kavlor {

// --- walking an answer; positions count from 0 ---
// The next line without its line ends and without a leading result prefix
// ("+CSQ:", "+CPBR:", "^SBNR:"; the space after the colon stays). Empty when
// the line is not followed by at least one more byte (an answer cut short).
Text NextLine(std::string_view answer, int& position);
// The contents of the next "(...)" group, nested parentheses kept; the
// position moves past the ")" and the comma after it.
Text NextGroup(std::string_view answer, int& position);

// --- walking a line; positions count from 1 ---
enum class FieldMode {
  Commas,  // fields end at a comma outside quotes
  // ... or at a semicolon outside quotes; characters are taken as written,
  // without escapes or GSM conversion (the local phonebook file).
  Semicolons,
};
// The next field: "\XX" escapes read as a hexadecimal GSM code, every
// character converted from the GSM alphabet, trimmed and unquoted. The
// position moves past the separator.
Text NextField(std::string_view line, int& position, FieldMode mode = FieldMode::Commas);
// The next field as a number; 0 when it is none.
int32_t NextNumber(std::string_view line, int& position, FieldMode mode = FieldMode::Commas);
// "1-250" gives (1, 250), "7" gives (7, 7), anything else (0, 0).
std::pair<int32_t, int32_t> ParseRange(std::string_view text);

}  // namespace kavlor
