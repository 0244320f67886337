/*
 * Shows the link's messages and keeps the window painted while an exchange with the phone is under
 * way. Yield handles the waiting events once, with a filter on the whole application that discards
 * input. An Escape caught there is only noted, and EscapePressed hands it over later. Progress
 * texts are dropped while no status bar is attached.
 */
#include "shell/gui_link_ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "controls/qt_text.h"
#include "controls/status_bar.h"
#include "shell/user_dialogs.h"
#include "texts/message_texts.h"

namespace kavlor {

// Installed on the application while the event loop runs inside an
// exchange: input of every kind is dropped (a click must not start a second
// phone operation, nor a close pull the link away), Escape is recorded, and
// the owner's timer skips its ticks.
class GuiLinkUi::InputBlocker final : public QObject {
 public:
  explicit InputBlocker(GuiLinkUi& ui) : ui_(ui) {}

  // True discards the event before its receiver sees it; false lets it through.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ui_.escape_ = true;
        return true;
      case QEvent::Timer:
        // Only the owner's ticks are dropped; timers of other objects go on.
        return watched == ui_.owner_.data();
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
      case QEvent::Close:
        return true;
      // Painting and other events that are not input pass, so the window still redraws.
      default:
        return false;
    }
  }

 private:
  GuiLinkUi& ui_;
};

// The blocker is made once without a parent, so the destructor deletes it; Yield installs it only
// for the time it needs it.
GuiLinkUi::GuiLinkUi(UserDialogs& dialogs) : dialogs_(dialogs), blocker_(new InputBlocker(*this)) {}

GuiLinkUi::~GuiLinkUi() {
  delete blocker_;
}

void GuiLinkUi::Attach(QWidget* owner, StatusBar* statusBar) {
  owner_ = owner;
  statusBar_ = statusBar;
}

void GuiLinkUi::ShowError(const Text& text) {
  dialogs_.MessageBox(owner_, BoxIcon::Stop, BoxButtons::Ok, ToQString(MessageText(37)),
                      ToQString(text));
}

void GuiLinkUi::ShowNotice(const Text& text) {
  dialogs_.MessageBox(owner_, BoxIcon::Information, BoxButtons::Ok, ToQString(MessageText(98)),
                      ToQString(text));
}

void GuiLinkUi::ShowProgress(const Text& text) {
  if (!statusBar_) return;
  statusBar_->SetPaneText(kProgressPane, text);
  // Painted at once, because an ordinary update would wait for the event loop, which may not run
  // until the next Yield.
  statusBar_->repaint();
}

void GuiLinkUi::Yield() {
  // An event handled below can lead back here. Without this guard the inner call would remove the
  // filter while the outer one is still handling events, and input would get through.
  if (answering_ || !qApp) return;
  answering_ = true;
  qApp->installEventFilter(blocker_);
  // Handles what is pending and returns without waiting for more.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(blocker_);
  answering_ = false;
}

bool GuiLinkUi::EscapePressed() {
  bool pressed = escape_;
  // Reading clears the mark, so one press is reported once and does not carry over to a later
  // exchange.
  escape_ = false;
  return pressed;
}

}  // namespace kavlor
