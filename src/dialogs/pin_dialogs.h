#pragma once
// "Přístup odepřen": the PIN, or the PUK and a new PIN, that the phone waits
// for. Codes are digits only, shown masked and never kept beyond the call.
#include <optional>
#include <string>

#include "encoding/text.h"

class QWidget;

namespace kavlor {

struct PukCodes {
  std::string Puk;
  std::string NewPin;
};

// The PIN typed for `codeName` ("SIM PIN"); nothing on Cancel.
std::optional<std::string> AskPin(QWidget* owner, const Text& codeName);
// The PUK typed for `pukName` and the new PIN for `newPinName` ("Nový SIM PIN").
std::optional<PukCodes> AskPuk(QWidget* owner, const Text& pukName, const Text& newPinName);

// An input box: `prompt` above a field of at most `maxLength` characters,
// preset to `initial`, its characters masked when `masked`. Nothing on Cancel.
struct InputBoxTexts {
  Text Caption, Prompt, Initial;
  int MaxLength = 64;
  bool Masked = false;
};
std::optional<Text> AskText(QWidget* owner, const InputBoxTexts& texts);

}  // namespace kavlor
