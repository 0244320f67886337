#pragma once
// The link's user interface on a terminal: messages in UTF-8 on standard
// error, progress on one redrawn line when standard error is a terminal,
// Ctrl-C as the Escape key.
#include <iosfwd>
#include <optional>
#include <string>

#include "cli/messages.h"
#include "link/link_ui.h"

namespace kavlor::cli {

class TerminalUi final : public LinkUi {
 public:
  explicit TerminalUi(std::ostream& err);
  ~TerminalUi() override;
  void ShowError(const Text& text) override;
  void ShowNotice(const Text& text) override;
  void ShowProgress(const Text& text) override;
  bool EscapePressed() override;
  // A line of information on its own (UTF-8), e.g. what the port layer did.
  void ShowNote(const std::string& utf8);
  // Ends a progress line so that the next output starts on its own line.
  void EndProgress();
  // Takes a progress line away.
  void ClearProgress();
  // Text shown before every progress text (UTF-8), e.g. a job's own bar.
  void SetProgressPrefix(std::string utf8) { prefix_ = std::move(utf8); }
  // The device the link uses, named in its messages.
  void SetDevice(std::string device) { device_ = std::move(device); }
  // From now on the link's errors are kept, not shown: the default port's
  // "no phone" is said only once no other device answers either.
  void HoldErrors() { holding_ = true; }
  // Shows the first error kept (the one that started the search) and
  // stops keeping them.
  void ShowHeldError();
  // Forgets the errors kept and stops keeping them.
  void DropHeldErrors();
  // The last error shown, in the command line's words; empty code: none.
  const CliMessage& LastError() const { return lastError_; }

 private:
  std::ostream& err_;
  bool progressShown_ = false;
  bool terminal_ = false;
  std::string prefix_;
  std::string device_;
  CliMessage lastError_;
  bool holding_ = false;
  std::optional<CliMessage> held_;
};

// The first Ctrl-C is taken as Escape (the job stops after its current item);
// a second one ends the program at once.
void InstallInterruptHandler();
bool InterruptRequested();
// Reads and clears the pending Ctrl-C.
bool TakeInterrupt();
// True once Ctrl-C was pressed, whoever took it since: a job of many steps
// stops after the step that took it.
bool InterruptSeen();

}  // namespace kavlor::cli
