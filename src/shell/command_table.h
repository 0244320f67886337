#pragma once
// The main window's commands by identifier. Menu items, accelerators, the
// toolbar and the list's context menu all arrive here; a command without a
// handler, or whose condition does not hold, is shown disabled and does
// nothing.
#include <functional>
#include <map>

namespace kavlor {

class CommandTable {
 public:
  using Handler = std::function<void()>;

  // Replaces an earlier handler of the same command.
  void Register(int command, Handler handler);
  bool Has(int command) const { return handlers_.count(command) != 0; }
  // The command can run only while `condition` holds (asked whenever a menu
  // opens and before it runs): for one that has nothing to work on.
  void SetCondition(int command, std::function<bool()> condition);
  // It has a handler and its condition, if any, holds.
  bool Enabled(int command) const;
  // The handler registered for the command, empty when none; for a handler
  // that takes over some cases and leaves the rest to the earlier one.
  Handler Find(int command) const {
    auto found = handlers_.find(command);
    return found == handlers_.end() ? Handler() : found->second;
  }
  // False when the command has no handler.
  bool Run(int command) const;

 private:
  std::map<int, Handler> handlers_;
  std::map<int, std::function<bool()>> conditions_;
};

}  // namespace kavlor
