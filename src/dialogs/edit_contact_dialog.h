#pragma once
// "Úprava kontaktu": a contact (memory AD) created or edited in the local or
// the phone list. The contacts table keeps the record; the phone gets the
// card made from it, through the card service.
#include <cstddef>
#include <optional>

#include "desk/app_state.h"
#include "encoding/text.h"

namespace kavlor {

class MainWindow;

struct ContactEdit {
  ItemList List = ItemList::LocalPhonebook;  // LocalPhonebook or PhonePhonebook
  std::optional<size_t> Position;            // the contact's entry; none for a new one
  bool WriteToPhone = false;
};

// True when the contact was saved into the list and the contacts table.
bool RunContactDialog(MainWindow& window, const ContactEdit& edit);

// An entry's number changed from `oldNumber` to `newNumber`: the local
// contacts that hold the old number get the new one and the entry's VIP
// mark, and the contacts table is saved.
void CarryNumberToContacts(MainWindow& window, const Text& oldNumber, const Text& newNumber,
                           bool vip);

}  // namespace kavlor
