/*
 * Holds the fixed table of phone memories, and compares, searches and edits the sorted entry
 * lists. CompareEntries is the single ordering behind both the binary search in Insert and the
 * sort in Resort, so a list whose sort keys were changed through At needs Resort before the next
 * Insert. PutTakenEntry and DropEmptiedEntry work on top of a list and keep it and the used counts
 * in step with what the phone confirmed.
 */
#include "storage/phonebook_entry.h"

#include <algorithm>
#include <utility>

#include "encoding/conversion.h"

namespace kavlor {

namespace {

// A row's position is the memory index that the kMemory constants name, so rows cannot be
// reordered. The third column alone sets the display order: ON is row 4 but comes first with 1, AD
// is row 3 but comes last with 9.
constexpr std::array<MemoryInfo, kMemoryCount> kMemories{{
    {"FD", 80, 2, "tbDirFD"},
    {"SM", 81, 4, "tbDirSM"},
    {"ME", 82, 3, "tbDirME"},
    {"AD", 67, 9, "tbDirAD"},
    {"ON", 84, 1, "tbDirON"},
    {"DC", 83, 7, "tbDirDC"},
    {"LD", 85, 8, "tbDirLD"},
    {"MC", 86, 5, "tbDirMC"},
    {"RC", 87, 6, "tbDirRC"},
}};

// Lists start with room for this many entries.
constexpr size_t kInitialRoom = 100;

int Sign(int value) {
  return (value > 0) - (value < 0);
}

int CompareBytes(const Text& a, const Text& b) {
  // Code-page byte order: compare as unsigned bytes.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal common bytes the shorter text sorts first, "Jan" before "Jana". Comparing the sizes
  // avoids narrowing their difference to int.
  return Sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

// Bytes above the ASCII range pass unchanged, so accented letters are not folded and their two
// cases sort apart.
unsigned char UpperAscii(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// Names compared with only a..z folded to upper case.
int CompareUpperNames(const Text& a, const Text& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = UpperAscii(a[i]);
    const unsigned char y = UpperAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return Sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

int CompareOrder(const PhonebookEntry& a, const PhonebookEntry& b) {
  return Sign(MemoryOrder(a.Memory) - MemoryOrder(b.Memory));
}

// Indices are 16 bits wide, so their difference cannot overflow an int.
int CompareIndex(const PhonebookEntry& a, const PhonebookEntry& b) {
  return Sign(a.Index - b.Index);
}

}  // namespace

// Unlike MemoryCode and MemoryOrder this does no range check; an index outside the table reads
// past the array.
const MemoryInfo& Memory(int memory) {
  return kMemories[static_cast<size_t>(memory)];
}

std::string_view MemoryCode(int memory) {
  return memory >= 0 && memory < kMemoryCount ? kMemories[static_cast<size_t>(memory)].Code
                                              : std::string_view();
}

int MemoryOfCode(std::string_view code) {
  for (int m = 0; m < kMemoryCount; ++m) {
    if (kMemories[static_cast<size_t>(m)].Code == code) return m;
  }
  return -1;
}

int MemoryOrder(int memory) {
  return memory >= 0 && memory < kMemoryCount ? kMemories[static_cast<size_t>(memory)].Order
                                              : kMemoryCount + 1;
}

// The keys of an order are tried in turn until one differs. In ByMemory, "Adam" in SM follows
// "Bob" in ME, since order 4 comes after 3 before names are looked at. A result of 0 does not mean
// equal entries: ByMemory, for one, never looks at the number.
int CompareEntries(EntryOrder order, const PhonebookEntry& a, const PhonebookEntry& b) {
  int r = 0;
  switch (order) {
    case EntryOrder::ByMemory:
      if ((r = CompareOrder(a, b)) != 0) return r;
      if ((r = CompareUpperNames(a.Name, b.Name)) != 0) return r;
      return CompareIndex(a, b);
    case EntryOrder::ByMemoryCzech:
      if ((r = CompareOrder(a, b)) != 0) return r;
      if ((r = CompareCzechNames(a.Name, b.Name)) != 0) return r;
      return CompareIndex(a, b);
    case EntryOrder::ByName:
      if ((r = CompareBytes(a.Name, b.Name)) != 0) return r;
      if ((r = CompareOrder(a, b)) != 0) return r;
      return CompareIndex(a, b);
    case EntryOrder::ByMemoryIndex:
      if ((r = CompareOrder(a, b)) != 0) return r;
      if ((r = CompareIndex(a, b)) != 0) return r;
      return CompareBytes(a.Name, b.Name);
    case EntryOrder::ByNumber:
      if ((r = CompareBytes(a.Number, b.Number)) != 0) return r;
      if ((r = CompareBytes(a.Name, b.Name)) != 0) return r;
      if ((r = CompareOrder(a, b)) != 0) return r;
      return CompareIndex(a, b);
  }
  return 0;
}

EntryList::EntryList(EntryOrder order) : order_(order) {
  entries_.reserve(kInitialRoom);
}

int EntryList::Insert(PhonebookEntry entry) {
  if (entries_.size() >= kMaxListItems) return -1;
  // The upper bound is the place after all equal entries, and finding it requires the list to be
  // sorted already.
  const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                   [this](const PhonebookEntry& a, const PhonebookEntry& b) {
                                     return CompareEntries(order_, a, b) < 0;
                                   });
  // Inserted first: begin() read before the insertion would be stale after
  // a reallocation (the operands of - are evaluated in either order).
  const auto inserted = entries_.insert(at, std::move(entry));
  return static_cast<int>(inserted - entries_.begin());
}

size_t EntryList::InsertAll(std::vector<PhonebookEntry> entries) {
  // Taking the smaller size keeps the unsigned subtraction from wrapping. With 14990 entries held
  // and 25 offered, room is 10, so 10 are taken and 15 are reported as kept out.
  const size_t room = kMaxListItems - std::min(entries_.size(), kMaxListItems);
  const size_t taken = std::min(room, entries.size());
  entries_.insert(entries_.end(), std::make_move_iterator(entries.begin()),
                  std::make_move_iterator(entries.begin() + static_cast<std::ptrdiff_t>(taken)));
  Resort();  // stable: a new entry stays after the entries equal to it
  return entries.size() - taken;
}

void EntryList::Remove(size_t position) {
  if (position < entries_.size()) entries_.erase(entries_.begin() + static_cast<long>(position));
}

void EntryList::Resort() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [this](const PhonebookEntry& a, const PhonebookEntry& b) {
                     return CompareEntries(order_, a, b) < 0;
                   });
}

// A linear scan, because the list is sorted by its own order, which need not put memory and index
// first.
int EntryList::FindEntry(int memory, int index) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].Memory == memory && entries_[i].Index == index) return static_cast<int>(i);
  }
  return -1;
}

void PutTakenEntry(EntryList& phoneList, PhoneMemories& memories, PhonebookEntry entry) {
  entry.Changed = false;  // it is what the phone holds: nothing to send again
  // The held entry is removed and the new one inserted, not overwritten in place, because a new
  // name or number may sort elsewhere. Removing first also makes room in a full list.
  const int held = phoneList.FindEntry(entry.Memory, entry.Index);
  if (held >= 0) {
    phoneList.Remove(static_cast<size_t>(held));
  } else {
    memories.CountChange(entry.Memory, 1);
  }
  phoneList.Insert(std::move(entry));
}

void DropEmptiedEntry(EntryList& phoneList, PhoneMemories& memories, int memory, int index) {
  const int held = phoneList.FindEntry(memory, index);
  if (held >= 0) phoneList.Remove(static_cast<size_t>(held));
  // The count drops even when the list held no such entry, since the list may not have seen every
  // position of the phone. CountChange stops at 0.
  memories.CountChange(memory, -1);
}

int EntryList::FirstFreeIndex(int memory) const {
  // Only indices 1..n+1 can be the answer for n entries.
  std::vector<bool> taken(entries_.size() + 2, false);
  for (const auto& e : entries_) {
    // Index 0, negative indices and those above n+1 are passed over. With indices 1, 2 and 7 in a
    // list of three, `taken` has slots 0 to 4, 7 is ignored and the answer is 3.
    if (e.Memory == memory && e.Index >= 1 && static_cast<size_t>(e.Index) < taken.size()) {
      taken[static_cast<size_t>(e.Index)] = true;
    }
  }
  // The search needs no bound: n entries can mark at most n of the n+1 slots from 1 up, so one is
  // free.
  size_t index = 1;
  while (taken[index]) ++index;
  return static_cast<int>(index);
}

std::array<int, kMemoryCount> EntryList::CountByMemory() const {
  std::array<int, kMemoryCount> counts{};
  for (const auto& e : entries_) {
    // An entry with a memory outside the table is not counted, as it would write past the array.
    if (e.Memory < kMemoryCount) ++counts[e.Memory];
  }
  return counts;
}

}  // namespace kavlor
