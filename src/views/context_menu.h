#pragma once
// The pop-up menu of the list views: which commands each view offers, in
// order, and which of them act on the selected item. The words are the
// texts' (texts/message_texts.h).
#include <optional>
#include <vector>

#include "controls/command.h"
#include "encoding/text.h"
#include "desk/app_state.h"

namespace kavlor {

struct ContextMenuItem {
  std::optional<Command> command;  // none for a separator
  Text text;
  bool enabled = true;

  bool IsSeparator() const { return !command; }
  bool operator==(const ContextMenuItem&) const = default;
};

// The items of `view`'s menu; those that act on the selection are disabled
// without one. Empty for the information view, which has no menu.
std::vector<ContextMenuItem> ListContextMenuItems(ViewKind view, bool hasSelection);

}  // namespace kavlor
