#pragma once
// The main window's commands. Menu items, accelerators, the toolbar and the
// list's context menu all arrive here; a command without a handler, or whose
// condition does not hold, is shown disabled and does nothing.
#include <functional>
#include <map>

#include "controls/command.h"

namespace kavlor {

class CommandTable {
 public:
  using Handler = std::function<void()>;

  // One handler per command: a second registration replaces the first.
  void Register(Command command, Handler handler);
  bool Has(Command command) const { return handlers_.count(command) != 0; }
  // The command can run only while `condition` holds (asked whenever a menu
  // opens and before it runs): for one that has nothing to work on.
  void SetCondition(Command command, std::function<bool()> condition);
  // It has a handler and its condition, if any, holds.
  bool Enabled(Command command) const;
  // False when the command has no handler.
  bool Run(Command command) const;

 private:
  std::map<Command, Handler> handlers_;
  std::map<Command, std::function<bool()>> conditions_;
};

}  // namespace kavlor
