#pragma once
// "Přístup odepřen": the PIN, or the PUK and a new PIN, that the phone waits
// for. Codes are digits only, shown masked and never kept beyond the call.
#include <optional>
#include <string>

#include "desk/desk_ui.h"
#include "encoding/text.h"

class QWidget;

namespace kavlor {

// The PIN typed for `codeName` ("SIM PIN"); nothing on Cancel.
std::optional<std::string> AskPin(QWidget* owner, const Text& codeName);
// The PUK typed for `pukName` and the new PIN for `newPinName` ("Nový SIM PIN").
std::optional<PukCodes> AskPuk(QWidget* owner, const Text& pukName, const Text& newPinName);

// An input box (desk/desk_ui.h says what it shows). Nothing on Cancel.
std::optional<Text> AskText(QWidget* owner, const InputBoxTexts& texts);

}  // namespace kavlor
