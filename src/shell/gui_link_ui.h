#pragma once
// The link's user interface in the desktop program: message boxes, progress
// in status pane 3, and while the phone answers, painting goes on but user
// input is swallowed, except Escape, which the link asks for.
#include <QObject>
#include <QPointer>

#include "link/link_ui.h"

class QWidget;

namespace kavlor {

class StatusBar;
class UserDialogs;

inline constexpr int kProgressPane = 3;

class GuiLinkUi final : public LinkUi {
 public:
  explicit GuiLinkUi(UserDialogs& dialogs);
  ~GuiLinkUi() override;

  // The window that owns the message boxes, the bar that shows progress and
  // the object whose timer does not tick while the phone answers.
  void Attach(QWidget* owner, StatusBar* statusBar);

  void ShowError(const Text& text) override;
  void ShowNotice(const Text& text) override;
  void ShowProgress(const Text& text) override;
  void Yield() override;
  bool EscapePressed() override;
  // True while Yield runs the event loop.
  bool Answering() const { return answering_; }

 private:
  class InputBlocker;

  UserDialogs& dialogs_;
  QPointer<QWidget> owner_;
  QPointer<StatusBar> statusBar_;
  InputBlocker* blocker_;
  bool escape_ = false;
  bool answering_ = false;
};

}  // namespace kavlor
