// Reads arbitrary bytes as a local phonebook file, the program's own and
// one from another program. Whatever was read must survive a save and a
// load unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/local_phonebook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  kavlor::EntryList entries;
  std::array<int, kavlor::kMemoryCount> counts{};
  kavlor::ParseLocalPhonebook(content, entries, counts);
  kavlor::ForeignPhonebookText(content);
  const std::string written = kavlor::RenderLocalPhonebook(entries);
  kavlor::EntryList again;
  kavlor::ParseLocalPhonebook(written, again, counts);
  if (again.size() != entries.size()) __builtin_trap();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!(again[i] == entries[i])) __builtin_trap();
  }
  if (kavlor::RenderLocalPhonebook(again) != written) __builtin_trap();
  for (const kavlor::LocalPhonebookRow& row : kavlor::ParseOutsidePhonebook(content).Rows) {
    if (row.Line < 1 || row.Entry.Name.size() > kavlor::kMaxEntryText) __builtin_trap();
  }
  return 0;
}
