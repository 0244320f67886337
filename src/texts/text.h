#pragma once
// Text: single-byte text in code page 1250. Conversion to Unicode happens only
// at the edges (terminal, GUI) through storage/code_page_1250.h.
#include <string>

namespace kavlor {

using Text = std::string;

}  // namespace kavlor
