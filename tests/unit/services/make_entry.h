/*
 * Builds a phonebook entry from plain values; memory is narrowed to 8 bits and index to 16 without
 * a range check.
 */
#pragma once
// A phonebook entry for tests.
#include "storage/phonebook_entry.h"

namespace kavlor {

inline PhonebookEntry MakeEntry(int memory, int index, const char* name,
                                const char* number = "123") {
  PhonebookEntry e;
  e.Memory = static_cast<uint8_t>(memory);
  e.Index = static_cast<int16_t>(index);
  e.Name = name;
  e.Number = number;
  return e;
}

}  // namespace kavlor
