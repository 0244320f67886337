/*
 * Keeps handlers and conditions in two separate maps; Run looks only at the handlers, so a caller
 * that must respect a condition asks Enabled first.
 */
#include "shell/command_table.h"

namespace kavlor {

void CommandTable::Register(Command command, Handler handler) {
  handlers_[command] = std::move(handler);
}

void CommandTable::SetCondition(Command command, std::function<bool()> condition) {
  conditions_[command] = std::move(condition);
}

bool CommandTable::Enabled(Command command) const {
  if (!Has(command)) return false;
  auto found = conditions_.find(command);
  // An empty condition counts as holding; calling an empty std::function would throw.
  return found == conditions_.end() || !found->second || found->second();
}

bool CommandTable::Run(Command command) const {
  auto found = handlers_.find(command);
  if (found == handlers_.end()) return false;
  // A copy: the handler may register commands while it runs.
  Handler handler = found->second;
  handler();
  return true;
}

}  // namespace kavlor
