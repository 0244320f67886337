#pragma once
// "Odeslání adresáře": which memories to send, only the changed entries or
// all, and the range of indexes.
#include <optional>

#include "desk/desk_session.h"

class QWidget;

namespace kavlor {

struct Settings;

// The range switch lives for the program run only.
struct SendRange {
  bool On = false;
};

// Opens the dialog; on OK stores the range switch in `range` and a typed
// "Od"/"Do" that reads as an integer in IndexMin/IndexMax (other text keeps
// the setting). Nothing on Cancel.
std::optional<SendChoice> AskSendChoice(QWidget* owner, Settings& settings, SendRange& range);

}  // namespace kavlor
