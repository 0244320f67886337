#pragma once
// Values that go inside AT command lines. A value from a file, the user or
// the phone must never end the command or start another: no CR, LF, Ctrl-Z
// or Escape reaches the line inside a value, and a quoted field cannot be
// closed from inside.
#include <optional>
#include <string_view>

#include "encoding/text.h"

namespace kavlor {

enum class NumberUse {
  Stored,   // phonebook and forwarding numbers: "+", digits, "*", "#"
  Dialled,  // also the pauses "p" and "w"
};

// The number with blanks and the separators "-", "/", ".", "(", ")" taken
// out; nullopt when anything else is left that the use does not allow.
std::optional<Text> CommandNumber(std::string_view number, NumberUse use);

// PIN, PUK and passwords: true when the code is one or more digits.
bool IsDigitCode(std::string_view code);

// A name in the GSM default alphabet (3GPP TS 23.038) for a quoted field:
// letters the alphabet lacks go as their base letter where there is one
// ("C" for "C caron"), and the codes that would end the field or the line
// or be taken as line editing (control codes, DEL, '"', '\') go in the phone's "\xx" escape form,
// which the field reader turns back into the letter.
Text GsmFieldText(std::string_view name);
// The GSM codes of a name, as GsmFieldText sends them unescaped.
Text GsmCodes(std::string_view name);
// The name as a phone keeps it in the GSM alphabet, read back into the code
// page: what a phone without UCS2 shows of it.
Text NameInGsm(std::string_view name);

// The refusal texts shown for a value that cannot be sent.
Text BadNumberText(std::string_view number);
Text BadCodeText();

}  // namespace kavlor
