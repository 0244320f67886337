// Decodes arbitrary bytes as quoted-printable text and as 16-bit Unicode
// pairs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoding/conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // libFuzzer hands over a block of exactly `size` bytes.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (kavlor::DecodeQuotedPrintable(text).size() > 255) __builtin_trap();
  if (kavlor::DecodeUnicodePairs(text).size() != size / 2) __builtin_trap();
  kavlor::HexTextToLong(text);
  return 0;
}
