// Arbitrary bytes as a name, a number and a code on their way into a command
// line, and as the answer lines the status texts are made of. Whatever comes
// in, nothing that goes out may end the quoted field or the line, and a name
// must read back through the field reader as the alphabet allows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoding/answer_parser.h"
#include "encoding/conversion.h"
#include "services/command_values.h"
#include "services/status.h"

namespace {

bool Unsafe(unsigned char c) {
  return c < 0x20 || c == 0x7F || c >= 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const kavlor::Text field = kavlor::GsmFieldText(input);
  for (size_t i = 0; i < field.size(); ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (Unsafe(c) || c == '"') __builtin_trap();
    if (c == '\\' && (i + 2 >= field.size() || field[i + 1] == '\\')) __builtin_trap();
  }
  // The phone echoes the field; it reads back with as many letters.
  const std::string quoted = "\"" + field + "\"";
  int position = 1;
  const kavlor::Text back = kavlor::NextField(quoted, position);
  if (back.size() > size) __builtin_trap();

  for (auto use : {kavlor::NumberUse::Stored, kavlor::NumberUse::Dialled}) {
    if (const auto number = kavlor::CommandNumber(input, use)) {
      for (char c : *number) {
        const bool pause = c == 'p' || c == 'P' || c == 'w' || c == 'W';
        const bool digit = (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#';
        if (!digit && !(pause && use == kavlor::NumberUse::Dialled)) __builtin_trap();
      }
    }
  }
  if (kavlor::IsDigitCode(input)) {
    for (char c : input) {
      if (c < '0' || c > '9') __builtin_trap();
    }
  }

  kavlor::DescribeRegistration(kavlor::Text(input));
  kavlor::DescribeOperator(kavlor::Text(input));
  return 0;
}
