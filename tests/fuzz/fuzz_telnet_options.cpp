// Reads arbitrary bytes as a network serial server's Telnet stream, in
// pieces whose sizes the first byte chooses; and checks that escaped data
// comes back as it went.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/telnet_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 16 + 1;
  std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  kavlor::TelnetReader reader;
  std::string serial;
  for (size_t i = 0; i < stream.size(); i += piece) {
    const std::string answers = reader.Feed(stream.substr(i, piece), serial);
    // Three bytes per negotiation at most.
    if (answers.size() % 3 != 0 || answers.size() > 3 * piece) __builtin_trap();
  }
  if (serial.size() > stream.size()) __builtin_trap();

  kavlor::TelnetReader clean;
  std::string back;
  const std::string wire = kavlor::TelnetEscape(stream);
  for (size_t i = 0; i < wire.size(); i += piece) clean.Feed(std::string_view(wire).substr(i, piece), back);
  if (back != stream) __builtin_trap();
  return 0;
}
