#include "shell/command_table.h"

namespace kavlor {

void CommandTable::Register(int command, Handler handler) {
  handlers_[command] = std::move(handler);
}

bool CommandTable::Run(int command) const {
  auto found = handlers_.find(command);
  if (found == handlers_.end()) return false;
  // A copy: the handler may register commands while it runs.
  Handler handler = found->second;
  handler();
  return true;
}

}  // namespace kavlor
