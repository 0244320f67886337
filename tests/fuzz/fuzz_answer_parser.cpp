// Walks arbitrary bytes as a phone answer: every line, every group, and the
// fields and numbers of each line in both field modes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoding/answer_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // libFuzzer hands over a block of exactly `size` bytes.
  std::string_view answer(reinterpret_cast<const char*>(data), size);

  int position = 0;
  for (int guard = 0; guard <= static_cast<int>(size) + 1; ++guard) {
    int before = position;
    kavlor::Text line = kavlor::NextLine(answer, position);
    if (position <= before && line.empty()) break;
    for (auto mode : {kavlor::FieldMode::Commas, kavlor::FieldMode::Semicolons}) {
      int field = 1;
      while (field <= static_cast<int>(line.size())) {
        int start = field;
        kavlor::NextField(line, field, mode);
        if (field <= start) __builtin_trap();  // the walk must move on
      }
      field = 1;
      kavlor::NextNumber(line, field, mode);
    }
    kavlor::ParseRange(line);
  }
  position = 0;
  for (int guard = 0; guard <= static_cast<int>(size) + 1 && position < static_cast<int>(size);
       ++guard) {
    int before = position;
    kavlor::Text group = kavlor::NextGroup(answer, position);
    kavlor::ParseRange(group);
    if (position <= before) break;
  }
  // The raw bytes as one line, too.
  int field = 1;
  while (field <= static_cast<int>(size)) kavlor::NextField(answer, field);
  return 0;
}
