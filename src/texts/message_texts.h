#pragma once
// The numbered texts of the program and its small code-to-text tables.
#include "texts/text.h"

namespace kavlor {

// The numbered text (code page 1250); empty for a number not in the table.
Text MessageText(int number);

}  // namespace kavlor
