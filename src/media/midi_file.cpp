#include "media/midi_file.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace kavlor {
namespace {

// Where the chunks come from: a file read piece by piece (a header-only
// reading of a large file reads 22 bytes), or bytes in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills `out` whole; false when the source ends first.
  virtual bool Take(std::span<uint8_t> out) = 0;
};

class FileSource final : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  bool Take(std::span<uint8_t> out) override {
    if (out.empty()) return true;
    return std::fread(out.data(), 1, out.size(), file_) == out.size();
  }

 private:
  std::FILE* file_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> data) : data_(data) {}
  bool Take(std::span<uint8_t> out) override {
    if (data_.size() - offset_ < out.size()) return false;
    if (out.empty()) return true;
    std::memcpy(out.data(), data_.data() + offset_, out.size());
    offset_ += out.size();
    return true;
  }

 private:
  std::span<const uint8_t> data_;
  size_t offset_ = 0;
};

// The cleaning copy. The position is counted as if the buffer had no end, so
// that bytes of an event that is later removed may overflow harmlessly; the
// copy fits when its final length is at most capacity - 1.
class CopyWriter {
 public:
  explicit CopyWriter(std::span<uint8_t> out) : out_(out) {}
  bool On() const { return !out_.empty(); }
  size_t Position() const { return position_; }
  void Rewind(size_t position) { position_ = position; }
  void StepBack() {
    if (On()) --position_;
  }
  void Put(uint8_t byte) {
    if (!On()) return;
    Set(position_, byte);
    ++position_;
  }
  void Put(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) Put(b);
  }
  void Set(size_t at, uint8_t byte) {
    if (On() && at + 1 < out_.size()) out_[at] = byte;
  }
  bool Fits() const { return position_ + 1 <= out_.size(); }

 private:
  std::span<uint8_t> out_;
  size_t position_ = 0;
};

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint16_t BigEndian16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Ticks to whole milliseconds, halves away from zero; no 16-bit limit.
uint32_t DelayMs(uint32_t ticks, double msPerTick) {
  double ms = std::round(ticks * msPerTick);
  constexpr double kMax = std::numeric_limits<uint32_t>::max();
  return ms < kMax ? static_cast<uint32_t>(ms) : std::numeric_limits<uint32_t>::max();
}

class MidiReader {
 public:
  MidiReader(ByteSource& source, bool headerOnly, MidiFile& file, std::span<uint8_t> copy)
      : source_(source), headerOnly_(headerOnly), file_(file), copy_(copy) {}

  size_t Run() {
    while (ReadChunk()) {
    }
    return copy_.On() && copy_.Fits() && !file_.TrackTooLong ? copy_.Position() : 0;
  }

 private:
  // One chunk; false when the reading ends. A chunk that ends the reading
  // before it is read leaves nothing of itself in the copy, so that the copy
  // never holds a length field without its data.
  bool ReadChunk() {
    size_t chunkStart = copy_.Position();
    std::array<uint8_t, 8> header;
    if (!source_.Take(header)) return false;
    copy_.Put(header);
    auto dropChunk = [&] {
      copy_.Rewind(chunkStart);
      return false;
    };
    if (std::memcmp(header.data(), "MThd", 4) == 0) {
      // The six values follow whatever the length field says.
      std::array<uint8_t, 6> values;
      if (!source_.Take(values)) return dropChunk();
      copy_.Put(values);
      file_.HeaderRead = true;
      file_.Format = BigEndian16(&values[0]);
      file_.TrackCount = BigEndian16(&values[2]);
      file_.Division = BigEndian16(&values[4]);
      if (!SetTiming()) return false;
      timed_ = true;
      return file_.TrackCount == 1;
    }
    // A track before any header has no timing.
    if (std::memcmp(header.data(), "MTrk", 4) != 0 || headerOnly_ || !timed_) return dropChunk();
    uint32_t length = BigEndian32(&header[4]);
    if (length >= kMaxTrackLength) {
      file_.TrackTooLong = true;
      return dropChunk();
    }
    track_.resize(length);
    if (!source_.Take(track_)) return dropChunk();
    ParseTrack();
    if (copy_.On()) {
      auto newLength = static_cast<uint32_t>(copy_.Position() - chunkStart - 8);
      for (int i = 0; i < 4; ++i) {
        copy_.Set(chunkStart + 4 + i, static_cast<uint8_t>(newLength >> (24 - 8 * i)));
      }
    }
    return more_;
  }

  // Milliseconds per tick from the division; false for a division that
  // counts no ticks (it would divide by zero), which reads no events.
  bool SetTiming() {
    uint16_t division = file_.Division;
    if (IsTimeCodeDivision(division)) {
      int framesPerSecond = -static_cast<int8_t>(division >> 8);
      int ticksPerFrame = division & 0xFF;
      if (ticksPerFrame == 0) return false;
      file_.MsPerTick = 1000.0 / (framesPerSecond * ticksPerFrame);
      return true;
    }
    if (division == 0) return false;
    // 500 ms per quarter note until a tempo event says otherwise.
    file_.MsPerTick = 500.0 / division;
    return true;
  }

  uint8_t NextByte() {
    if (position_ >= track_.size()) {
      more_ = false;
      return 0;
    }
    uint8_t byte = track_[position_++];
    copy_.Put(byte);
    return byte;
  }

  uint32_t NextNumber() {
    uint32_t value = 0;
    uint8_t byte;
    do {
      byte = NextByte();
      value = value << 7 | (byte & 0x7F);
    } while ((byte & 0x80) != 0);
    return value;
  }

  // Reads `count` data bytes, keeping the first 255.
  Text NextData(uint32_t count) {
    Text text;
    for (uint32_t i = 0; i < count && more_; ++i) {
      uint8_t byte = NextByte();
      if (more_ && text.size() < 255) text.push_back(static_cast<char>(byte));
    }
    return text;
  }

  void ParseTrack() {
    position_ = 0;
    running_ = 0;
    endOfTrack_ = false;
    file_.Events.clear();
    while (!endOfTrack_ && more_) {
      size_t eventStart = copy_.Position();
      bool keep = true;
      bool queue = false;
      MidiEvent event;
      event.Delay = DelayMs(NextNumber(), file_.MsPerTick);
      uint8_t status = NextByte();
      if (!more_) {
        copy_.Rewind(eventStart);
        break;
      }
      if ((status & 0x80) == 0) {
        // Running status: the byte is the first data byte.
        --position_;
        copy_.StepBack();
        status = running_;
      }
      running_ = status;
      event.Status = status;
      if (status == 0xFF) {
        keep = ReadMeta();
      } else if (status == 0xF0 || status == 0xF7) {
        NextData(NextNumber());
        keep = false;
      } else if ((status >= 0x80 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF)) {
        event.Data1 = NextByte();
        if (event.Data1 > 179) {
          event.Data1 -= 179;
          copy_.Set(copy_.Position() - 1, event.Data1);
        }
        event.Data2 = NextByte();
        queue = true;
      } else if (status >= 0xC0 && status <= 0xDF) {
        event.Data1 = NextByte();
        queue = true;
      } else {
        // 0xF1..0xFE carry no data bytes in a file. Without a status in force
        // (a data byte first in the track) there is no message to send.
        keep = false;
        queue = status >= 0x80;
      }
      // An event cut off by the end of its track is neither played nor copied.
      if (!more_) keep = queue = false;
      if (!keep) copy_.Rewind(eventStart);
      if (queue && file_.Events.size() < kMaxMidiEvents) file_.Events.push_back(event);
    }
  }

  // A meta event after its status; true when it stays in the copy.
  bool ReadMeta() {
    uint8_t type = NextByte();
    Text data = NextData(NextNumber());
    switch (type) {
      case 0x03:
        file_.TrackName = data;
        return false;
      case 0x2F:
        endOfTrack_ = true;
        return true;
      case 0x51:
        // Microseconds per quarter note. Time-code timing is absolute, so a
        // tempo changes nothing there; a tempo shorter than 3 bytes is ignored.
        if (data.size() >= 3 && !IsTimeCodeDivision(file_.Division)) {
          auto byte = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(data[i])); };
          uint32_t tempo = byte(0) << 16 | byte(1) << 8 | byte(2);
          file_.MsPerTick = tempo / static_cast<double>(file_.Division) / 1000.0;
        }
        return true;
      case 0x58:
        return true;
      default:
        return false;
    }
  }

  ByteSource& source_;
  bool headerOnly_;
  MidiFile& file_;
  CopyWriter copy_;
  std::vector<uint8_t> track_;
  size_t position_ = 0;
  uint8_t running_ = 0;
  bool more_ = true;
  bool endOfTrack_ = false;
  bool timed_ = false;  // a header chunk gave the milliseconds per tick
};

}  // namespace

size_t ReadMidiData(std::span<const uint8_t> data, bool headerOnly, MidiFile& file,
                    std::span<uint8_t> copy) {
  file = MidiFile{};
  MemorySource source(data);
  return MidiReader(source, headerOnly, file, copy).Run();
}

size_t ReadMidiFile(const std::string& path, bool headerOnly, MidiFile& file,
                    std::span<uint8_t> copy) {
  file = MidiFile{};
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
  if (!handle) return 0;
  FileSource source(handle.get());
  return MidiReader(source, headerOnly, file, copy).Run();
}

bool Playable(const MidiFile& file) {
  return file.Format == 0 && file.TrackCount == 1 && !file.TrackTooLong;
}

}  // namespace kavlor
