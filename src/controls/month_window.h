#pragma once
// The month picker beside the calendar entry dialog: one month as a grid of
// day buttons under the weekday names, with buttons for the previous month,
// today and the next month. A chosen day posts `Command::DayChosen` to the parent,
// which then reads the shared date state.
#include <QWidget>
#include <vector>

#include "encoding/text.h"

namespace kavlor {

struct Settings;
class DateTimeSource;

// Outlives the window and keeps the last choice.
struct MonthDate {
  int chosenDay = 1;
  int month = 1;
  int year = 2000;
  int todayDay = 1;
  int todayMonth = 1;
  int todayYear = 2000;
  int firstColumn = 0;  // weekday column of the month's first day, Monday 0
};

enum class DayCellKind { Plain = 0, Chosen = 1, Previous = 2, Next = 3, Today = 4 };

struct DayCell {
  DayCellKind kind = DayCellKind::Plain;
  QColor colour;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // 1..31 days, 101..107 weekday names, 200 previous, 201 next, 202 today.
  int id = 0;
  Text text;

  bool Hit(QPoint point) const {
    return point.x() >= x && point.x() < x + width && point.y() >= y && point.y() < y + height;
  }
};

inline constexpr int kPreviousMonthId = 200;
inline constexpr int kNextMonthId = 201;
inline constexpr int kTodayId = 202;

class MonthWindow final : public QWidget {
  Q_OBJECT
 public:
  MonthWindow(QWidget* parent, MonthDate& date, Settings& settings, const DateTimeSource& clock);
  ~MonthWindow() override;

  const std::vector<DayCell>& Cells() const { return cells_; }
  int RowCount() const { return rowCount_; }
  // The window's outer size: 234 wide, 28 × rows + 10 high.
  QSize WindowSize() const { return {234, 28 * rowCount_ + 10}; }
  Text Caption() const;
  void TakeToday();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildCells();
  void Place();
  void StorePosition();
  void ShowPrevious();
  void ShowNext();
  void ChooseDay(size_t index);
  void Rebuild();

  MonthDate& date_;
  Settings& settings_;
  const DateTimeSource& clock_;
  std::vector<DayCell> cells_;
  int chosen_ = -1;
  int rowCount_ = 0;
  bool placing_ = false;
};

}  // namespace kavlor
