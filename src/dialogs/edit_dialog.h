#pragma once
// "Vložení a úprava položky seznamu": the form of a phonebook entry of the
// local or the phone list. The session saves what it returns.
#include <optional>

#include "desk/desk_session.h"
#include "storage/phonebook_entry.h"

class QWidget;

namespace kavlor {

class ErrorSink;

// Shows `entry` (its index when `showIndex`); an index no memory has is told
// through `errors` before the form closes. What was typed, nothing on Cancel.
std::optional<EntryFields> EditEntryForm(QWidget* parent, const PhonebookEntry& entry,
                                         bool showIndex, ErrorSink& errors);

}  // namespace kavlor
