// The decoder of listed messages on arbitrary hexadecimal text. The first
// two bytes choose the length the phone would have reported.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/pdu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int hexLength = data[0] << 8 | data[1];
  const std::string_view hex(reinterpret_cast<const char*>(data + 2), size - 2);
  const kavlor::ReceivedMessage m = kavlor::NewReceived(0, 1, kavlor::kSmsMemorySM, hex, hexLength);
  // The record's limits hold whatever came in.
  if (m.Body.size() > 255 || m.Address.size() > 32 || m.ServiceCentre.size() > 32) __builtin_trap();
  return 0;
}
