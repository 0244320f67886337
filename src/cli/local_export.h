#pragma once
// kavlor local export: a view's lines as the desktop program exports them,
// the phone's lists read whole first.
#include <string>
#include <vector>

#include "cli/cli.h"

namespace kavlor::cli {

// "SOUBOR [--view POHLED]" after "local export".
int LocalExport(Context& context, std::vector<std::string>& args);

}  // namespace kavlor::cli
