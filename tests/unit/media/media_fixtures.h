#pragma once
// Small MIDI and bitmap files made by the tests, byte by byte.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "media/midi_file.h"
#include "unit/exact_bytes.h"
#include "unit/storage/temp_folder.h"

namespace kavlor {
// How gtest shows an event.
inline void PrintTo(const MidiEvent& e, std::ostream* out) {
  *out << "{" << e.Delay << " ms, " << std::hex << int{e.Status} << " " << int{e.Data1} << " "
       << int{e.Data2} << std::dec << "}";
}
}  // namespace kavlor

namespace kavlor::test {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes Repeat(const Bytes& part, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out = out + part;
  return out;
}

inline Bytes BigEndian(uint32_t value, int bytes) {
  Bytes out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return out;
}

// The Standard MIDI File variable-length number.
inline Bytes Vlq(uint32_t value) {
  Bytes out{static_cast<uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  return out;
}

inline Bytes Chunk(const char* id, const Bytes& data) {
  return Bytes(id, id + 4) + BigEndian(static_cast<uint32_t>(data.size()), 4) + data;
}

inline Bytes HeaderChunk(uint16_t format, uint16_t tracks, uint16_t division) {
  return Chunk("MThd", BigEndian(format, 2) + BigEndian(tracks, 2) + BigEndian(division, 2));
}

// Event helpers: delta time, then the event.
inline Bytes Ev(uint32_t delta, std::initializer_list<uint8_t> bytes) {
  return Vlq(delta) + Bytes(bytes);
}
inline Bytes Meta(uint32_t delta, uint8_t type, const Bytes& data) {
  return Vlq(delta) + Bytes{0xFF, type} + Vlq(static_cast<uint32_t>(data.size())) + data;
}
inline Bytes TextBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
inline Bytes Tempo(uint32_t delta, uint32_t microseconds) {
  return Meta(delta, 0x51, BigEndian(microseconds, 3));
}
inline Bytes EndOfTrack(uint32_t delta = 0) {
  return Meta(delta, 0x2F, {});
}

// A format 0 file with one track.
inline Bytes SingleTrack(const Bytes& events, uint16_t division = 96) {
  return HeaderChunk(0, 1, division) + Chunk("MTrk", events);
}

// The bytes in a heap block of their exact size (see ExactBytes).
class ExactBuffer {
 public:
  explicit ExactBuffer(const Bytes& bytes)
      : bytes_(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {}
  std::span<const uint8_t> Span() const {
    return {reinterpret_cast<const uint8_t*>(bytes_.View().data()), bytes_.View().size()};
  }

 private:
  ExactBytes bytes_;
};

// Bitmap files. Rows are given top row first, already padded.
struct BmpLayout {
  int32_t width = 1;
  int32_t height = 1;  // written negated when topDown
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  uint32_t infoSize = 40;  // 108 or 124 for the newer headers
  uint32_t gap = 0;        // bytes between the colour table and the rows
  bool topDown = false;
  const char* signature = "BM";
  std::vector<std::array<uint8_t, 4>> colours;  // blue, green, red, reserved
  std::vector<Bytes> rows;                      // top row first
};

inline Bytes LittleEndian(uint32_t value, int bytes) {
  Bytes out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return out;
}

inline Bytes MakeBmp(const BmpLayout& s) {
  Bytes table;
  for (const auto& c : s.colours) table = table + Bytes(c.begin(), c.end());
  Bytes pixels;
  if (s.topDown) {
    for (const Bytes& row : s.rows) pixels = pixels + row;
  } else {
    for (auto it = s.rows.rbegin(); it != s.rows.rend(); ++it) pixels = pixels + *it;
  }
  uint32_t offset = 14 + s.infoSize + static_cast<uint32_t>(table.size()) + s.gap;
  int32_t height = s.topDown ? -s.height : s.height;
  Bytes info = LittleEndian(s.infoSize, 4) + LittleEndian(static_cast<uint32_t>(s.width), 4) +
               LittleEndian(static_cast<uint32_t>(height), 4) + LittleEndian(1, 2) +
               LittleEndian(s.bits, 2) + LittleEndian(s.compression, 4) +
               LittleEndian(static_cast<uint32_t>(pixels.size()), 4) + LittleEndian(2835, 4) +
               LittleEndian(2835, 4) + LittleEndian(s.coloursUsed, 4) + LittleEndian(0, 4);
  info.resize(s.infoSize, 0);
  Bytes file = Bytes(s.signature, s.signature + 2) +
               LittleEndian(offset + static_cast<uint32_t>(pixels.size()), 4) + LittleEndian(0, 4) +
               LittleEndian(offset, 4);
  return file + info + table + Bytes(s.gap, 0xEE) + pixels;
}

// A folder of its own for each test, removed at the end.
class TempFolder : public kavlor::testing::TempFolder {
 public:
  // Writes the file; its full path.
  std::string Write(const std::string& name, const Bytes& bytes) const {
    kavlor::testing::WriteFile(Path() + name, std::string(bytes.begin(), bytes.end()));
    return Path() + name;
  }
};

inline Bytes ReadAll(const std::string& path) {
  std::string content = kavlor::testing::ReadFile(path);
  return Bytes(content.begin(), content.end());
}

}  // namespace kavlor::test
