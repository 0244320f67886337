#pragma once
#include "encoding/text.h"
#include "storage/error_sink.h"

namespace kavlor {

// What the phone link needs from a user interface. Implemented by the GUI,
// the CLI and the tests.
class LinkUi : public ErrorSink {
 public:
  // A modal notice, caption "Upozornění".
  virtual void ShowNotice(const Text& text) = 0;
  // Progress of a long transfer (status pane 3 in the GUI).
  virtual void ShowProgress(const Text& text) = 0;
  // Called once per poll while the channel waits.
  virtual void Yield() {}
  // True when Escape (Ctrl-C in the CLI) was pressed since the last call.
  virtual bool EscapePressed() { return false; }
};

// Notifications of connection attempts; the shell shows its connect window.
class ConnectionObserver {
 public:
  virtual ~ConnectionObserver() = default;
  virtual void AttemptStarted() {}
  virtual void AttemptEnded() {}
  virtual void StateChanged() {}
};

}  // namespace kavlor
