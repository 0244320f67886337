// The MIDI reader and its cleaning copy on arbitrary bytes. The first byte
// chooses header-only reading and the copy's capacity.
#include <cstdint>
#include <vector>

#include "media/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool headerOnly = (data[0] & 1) != 0;
  const std::span<const uint8_t> input(data + 1, size - 1);
  size_t capacity = 0;
  switch (data[0] >> 1 & 3) {
    case 1:
      capacity = kavlor::kMelodyCopyCapacity;
      break;
    case 2:
      capacity = input.size() / 2 + 1;
      break;
    case 3:
      capacity = input.size() + 1;
      break;
  }
  std::vector<uint8_t> copy(capacity);
  kavlor::MidiFile file;
  size_t written = kavlor::ReadMidiData(input, headerOnly, file, copy);
  // The copy fits its buffer, is never longer than the file, and the table and
  // name keep their limits.
  if (written != 0 && (written >= capacity || written > input.size())) __builtin_trap();
  if (file.Events.size() > kavlor::kMaxMidiEvents || file.TrackName.size() > 255) __builtin_trap();
  if (headerOnly && !file.Events.empty()) __builtin_trap();
  return 0;
}
