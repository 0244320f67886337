#pragma once
// The object store of the simulated phone: operator logos, melodies,
// calendar entries and business cards in numbered slots.
#include <map>
#include <string>
#include <vector>

#include "sim/area.h"

namespace phonesim {

struct ObjectSlots {
  std::string Code;  // "bmp", "mid", "vcs", "vcf" as the phone writes them
  int Low = 0;
  int High = 0;
  std::map<int, std::string> Objects;  // slot -> the object's bytes
};

class ObjectsArea : public Area {
 public:
  std::string_view Name() const override { return "objects"; }
  void Register(CommandTable& commands) override;
  void SeedState(Seed seed) override;
  void Save(std::vector<std::string>& lines) const override;
  bool Load(const std::vector<std::string>& lines) override;
  void Reset() override { pending_ = {}; }

  // Bytes of object data in each part of a read.
  static constexpr size_t kReadPartBytes = 176;
  // The largest object a slot takes.
  static constexpr size_t kMaxObjectBytes = 65536;

  // The store by type code ("bmp", ...); the order of the AT^SBNR=? answer.
  std::vector<ObjectSlots> Types;
  // The raw AT^SBNR=? answer line instead of one made from Types (a test may
  // set absurd ranges here); empty: made from Types.
  std::string TestAnswer;

  ObjectSlots* Find(std::string_view code);

 private:
  // A write in parts: the parts arrived so far.
  struct PendingWrite {
    std::string Code;
    int Slot = -1;
    int Parts = 0;
    int NextPart = 1;
    std::string Data;
  };
  PendingWrite pending_;
};

// A 1-bit Windows bitmap file of `rows` (top row first, '#' a set pixel).
std::string MonochromeBitmap(const std::vector<std::string>& rows);
// A Standard MIDI File of format 0: the notes (MIDI key numbers, 0 a rest),
// each `ticks` long at 96 ticks a quarter note.
std::string SimpleMidiFile(const std::vector<int>& notes, int ticks, int program);

}  // namespace phonesim
