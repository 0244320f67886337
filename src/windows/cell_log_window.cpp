/*
 * Runs the cell log dialog: a timer asks the log for an update, and a changed report is shown in
 * the fields and added to the list. Start() must be called before exec(), since the constructor
 * only prepares the timer. Storing a description goes through the same Tick() as the timer, so the
 * display is refreshed in one place. Closing the dialog stops the timer.
 */
#include "windows/cell_log_window.h"

#include <QPushButton>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/field_rules.h"
#include "shell/gui_link_ui.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/settings.h"
#include "texts/message_texts.h"
#include "ui_dl_logstart.h"

namespace kavlor {

void RegisterCellLogCommand(MainWindow& window) {
  // The handler keeps a reference to `window`, which must outlive the registration. The dialog
  // lives on the stack until exec() returns, so each run of the command starts with a new log
  // object.
  window.Commands().Register(Command::CellLog, [&window] {
    CellLogWindow log(window);
    log.Start();
    log.exec();
  });
}

CellLogWindow::CellLogWindow(MainWindow& window)
    : QDialog(&window),
      window_(window),
      form_(std::make_unique<Ui::LogStartDialog>()),
      log_(window.Parts().settings.ProgramDir) {
  BuildDialog(*this, *form_);
  // The settings file would end the description at a ';'.
  RefuseCharacters(form_->description, QStringLiteral(";"));
  form_->storeDescription->setDefault(true);
  connect(form_->storeDescription, &QPushButton::clicked, this, [this] { StoreDescription(); });
  timer_.setInterval(CellLogPeriodMs(window.Parts().settings.LogBtsUpdate));
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  connect(this, &QDialog::finished, &timer_, &QTimer::stop);
}

// Defined here because unique_ptr needs the complete Ui::LogStartDialog to delete it.
CellLogWindow::~CellLogWindow() = default;

void CellLogWindow::Start() {
  // The timer first fires after a full interval, so the first update is made by hand.
  timer_.start();
  Tick();
}

void CellLogWindow::Tick() {
  // A timer tick that arrives during an update, or while the link is answering, is dropped rather
  // than queued; the next interval tries again. updating_ stays set until the failure message has
  // been dealt with, so ticks cannot stack up behind it.
  if (updating_ || window_.Parts().linkUi.Answering()) return;
  updating_ = true;
  std::optional<CellReport> changed =
      log_.Update(window_.Parts().link, window_.Parts().clock.Now(), &window_.State().Info);
  // No report means nothing new, and the fields keep their contents, including a description being
  // typed.
  if (changed) Show(*changed);
  if (log_.TakeWriteFailure()) {
    window_.Parts().dialogs.MessageBox(
        this, BoxIcon::Stop, BoxButtons::Ok, ToQString(MessageText(37)),
        ToQString(MessageText(33)) + QStringLiteral("\n") + QString::fromStdString(log_.LogPath()));
  }
  updating_ = false;
}

void CellLogWindow::Show(const CellReport& report) {
  form_->operatorText->setText(ToQString(report.Operator));
  form_->signalText->setText(ToQString(report.Signal));
  form_->cellText->setText(ToQString(report.Cell));
  form_->description->setText(ToQString(report.Description));
  form_->logLines->addItem(ToQString(report.Line));
  form_->logLines->scrollToBottom();
}

void CellLogWindow::StoreDescription() {
  if (!log_.StoreDescription(ToText(form_->description->text()))) return;
  Tick();
}

}  // namespace kavlor
