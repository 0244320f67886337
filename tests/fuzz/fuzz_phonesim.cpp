// Feeds arbitrary bytes to the simulated phone as a client would send them,
// and arbitrary text to its trace and state-line readers. The first byte
// picks the profile and whether the rest is also read as a trace.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/phone.h"
#include "sim/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // libFuzzer hands over a block of exactly `size` bytes.
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto profile = (data[0] & 1) ? phonesim::Profile::kGeneric : phonesim::Profile::kMaker;
  phonesim::Phone phone(profile, phonesim::Seed::kEmpty);
  // A data command, so that prompts, Ctrl-Z and Escape are reached too.
  phone.Table().Add("+KDATA", [](phonesim::Exchange& x) {
    return x.AwaitData([](phonesim::Exchange& y, std::string_view received) {
      y.Line(phonesim::Quoted(received));
      return phonesim::Final::Ok();
    });
  });
  if (data[0] & 2) {
    phonesim::Replay replay;
    std::string error;
    if (replay.Parse(bytes, error)) replay.AnswerTo(bytes);
    phonesim::SplitWords(bytes);
    phonesim::Params params(bytes);
    for (size_t i = 0; i <= params.Count(); ++i) params.Number(i);
  }
  phone.Receive(bytes);
  phone.TakeOutput();
  return 0;
}
