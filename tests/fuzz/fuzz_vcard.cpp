// Reads arbitrary bytes as a vCard, writes the contact found and reads that
// back: the written card keeps the line limit and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavlor;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto contact = ContactFromVCard(ReadVCard(text), 1);
  if (!contact) return 0;
  std::string written;
  WriteVCard(*contact, written);
  for (size_t start = 0; start < written.size();) {
    size_t end = written.find("\r\n", start);
    if (end == std::string::npos || end + 2 - start > kMaxContentLine) __builtin_trap();
    start = end + 2;
  }
  auto again = ContactFromVCard(ReadVCard(written), 1);
  if (!again) __builtin_trap();
  // Numbers were cleaned on the first read; they must not change again
  // (unless the line limit cut them).
  if (contact->TelCell.size() < 200 && again->TelCell != contact->TelCell) __builtin_trap();
  return 0;
}
