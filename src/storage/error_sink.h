#pragma once
#include "encoding/text.h"

namespace kavlor {

// Where a file operation reports a failure the user must see. The link's
// user interface is one.
class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  // A modal error box, caption "Chyba".
  virtual void ShowError(const Text& text) = 0;
};

}  // namespace kavlor
