#pragma once
// Whole files in the phone's numbered object slots: operator logos (BMP),
// melodies (MID), calendar entries (VCS) and business cards (VCF), moved as
// hexadecimal text in parts by the maker's AT^SBNR / AT^SBNW commands.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/text.h"
#include "link/read_result.h"

namespace kavlor {

class PhoneLink;

// The phone keeps objects (logos, melodies, cards, appointments) in the
// maker's store, AT^SBNR/AT^SBNW; without it nothing is asked and every
// write is refused.
bool HasObjectStore(const PhoneLink& link);

// Object types (the numbers the program uses) and their type bits.
inline constexpr int kObjectBmp = 0;
inline constexpr int kObjectMid = 1;
inline constexpr int kObjectVcs = 2;
inline constexpr int kObjectVcf = 4;
inline constexpr int kObjectTypeLimit = 8;  // a type of 8 or more is refused

// "BMP", "MID", "VCS", "VCF"; empty for another type.
std::string_view ObjectTypeCode(int type);
// The type of a code in any letter case; -1 when none.
int ObjectTypeOfCode(std::string_view code);
// 1, 2, 4, 16 for the valid types; 0 otherwise.
uint8_t ObjectTypeBit(int type);

// Callers' buffer sizes.
inline constexpr size_t kObjectCapacity = 20000;    // logos, melodies, cards
inline constexpr size_t kCalendarCapacity = 15000;  // calendar entries

// Bytes of data in each part of a write but the last, which takes the rest.
inline constexpr size_t kObjectPartBytes = 119;
// A slot range never spans more slots than this, whatever the phone answers:
// a bulk read of an absurd range would run for hours.
inline constexpr int kMaxObjectSlots = 1000;

struct SlotRange {
  int16_t Low = 0;
  int16_t High = 0;
  bool operator==(const SlotRange&) const = default;
};

struct ObjectCatalogue {
  uint8_t Types = 0;  // the type bits the phone offers
  // Slot ranges of BMP, MID, VCS and VCF, in that order.
  std::array<SlotRange, 4> Ranges{};

  bool Offers(int type) const;
  // The range of a type; an empty range (0, 0) for another type.
  SlotRange Range(int type) const;
  SlotRange& RangeOf(int type);
};

// Slots a command line asks for in the bulk reads of the fast path.
inline constexpr int kSlotsPerLine = 10;

// What a phone was found to take for bulk reads of several slots on one
// command line, by V.250's concatenation of extended commands
// (AT^SBNR="VCF",0;^SBNR="VCF",1;...): a phone's capability record keeps it
// and presets it.
struct SlotLines {
  enum class Verdict : uint8_t { Unknown, Accepted, Refused };
  Verdict Concatenation = Verdict::Unknown;
  // Slots asked a line: the most a line delivered whole once a phone
  // answered only part of one.
  int SlotsPerLine = kSlotsPerLine;
  bool operator==(const SlotLines&) const = default;
};

// One slot of a line read: its outcome and, when Done, its object.
struct SlotRead {
  int Slot = 0;
  ReadOutcome Outcome = ReadOutcome::NotAnswered;
  std::string Data;
};

class PhoneObjects {
 public:
  explicit PhoneObjects(PhoneLink& link) : link_(link) {}

  PhoneLink& Link() { return link_; }

  ObjectCatalogue Catalogue;
  // Object writes that failed an attempt; the phonebook writer resets it
  // before its batch.
  int FailedWrites = 0;
  // Bulk reads (SlotReader) ask several slots a command line where the
  // phone takes it; off, one slot a command, as every other read.
  bool LineReads = false;
  SlotLines Lines;

  // AT^SBNR=? : the types and slot ranges the phone offers (Empty for a
  // phone without the extensions, which is not asked).
  ReadOutcome QueryObjectTypes();
  // True when the phone offers the type (asking it once if not known yet).
  bool TypeCheck(int type);
  // Reads the object of a slot into `data`: Done with the object, Empty for
  // an empty slot; Refused when the phone refused, does not offer the type,
  // or sent an object cut short or larger than `capacity`; NotAnswered for a
  // silent phone. `data` holds nothing unless Done.
  ReadOutcome ReadObject(int type, int slot, std::string& data, size_t capacity);
  // Reads `count` slots from `first` on one command line into `delivered`
  // (SplitSlotAnswers); the result is how the line was answered (Done for
  // its final OK).
  ReadOutcome ReadLine(int type, int first, int count, size_t capacity,
                       std::vector<SlotRead>& delivered);
  // Writes an object in parts; an empty `data` deletes the slot's object.
  // Returns the length written, 0 when nothing was written (deleting, no
  // extensions, a type the phone lacks, or three failed attempts).
  size_t WriteObject(int type, int slot, std::string_view data);

 private:
  bool WriteAttempt(int type, std::string_view base, std::string_view data);
  // A read of a type that TypeCheck did not find.
  ReadOutcome Unoffered() const;

  PhoneLink& link_;
};

// The answers of a line of `count` slot reads from `first`: each slot's
// answer in turn, as a read of it alone takes it, up to the first that is
// missing (another slot's comes in its place) or not whole (Done or Empty),
// which ends `delivered` with its outcome and no data.
void SplitSlotAnswers(std::string_view answer, int type, int first, int count, size_t capacity,
                      std::vector<SlotRead>& delivered);

// Reads the slots of a range in rising order for a bulk read: several on a
// command line when the objects' LineReads say so, falling back to one slot
// a command for whatever a line did not deliver, so every slot is read and
// each outcome is the one a read of the slot alone gives.
//
//   SlotReader reader(objects, kObjectVcf, range, kObjectCapacity);
//   for (int slot = range.Low; slot <= range.High; ++slot) reader.Read(slot, data);
class SlotReader {
 public:
  SlotReader(PhoneObjects& objects, int type, SlotRange range, size_t capacity)
      : objects_(objects), type_(type), range_(range), capacity_(capacity) {}
  // As PhoneObjects::ReadObject; slots are asked in rising order.
  ReadOutcome Read(int slot, std::string& data);

 private:
  bool OnLines() const;
  ReadOutcome ReadAlone(int slot, std::string& data);
  // A line took only its first `delivered` commands.
  void Learn(int delivered);

  PhoneObjects& objects_;
  int type_;
  SlotRange range_;
  size_t capacity_;
  std::map<int, SlotRead> ahead_;  // slots a line delivered, not asked for yet
  int alone_ = -1;                 // a slot a line stopped at: read alone
  int learnAt_ = -1;               // ... and the slots the line took before it, when it
                                   // failed with an error that may be the line's
};

// Number of parts a write of `length` bytes takes.
size_t ObjectPartCount(size_t length);

}  // namespace kavlor
