#pragma once
// "Logování BTS" (`Command::CellLog`): watches the radio cell of the phone while
// it is open, and logs each change to Kavlor.log.
#include <QDialog>
#include <QTimer>
#include <memory>

#include "services/cell_log.h"

namespace Ui {
class LogStartDialog;
}

namespace kavlor {

class MainWindow;

void RegisterCellLogCommand(MainWindow& window);

class CellLogWindow final : public QDialog {
  Q_OBJECT
 public:
  explicit CellLogWindow(MainWindow& window);
  ~CellLogWindow() override;

  // Starts the polls and runs the first one at once.
  void Start();
  // One poll, as the timer runs it; skipped while the phone is answering
  // another exchange (or this one), never run inside it.
  void Tick();

  const QTimer& PollTimer() const { return timer_; }
  const CellLog& Log() const { return log_; }

 private:
  void Show(const CellReport& report);
  void StoreDescription();

  MainWindow& window_;
  std::unique_ptr<Ui::LogStartDialog> form_;
  CellLog log_;
  QTimer timer_;
  bool updating_ = false;
};

}  // namespace kavlor
