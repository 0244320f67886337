#pragma once
// Standard MIDI File reader and cleaning copy. The reader turns the channel
// messages of a single track into a timed event table; the copy is the same
// file without track names, texts, system-exclusive and other system events,
// with each track length rewritten, ready for a phone's melody store.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "encoding/text.h"

namespace kavlor {

inline constexpr size_t kMaxMidiEvents = 4000;
// A track chunk is read only when its length is below this.
inline constexpr uint32_t kMaxTrackLength = 30000;
// The buffer the melody transfers copy into (a phone object's size).
inline constexpr size_t kMelodyCopyCapacity = 20000;

struct MidiEvent {
  uint32_t Delay = 0;  // milliseconds after the previous event
  uint8_t Status = 0;
  uint8_t Data1 = 0;
  uint8_t Data2 = 0;
  bool operator==(const MidiEvent&) const = default;
};

// What the last reading found.
struct MidiFile {
  bool HeaderRead = false;  // a header chunk was read
  // A track chunk was passed over for its length (full reads only): its
  // events are unknown, so the file is neither playable nor copied.
  bool TrackTooLong = false;
  Text TrackName;  // at most 255 characters
  uint16_t Format = 0;
  uint16_t TrackCount = 0;
  uint16_t Division = 0;
  double MsPerTick = 0;
  std::vector<MidiEvent> Events;  // at most kMaxMidiEvents
};

// Reads `path` into `file` (cleared first). With headerOnly the reading stops
// at the first track chunk. When `copy` is not empty the cleaned copy is
// written into it, at most copy.size() - 1 bytes; the result is the copy's
// length, or 0 when no copy was asked for, it did not fit or a track was too
// long (the buffer's contents are then undefined).
size_t ReadMidiFile(const std::string& path, bool headerOnly, MidiFile& file,
                    std::span<uint8_t> copy = {});
// The same from bytes in memory.
size_t ReadMidiData(std::span<const uint8_t> data, bool headerOnly, MidiFile& file,
                    std::span<uint8_t> copy = {});

// A file the player can play as the phone will: format 0 with one track that
// is not too long to read.
bool Playable(const MidiFile& file);

// True when the division counts SMPTE frames rather than quarter notes.
inline bool IsTimeCodeDivision(uint16_t division) {
  return (division & 0x8000) != 0;
}

}  // namespace kavlor
