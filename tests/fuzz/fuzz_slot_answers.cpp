// The answers of a line of object slot reads, on arbitrary bytes. The first
// byte chooses the type and how many slots the line asked for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int types[] = {kavlor::kObjectBmp, kavlor::kObjectMid, kavlor::kObjectVcs,
                       kavlor::kObjectVcf};
  const int type = types[data[0] & 3];
  const int count = 1 + (data[0] >> 2);
  const std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr size_t kCapacity = 512;
  std::vector<kavlor::SlotRead> delivered;
  kavlor::SplitSlotAnswers(answer, type, 3, count, kCapacity, delivered);
  // Slots in order from the first, never more than asked, none larger than
  // the capacity, and only the last one short of whole.
  if (delivered.size() > static_cast<size_t>(count)) __builtin_trap();
  for (size_t i = 0; i < delivered.size(); ++i) {
    const kavlor::SlotRead& read = delivered[i];
    if (read.Slot != 3 + static_cast<int>(i) || read.Data.size() > kCapacity) __builtin_trap();
    if (!kavlor::ReadSucceeded(read.Outcome) && (i + 1 != delivered.size() || !read.Data.empty()))
      __builtin_trap();
  }
  return 0;
}
