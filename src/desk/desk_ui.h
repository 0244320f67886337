#pragma once
// What the desktop program's work needs from a user interface: the link's
// (errors, notices, progress, Escape) and the questions a command asks on
// its way, the busy window and the word that a view's data changed. The
// main window implements it; the tests and the command line can too.
#include <optional>
#include <string>

#include "desk/app_state.h"
#include "encoding/text.h"
#include "link/link_ui.h"

namespace kavlor {

struct PukCodes {
  std::string Puk;
  std::string NewPin;
};

// An input box: `prompt` above a field of at most `maxLength` characters,
// preset to `initial`, its characters masked when `masked`.
struct InputBoxTexts {
  Text Caption, Prompt, Initial;
  int MaxLength = 64;
  bool Masked = false;
};

inline constexpr int kAnswerOk = 1;

class DeskUi : public LinkUi {
 public:
  // OK and Cancel when `text` ends with "?", OK alone otherwise; kAnswerOk
  // for OK.
  virtual int AskUser(const Text& caption, const Text& text) = 0;
  // Nothing on Cancel.
  virtual std::optional<Text> AskText(const InputBoxTexts& texts) = 0;
  // The PIN typed for `codeName` ("SIM PIN"); nothing on Cancel.
  virtual std::optional<std::string> AskPin(const Text& codeName) = 0;
  // The PUK typed for `pukName` and the new PIN for `newPinName`.
  virtual std::optional<PukCodes> AskPuk(const Text& pukName, const Text& newPinName) = 0;
  // The busy window while the phone answers; showing it twice shows one.
  virtual void ShowBusy() = 0;
  virtual void HideBusy() = 0;
  // The clock and the connection in the status bar.
  virtual void RefreshStatusBar() = 0;
  // The lists behind `view` changed: its rows are built anew and the bars
  // repainted. Said once at the end of each command.
  virtual void DataChanged(ViewKind view) = 0;
};

}  // namespace kavlor
