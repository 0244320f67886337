#pragma once
// "Vložení a úprava položky seznamu": a phonebook entry created or edited in
// the local or the phone list, and written to the phone when asked.
#include <cstddef>
#include <optional>

#include "desk/app_state.h"
#include "encoding/text.h"

namespace kavlor {

class MainWindow;

struct EntryEdit {
  ItemList List = ItemList::LocalPhonebook;  // LocalPhonebook or PhonePhonebook
  std::optional<size_t> Position;            // the entry edited; none for a new one
  Text Name, Number;                         // what a new entry starts with
  bool WriteToPhone = false;
};

// The memories an entry can be put in, in the order of the memory list:
// FD, SM, ME, ON. Contacts (AD) have their own dialog and go through the
// card service, never through AT+CPBS.
inline constexpr int kEntryMemories[] = {kMemoryFD, kMemorySM, kMemoryME, kMemoryON};

// True when the entry was saved into the list.
bool RunEntryDialog(MainWindow& window, const EntryEdit& edit);

}  // namespace kavlor
