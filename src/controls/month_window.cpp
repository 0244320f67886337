/*
 * Draws one month as a grid of pictures and turns clicks into a new date. The constructor and the
 * navigation buttons go through Rebuild, which makes the cells from the shared date, then places
 * the window and measures the cells; hit testing and painting read that same list. Choosing a day
 * skips the rebuild: it changes the cells' kinds in place and posts a command to the parent. The
 * window's position is kept in the settings.
 */
#include "controls/month_window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/command_event.h"
#include "controls/pictures.h"
#include "controls/qt_text.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

constexpr int kCaptionLength = 40;
constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2099;
constexpr int kCellTextLength = 32;
const QColor kTodayColour{0, 128, 0};
const QColor kWeekendColour{128, 0, 0};
const QColor kPlainColour{0, 0, 0};
const QColor kTextBackground{192, 192, 192};

const char* BitmapOf(DayCellKind kind) {
  switch (kind) {
    case DayCellKind::Chosen:
      return "Clnd2";
    case DayCellKind::Previous:
      return "CPrev";
    case DayCellKind::Next:
      return "CNext";
    case DayCellKind::Today:
      return "CToday";
    case DayCellKind::Plain:
      break;
  }
  return "Clnd1";
}

}  // namespace

MonthWindow::MonthWindow(QWidget* parent, MonthDate& date, Settings& settings,
                         const DateTimeSource& clock)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      date_(date),
      settings_(settings),
      clock_(clock) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowIcon(ProgramIcon("ICON_KALENDAR"));
  // Replaces a choice kept from an earlier window by today, and must precede Rebuild, which reads
  // the date.
  TakeToday();
  Rebuild();
}

MonthWindow::~MonthWindow() = default;

void MonthWindow::TakeToday() {
  DateTime now = clock_.Now();
  date_.todayDay = now.day;
  date_.todayMonth = now.month;
  date_.todayYear = now.year;
  date_.month = now.month;
  date_.year = now.year;
  date_.chosenDay = now.day;
  // Monday is column 0; DayOfWeek's Sunday 7 counts as 0 here.
  int weekday = DayOfWeek(now.day, now.month, now.year);
  // Steps back from today to the 1st: on Wednesday (3) the 15th, (3 - 15 + 70) % 7 = 2, the
  // Wednesday column. The 70 keeps the sum positive, as the lowest difference is 1 - 31 = -30.
  date_.firstColumn = (weekday - now.day + 70) % 7;
}

Text MonthWindow::Caption() const {
  return (MonthName(date_.month) + " " + IntToText(date_.year)).substr(0, kCaptionLength);
}

// Cells leave here with zero width and height, which Hit never matches, until Place measures their
// pictures. Row 0 holds the weekday names and the navigation buttons follow the last week.
void MonthWindow::BuildCells() {
  cells_.clear();
  cells_.reserve(31);
  for (int j = 1; j <= 7; ++j) {
    DayCell cell;
    cell.x = 32 * j - 27;
    cell.y = 5;
    cell.id = 100 + j;
    cell.text = WeekdayName(j);
    cell.colour = j >= 6 ? kWeekendColour : kPlainColour;
    cells_.push_back(cell);
  }
  int column = date_.firstColumn;
  int row = 1;
  int days = DaysInMonth(date_.month, date_.year);
  bool todaysMonth = date_.month == date_.todayMonth && date_.year == date_.todayYear;
  for (int d = 1; d <= days; ++d) {
    DayCell cell;
    cell.x = 32 * column + 5;
    cell.y = 28 * row + 5;
    cell.id = d;
    cell.text = IntToText(d).substr(0, kCellTextLength);
    cell.kind = d == date_.chosenDay ? DayCellKind::Chosen : DayCellKind::Plain;
    if (todaysMonth && d == date_.todayDay) {
      cell.colour = kTodayColour;
    } else {
      cell.colour = column >= 5 ? kWeekendColour : kPlainColour;
    }
    cells_.push_back(cell);
    // The last day starts no new row, so a month ending on Sunday leaves no gap before the
    // buttons: 28 days from column 0 fill rows 1 to 4 and the buttons take row 5.
    if (++column > 6 && d < days) {
      column = 0;
      ++row;
    }
  }
  int navigationRow = row + 1;
  const std::pair<DayCellKind, int> navigation[] = {
      {DayCellKind::Previous, kPreviousMonthId},
      {DayCellKind::Today, kTodayId},
      {DayCellKind::Next, kNextMonthId},
  };
  int x = 69;
  for (auto [kind, id] : navigation) {
    DayCell cell;
    cell.kind = kind;
    cell.id = id;
    cell.x = x;
    cell.y = 28 * navigationRow + 5;
    cells_.push_back(cell);
    x += 32;
  }
  // Rows count from 0, so one of the two turns the index into a count and the other adds 28 pixels
  // of outer height: row 5 gives 7 rows, 206 pixels.
  rowCount_ = navigationRow + 2;
}

void MonthWindow::Place() {
  // Moving and resizing can bring a moveEvent, and the flag keeps it from storing a position that
  // is only being applied.
  placing_ = true;
  chosen_ = -1;
  for (size_t i = 0; i < cells_.size(); ++i) {
    DayCell& cell = cells_[i];
    QSize size = PictureSize(BitmapOf(cell.kind));
    cell.width = size.width();
    cell.height = size.height();
    if (cell.id == date_.chosenDay) chosen_ = int(i);
  }
  move(settings_.OrgCX, settings_.OrgCY);
  // The sizes are the outer window's; the frame is what the system adds.
  QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
  setFixedSize(WindowSize() - frame);
  placing_ = false;
}

void MonthWindow::StorePosition() {
  settings_.OrgCX = x();
  settings_.OrgCY = y();
}

void MonthWindow::Rebuild() {
  setWindowTitle(ToQString(Caption()));
  BuildCells();
  update();
  // Place moves to the stored position, so a window on screen stores its present one first; before
  // the first show the settings' own must survive.
  if (isVisible()) StorePosition();
  Place();
}

// Days are only known for 1901..2099; the navigation stops at its ends.
void MonthWindow::ShowPrevious() {
  if (date_.month == 1 && date_.year <= kFirstYear) return;
  if (--date_.month < 1) {
    date_.month = 12;
    --date_.year;
  }
  // The month has already changed, so these are the days of the month being entered. From column 2
  // back over 31 days, -29 % 7 is -1 in C++, and adding 7 gives 6, Sunday.
  date_.firstColumn = ((date_.firstColumn - DaysInMonth(date_.month, date_.year)) % 7 + 7) % 7;
  date_.chosenDay = 1;
}

void MonthWindow::ShowNext() {
  if (date_.month == 12 && date_.year >= kLastYear) return;
  // Read before the month changes, as the next 1st lies this month's length ahead: (2 + 31) % 7 =
  // 5.
  int days = DaysInMonth(date_.month, date_.year);
  if (++date_.month > 12) {
    date_.month = 1;
    ++date_.year;
  }
  date_.firstColumn = (date_.firstColumn + days) % 7;
  date_.chosenDay = 1;
}

void MonthWindow::ChooseDay(size_t index) {
  DayCell& cell = cells_[index];
  date_.chosenDay = cell.id;
  cell.kind = DayCellKind::Chosen;
  update(cell.x, cell.y, cell.width, cell.height);
  PostCommand(parent(), Command::DayChosen);
  // Choosing the same day again posts the command again, but must not turn its cell back to Plain.
  if (chosen_ >= 0 && size_t(chosen_) != index) {
    DayCell& before = cells_[size_t(chosen_)];
    before.kind = DayCellKind::Plain;
    update(before.x, before.y, before.width, before.height);
  }
  chosen_ = int(index);
}

void MonthWindow::mousePressEvent(QMouseEvent* event) {
  bool left = event->button() == Qt::LeftButton;
  if (!left && event->button() != Qt::RightButton) return;
  QPoint point = event->position().toPoint();
  for (size_t i = 0; i < cells_.size(); ++i) {
    const DayCell& cell = cells_[i];
    if (!cell.Hit(point)) continue;
    if (cell.id <= 31) {
      ChooseDay(i);
    } else if (left && cell.id >= kPreviousMonthId && cell.id <= kTodayId) {
      if (cell.id == kPreviousMonthId) ShowPrevious();
      if (cell.id == kNextMonthId) ShowNext();
      if (cell.id == kTodayId) TakeToday();
      Rebuild();
    }
    // Rebuild has replaced the cells, so `cell` is no longer valid and the loop must not go on.
    return;
  }
}

void MonthWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kTextBackground);
  painter.setBackground(kTextBackground);
  painter.setBackgroundMode(Qt::OpaqueMode);
  for (const DayCell& cell : cells_) {
    painter.drawPixmap(cell.x, cell.y, Picture(BitmapOf(cell.kind)));
    if (cell.text.empty()) continue;
    QString text = ToQString(cell.text);
    QSize size = painter.fontMetrics().size(Qt::TextSingleLine, text);
    int shift = cell.kind == DayCellKind::Chosen ? 1 : 0;
    QRect box(cell.x + (cell.width - size.width()) / 2 + shift,
              cell.y + (cell.height - size.height()) / 2 + shift, size.width(), size.height());
    painter.fillRect(box, kTextBackground);
    painter.setPen(cell.colour);
    painter.drawText(box, Qt::AlignCenter, text);
  }
}

void MonthWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!placing_) StorePosition();
}

// Only a shown window knows its frame, which the fixed size includes.
void MonthWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Place();
}

void MonthWindow::closeEvent(QCloseEvent* event) {
  StorePosition();
  QWidget::closeEvent(event);
}

}  // namespace kavlor
