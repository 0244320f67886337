#pragma once
// "Logování BTS" (command 1127): watches the radio cell of the phone while
// it is open, and logs each change to Kavlor.log.
#include <QDialog>
#include <QTimer>

#include "services/cell_log.h"
#include "ui_dl_logstart.h"

namespace kavlor {

class MainWindow;

void RegisterCellLogCommand(MainWindow& window);

class CellLogWindow final : public QDialog {
  Q_OBJECT
 public:
  explicit CellLogWindow(MainWindow& window);

  // Starts the polls and runs the first one at once.
  void Start();
  // One poll, as the timer runs it; skipped while the phone is answering
  // another exchange (or this one), never run inside it.
  void Tick();

  const Ui::LogStartDialog& Form() const { return form_; }
  const QTimer& PollTimer() const { return timer_; }
  const CellLog& Log() const { return log_; }

 private:
  void Show(const CellReport& report);
  void StoreDescription();

  MainWindow& window_;
  Ui::LogStartDialog form_;
  CellLog log_;
  QTimer timer_;
  bool updating_ = false;
};

}  // namespace kavlor
