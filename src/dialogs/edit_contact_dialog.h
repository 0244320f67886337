#pragma once
// "Úprava kontaktu": the form of a contact (memory AD). The session keeps
// the record in the contacts table and makes the phone's card from it.
#include <optional>

#include "storage/contact.h"

class QWidget;

namespace kavlor {

class ErrorSink;

struct ContactFields {
  Contact Typed;             // the shown contact with the form's fields
  std::optional<int> Index;  // none: the program chooses
};

// Shows `contact` (and `shownIndex` in the index field); a number the phone
// would refuse, a text too long for its column or an index no memory has is
// told through `errors` before the form closes. Nothing on Cancel.
std::optional<ContactFields> EditContactForm(QWidget* parent, const Contact& contact,
                                             std::optional<int> shownIndex, ErrorSink& errors);

}  // namespace kavlor
