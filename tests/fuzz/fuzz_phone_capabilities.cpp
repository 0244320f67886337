// Reads arbitrary bytes as the record of phones: what it yields renders to a
// file that reads back to the same records.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/phone_capabilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const auto records = kavlor::ParseCapabilities(content);
  if (kavlor::ParseCapabilities(kavlor::RenderCapabilities(records)) != records) __builtin_trap();
  return 0;
}
