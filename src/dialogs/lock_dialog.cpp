#include "dialogs/lock_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QSignalBlocker>
#include <array>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/field_rules.h"
#include "dialogs/pin_dialogs.h"
#include "link/phone_link.h"
#include "services/security.h"
#include "shell/gui_link_ui.h"
#include "shell/main_window.h"
#include "texts/message_texts.h"
#include "ui_dl_forward.h"
#include "ui_dl_lock.h"

namespace kavlor {
namespace {

// Must match the boxes listed in the LockDialog constructor; the position of a box is the lock
// number given to QueryLock and SetLock.
constexpr int kLockCount = 9;
constexpr int kPasswordCaption = 111;
constexpr int kPasswordPrompt = 112;
constexpr int kCannotSet = 26;
// The class names are consecutive messages: class 0 is text 71, class 1 is text 72.
constexpr int kFirstClassText = 71;
constexpr int kPasswordLength = 12;
constexpr size_t kRememberedPassword = 20;
constexpr size_t kForwardNumberLength = 32;
constexpr int kNoReplyReason = 2;

// The class list with voice chosen; another choice reads the phone again,
// and so does the opening, once connected.
template <class Dialog>
void StartReading(Dialog* dialog, QComboBox* classes, MainWindow& window) {
  // Items are added in class order because CallClass() returns the list's current index as the
  // class.
  for (int callClass = 0; callClass < kCallClassCount; ++callClass) {
    classes->addItem(ToQString(MessageText(kFirstClassText + callClass)));
  }
  classes->setCurrentIndex(0);
  // Connected only after the list is filled and set, so the filling itself starts no reading.
  QObject::connect(classes, &QComboBox::currentIndexChanged, dialog,
                   [dialog] { dialog->Refresh(); });
  window.Parts().link.EnsureConnected();
  dialog->Refresh();
}

class LockDialog final : public QDialog {
 public:
  explicit LockDialog(MainWindow& window) : QDialog(&window), window_(window) {
    BuildDialog(*this, form_);
    boxes_ = {form_.lock0, form_.lock1, form_.lock2, form_.lock3, form_.lock4,
              form_.lock5, form_.lock6, form_.lock7, form_.lock8};
    for (int lock = 0; lock < kLockCount; ++lock) {
      // Qt emits clicked for the user's action but not for setChecked, so showing a state read
      // from the phone does not send it back.
      connect(boxes_[lock], &QCheckBox::clicked, this, [this, lock] { Switch(lock); });
    }
    // Comes last, since its Refresh already needs the boxes in place.
    StartReading(this, form_.callClass, window_);
  }

  void Refresh() {
    window_.ShowBusy();
    for (int lock = 0; lock < kLockCount; ++lock) Show(lock, QueryLock(Link(), lock, CallClass()));
    window_.HideBusy();
  }

 private:
  PhoneLink& Link() { return window_.Parts().link; }
  int CallClass() const { return form_.callClass->currentIndex(); }

  void Show(int lock, bool on) {
    QSignalBlocker block(boxes_[lock]);
    boxes_[lock]->setChecked(on);
  }

  void Switch(int lock) {
    const bool wanted = boxes_[lock]->isChecked();
    Text password;
    if (lock > 0) {
      const std::optional<Text> typed =
          AskText(this, {MessageText(kPasswordCaption),
                         MessageText(kPasswordPrompt) + LockPasswordHint(lock), password_,
                         kPasswordLength, true});
      if (!typed) {
        Show(lock, !wanted);
        return;
      }
      password_ = typed->substr(0, kRememberedPassword);
      password = password_;
    }
    window_.ShowBusy();
    if (SetLock(Link(), lock, CallClass(), wanted, password)) {
      window_.HideBusy();
      return;
    }
    Link().ReinitBeforeNext();
    Show(lock, QueryLock(Link(), lock, CallClass()));
    window_.HideBusy();
    window_.Parts().linkUi.ShowError(MessageText(kCannotSet));
  }

  MainWindow& window_;
  Ui::LockDialog form_;
  std::array<QCheckBox*, kLockCount> boxes_{};
  Text password_;  // offered again for the next change while the dialog is open
};

class ForwardDialog final : public QDialog {
 public:
  explicit ForwardDialog(MainWindow& window) : QDialog(&window), window_(window) {
    BuildDialog(*this, form_);
    active_ = {form_.active0, form_.active1, form_.active2, form_.active3};
    numbers_ = {form_.number0, form_.number1, form_.number2, form_.number3};
    for (QLineEdit* number : numbers_) AcceptTelephoneNumber(number);
    // Each button differs only in the mode number, which Apply hands to SetForward unchanged.
    const std::pair<QPushButton*, int> modes[] = {{form_.registerButton, 3},
                                                  {form_.eraseButton, 4},
                                                  {form_.enableButton, 1},
                                                  {form_.disableButton, 0}};
    for (auto [button, mode] : modes) {
      connect(button, &QPushButton::clicked, this, [this, mode = mode] { Apply(mode); });
    }
    StartReading(this, form_.callClass, window_);
  }

  void Refresh() {
    window_.ShowBusy();
    for (int reason = 0; reason < kForwardReasonCount; ++reason) Read(reason);
    window_.HideBusy();
  }

 private:
  PhoneLink& Link() { return window_.Parts().link; }
  int CallClass() const { return form_.callClass->currentIndex(); }

  // Refreshes both the fields and the copy in shown_ that Apply compares with, so they must stay
  // together. Text typed but not yet applied is overwritten, also when the class changes.
  void Read(int reason) {
    shown_[reason] = QueryForward(Link(), reason, CallClass());
    active_[reason]->setChecked(shown_[reason].Active);
    numbers_[reason]->setText(ToQString(shown_[reason].Number));
  }

  // Only the reasons the user changed are sent. The time goes with "no
  // reply" only: the one the phone last told for it.
  void Apply(int mode) {
    for (int reason = 0; reason < kForwardReasonCount; ++reason) {
      const bool active = active_[reason]->isChecked();
      const Text number = ToText(numbers_[reason]->text()).substr(0, kForwardNumberLength);
      // A button pressed with no field changed sends nothing. If only the second number was
      // edited, only reason 1 is sent. The box counts just for this comparison; the action sent is
      // the button's mode.
      if (active == shown_[reason].Active && number == shown_[reason].Number) continue;
      const int time = reason == kNoReplyReason ? shown_[reason].Time : 0;
      window_.ShowBusy();
      const bool set = SetForward(Link(), reason, CallClass(), mode, number, time);
      // The busy sign is taken down before a possible error message and put up again for the
      // reading.
      window_.HideBusy();
      if (!set) window_.Parts().linkUi.ShowError(MessageText(kCannotSet));
      window_.ShowBusy();
      // Runs after success and failure alike, so shown_ holds the phone's answer before the next
      // comparison.
      Read(reason);
      window_.HideBusy();
    }
  }

  MainWindow& window_;
  Ui::ForwardDialog form_;
  std::array<QCheckBox*, kForwardReasonCount> active_{};
  std::array<QLineEdit*, kForwardReasonCount> numbers_{};
  std::array<ForwardState, kForwardReasonCount> shown_{};
};

}  // namespace

void RunLockDialog(MainWindow& window) {
  LockDialog dialog(window);
  dialog.exec();
}

void RunForwardDialog(MainWindow& window) {
  ForwardDialog dialog(window);
  dialog.exec();
}

}  // namespace kavlor
