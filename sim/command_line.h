#pragma once
// Splitting a received command line into its commands (ITU-T V.250 5.2-5.4).
#include <string_view>
#include <vector>

#include "sim/area.h"

namespace phonesim {

// `line` is the whole line as received (with its "AT"); false when it does
// not start with "AT" or a command in it is malformed. An empty list means
// a bare "AT". Every Command gets `line` as its Line.
bool SplitCommandLine(std::string_view line, std::vector<Command>& commands);

}  // namespace phonesim
