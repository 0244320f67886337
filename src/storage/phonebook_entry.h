#pragma once
// Phonebook entries, the table of the phone's memories and the sorted entry
// lists that hold entries in memory (the local phonebook, the phone phonebook,
// the call lists).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "encoding/phone_text.h"
#include "encoding/text.h"

namespace kavlor {

// Memory indices, in table order.
inline constexpr int kMemoryFD = 0;  // fixed dialling (SIM)
inline constexpr int kMemorySM = 1;  // SIM phonebook
inline constexpr int kMemoryME = 2;  // phone phonebook
inline constexpr int kMemoryAD = 3;  // the phone's business cards (vCard objects)
inline constexpr int kMemoryON = 4;  // own numbers
inline constexpr int kMemoryDC = 5;  // dialled calls (phone)
inline constexpr int kMemoryLD = 6;  // dialled calls (SIM)
inline constexpr int kMemoryMC = 7;  // missed calls
inline constexpr int kMemoryRC = 8;  // received calls
inline constexpr int kMemoryCount = 9;

struct MemoryInfo {
  std::string_view Code;     // sent to the phone, e.g. "SM"
  int NameText;              // numbered text of its display name
  int Order;                 // display order, 1 first
  std::string_view Picture;  // toolbar picture
};

// The memory table; `memory` must be 0..kMemoryCount-1.
const MemoryInfo& Memory(int memory);
// Code of a memory; empty for an index outside the table.
std::string_view MemoryCode(int memory);
// Memory index of a two-letter code (exact, upper case); -1 when none.
int MemoryOfCode(std::string_view code);
// Display order of a memory; memories outside the table sort last.
int MemoryOrder(int memory);

// A set of memory indices (bit n = memory n).
using MemorySet = uint16_t;
inline constexpr bool MemoryInSet(MemorySet set, int memory) {
  return memory >= 0 && memory < kMemoryCount && ((set >> memory) & 1) != 0;
}
inline constexpr MemorySet WithMemory(MemorySet set, int memory) {
  return static_cast<MemorySet>(set | (1u << memory));
}

// Longest name or number an entry holds.
inline constexpr size_t kMaxEntryText = 255;

struct PhonebookEntry {
  bool Changed = false;  // edited since it was read or written
  bool Vip = false;      // a "!" after the name on the phone
  int16_t Index = 0;     // position in its memory, from 1
  int16_t NumberType = 0;
  Text Number;
  Text Name;  // without the VIP mark
  uint8_t Memory = 0;
  // The name as the phone holds it, when code page 1250 cannot (a Cyrillic
  // name, an emoji); it stands for the entry's name while Name is still its
  // code-page form (see TextForPhone).
  PhoneText PhoneName;

  bool operator==(const PhonebookEntry&) const = default;
};

enum class EntryOrder {
  ByMemory,       // memory order, upper-cased name, index
  ByName,         // name (byte order), memory order, index
  ByMemoryIndex,  // memory order, index, name
  ByNumber,       // number, name, memory order, index
  ByMemoryCzech,  // memory order, name in Czech order, index
};

// <0, 0 or >0 as a sorts before, with or after b in `order`.
int CompareEntries(EntryOrder order, const PhonebookEntry& a, const PhonebookEntry& b);

// Sorted lists hold at most this many items; further insertions are ignored.
inline constexpr size_t kMaxListItems = 15000;

// A sorted list of entries that owns them. Equal keys are allowed; a new entry
// goes after the entries equal to it.
class EntryList {
 public:
  explicit EntryList(EntryOrder order = EntryOrder::ByMemory);

  EntryOrder Order() const { return order_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const PhonebookEntry& operator[](size_t position) const { return entries_[position]; }
  // For changes of flags; a change of a sort key needs Resort() afterwards.
  PhonebookEntry& At(size_t position) { return entries_[position]; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // Position of the inserted entry, or -1 when the list is full.
  int Insert(PhonebookEntry entry);
  // Inserts many at once (sorting once) as Insert would one by one: the first
  // ones up to the list's limit are kept. Returns how many were kept out.
  size_t InsertAll(std::vector<PhonebookEntry> entries);
  void Remove(size_t position);
  void Clear() { entries_.clear(); }
  // Restores the order after sort keys were changed in place.
  void Resort();

  // Position of the first entry with this memory and index, or -1.
  int FindEntry(int memory, int index) const;
  // The smallest index from 1 up that no entry of the memory holds.
  int FirstFreeIndex(int memory) const;
  // Number of entries of each memory.
  std::array<int, kMemoryCount> CountByMemory() const;

 private:
  EntryOrder order_;
  std::vector<PhonebookEntry> entries_;
};

// What the program knows of each memory of the phone.
struct MemoryStatus {
  bool Read = false;  // the memory's list has been filled
  int Used = 0;       // used positions, as last reported
  int Total = 0;      // the memory's size, as last reported
  // Positions 1..SeenUpTo were read from the phone into the list; a list that
  // was cut short or did not come from the phone has not seen the rest.
  int SeenUpTo = 0;
};

struct PhoneMemories {
  std::array<MemoryStatus, kMemoryCount> Status{};
  MemorySet SupportedMemories = 0;

  void Clear() { *this = PhoneMemories(); }
  // The phone confirmed that a position of `memory` was filled (+1) or
  // emptied (-1); the used count follows without reading the memory again.
  void CountChange(int memory, int change) {
    int& used = Status[static_cast<size_t>(memory)].Used;
    used = used + change < 0 ? 0 : used + change;
  }
};

// The phone took `entry` at its memory and index: the list of what the
// phone holds has it there in place of the entry it held, not marked
// changed (there is nothing to send again), and the used count grows when
// the position was empty.
void PutTakenEntry(EntryList& phoneList, PhoneMemories& memories, PhonebookEntry entry);
// The phone emptied `index` of `memory`: its entry leaves the list of what
// the phone holds, and the used count drops.
void DropEmptiedEntry(EntryList& phoneList, PhoneMemories& memories, int memory, int index);

}  // namespace kavlor
