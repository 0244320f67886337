// The month picker in a small host that stands in for the calendar dialog.
#include "controls/month_window.h"

#include <gtest/gtest.h>

#include "encoding/code_page_1250.h"
#include "gui_helpers.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// Opens the month picker on a fixed clock, presses its cells with the mouse and checks what
// follows. Open sets the clock and builds a window that works on the fixture's `date` and
// `settings`. Tests find a cell by its id, press inside it, then compare `date`, the cells the
// window reports and the commands `host` recorded. The window is a local of each test, so it is
// destroyed before the fixture members it was given.
class MonthWindowTest : public testing::Test {
 protected:
  std::unique_ptr<MonthWindow> Open(int year, int month, int day) {
    // The clock is set before the window is built, because the month shown at opening and the day
    // marked as today both follow from it.
    clock.Set({year, month, day, 10, 0, 0});
    return std::make_unique<MonthWindow>(&host, date, settings, clock);
  }
  static const DayCell& CellById(const MonthWindow& window, int id) {
    for (const DayCell& cell : window.Cells()) {
      if (cell.id == id) return cell;
    }
    // The fallback is static so that the returned reference outlives the call. ADD_FAILURE does
    // not stop the test: the caller goes on with a default cell and the test is already marked as
    // failed.
    static const DayCell kNone;
    ADD_FAILURE() << "no cell " << id;
    return kNone;
  }
  // Returns a point by value, so a press does not depend on the cell reference if the window
  // changes its cells. Five pixels in from the corner lies within the cells measured below, which
  // are 28 by 24 and 25 by 25.
  static QPoint Inside(const DayCell& cell) { return {cell.x + 5, cell.y + 5}; }

  CommandRecorder host;
  MonthDate date;
  Settings settings;
  FixedDateTime clock{{}};
};

// `firstColumn` counts from 0 for Monday to 6 for Sunday. In the cases below `rows` is the number
// of weeks plus 3, and `height` is 28 * rows + 10. August 2004 has 31 days starting in column 6,
// so 37 places need 6 weeks: 9 rows, 262 pixels.
struct MonthShape {
  const char* name;
  int year, month, day;
  int firstColumn;
  int rows;
  int height;
};

class MonthShapeTest : public MonthWindowTest, public testing::WithParamInterface<MonthShape> {};

TEST_P(MonthShapeTest, RowsAndHeightFollowTheMonth) {
  const MonthShape& shape = GetParam();
  auto window = Open(shape.year, shape.month, shape.day);
  EXPECT_EQ(date.firstColumn, shape.firstColumn);
  EXPECT_EQ(window->RowCount(), shape.rows);
  EXPECT_EQ(window->WindowSize(), QSize(234, shape.height));
  EXPECT_EQ(window->size(), QSize(234, shape.height));  // no frame before it is shown
  const DayCell& first = CellById(*window, 1);
  // Columns are 32 pixels apart after a margin of 5, so a Sunday start puts day 1 at 32 * 6 + 5 =
  // 197.
  EXPECT_EQ(first.x, 32 * shape.firstColumn + 5);
  EXPECT_EQ(first.y, 33);
  // The button sits in the last row but one and moves with the length of the month: with 9 rows at
  // 28 * 7 + 5 = 201, with 7 rows at 145.
  EXPECT_EQ(CellById(*window, kPreviousMonthId).y, 28 * (shape.rows - 2) + 5);
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthShapeTest,
    testing::Values(MonthShape{"August2004StartsOnSunday", 2004, 8, 15, 6, 9, 262},
                    MonthShape{"February2010StartsOnMonday", 2010, 2, 3, 0, 7, 206},
                    MonthShape{"March2004StartsOnMonday", 2004, 3, 31, 0, 8, 234}),
    CaseName());

TEST_F(MonthWindowTest, CellsHaveTheirPicturesSizesTextsAndColours) {
  auto window = Open(2004, 3, 10);
  // Caption() holds code page 1250 bytes while this source is UTF-8, so the expected text is
  // converted first.
  EXPECT_EQ(window->Caption(), Utf8ToCp1250("Březen 2004"));
  // Ids 101 to 107 are the weekday names from Monday to Sunday; a day's cell has the day number
  // itself as its id.
  const DayCell& monday = CellById(*window, 101);
  EXPECT_EQ(monday.x, 5);
  EXPECT_EQ(monday.text, "Po");
  EXPECT_EQ(monday.colour, QColor(0, 0, 0));
  EXPECT_EQ(CellById(*window, 107).colour, QColor(128, 0, 0));
  EXPECT_EQ(CellById(*window, 107).text, "Ne");
  const DayCell& today = CellById(*window, 10);
  EXPECT_EQ(today.kind, DayCellKind::Chosen);
  EXPECT_EQ(today.colour, QColor(0, 128, 0));
  EXPECT_EQ(QSize(today.width, today.height), QSize(28, 24));
  EXPECT_EQ(CellById(*window, 6).colour, QColor(128, 0, 0));  // Saturday
  EXPECT_EQ(CellById(*window, 7).colour, QColor(128, 0, 0));  // Sunday
  EXPECT_EQ(CellById(*window, 9).colour, QColor(0, 0, 0));
  const DayCell& next = CellById(*window, kNextMonthId);
  // 133 is 32 * 4 + 5, the fifth column; the today button at 101 is in the fourth.
  EXPECT_EQ(next.x, 133);
  EXPECT_EQ(QSize(next.width, next.height), QSize(25, 25));
  EXPECT_EQ(CellById(*window, kTodayId).x, 101);
}

TEST_F(MonthWindowTest, BackFromJanuaryShowsDecemberOfThePreviousYear) {
  auto window = Open(2004, 1, 20);
  Press(window.get(), Inside(CellById(*window, kPreviousMonthId)));
  EXPECT_EQ(date.month, 12);
  EXPECT_EQ(date.year, 2003);
  // Changing the month does not carry the chosen day along: the 20th was open, and the 1st is
  // chosen now.
  EXPECT_EQ(date.chosenDay, 1);
  EXPECT_EQ(date.firstColumn, 0);  // 1 December 2003 was a Monday
  EXPECT_EQ(window->Caption(), Utf8ToCp1250("Prosinec 2003"));
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Prosinec 2003"));
  EXPECT_EQ(CellById(*window, 1).kind, DayCellKind::Chosen);
  // No green day outside today's month.
  for (const DayCell& cell : window->Cells()) EXPECT_NE(cell.colour, QColor(0, 128, 0));

  // Two steps lead over January 2004 to February, so the year is also crossed forwards. The button
  // is looked up again before each press because the layout belongs to the month shown.
  Press(window.get(), Inside(CellById(*window, kNextMonthId)));
  Press(window.get(), Inside(CellById(*window, kNextMonthId)));
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.year, 2004);
  EXPECT_EQ(date.firstColumn, 6);  // 1 February 2004 was a Sunday
  // Moving between months changes `date` but posts nothing to the host; only choosing a day does.
  EXPECT_TRUE(host.Take().empty());
}

// The first two cases press outwards at January 1901 and December 2099 and must stay there. The
// other two press inwards from the same months, which shows that only the outward step is blocked.
struct MonthStep {
  const char* name;
  int year, month;
  int button;
  int shownYear, shownMonth;
};

class MonthStepTest : public MonthWindowTest, public testing::WithParamInterface<MonthStep> {};

TEST_P(MonthStepTest, NavigationStopsAtTheEndsOfTheKnownYears) {
  const MonthStep& step = GetParam();
  auto window = Open(step.year, step.month, 1);
  Press(window.get(), Inside(CellById(*window, step.button)));
  EXPECT_EQ(date.year, step.shownYear);
  EXPECT_EQ(date.month, step.shownMonth);
  // Day 28 exists in every month, so this holds whichever month the step ends in.
  EXPECT_NE(CellById(*window, 28).text, "");  // the grid is never empty
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MonthStepTest,
    testing::Values(MonthStep{"BackFromJanuary1901", 1901, 1, kPreviousMonthId, 1901, 1},
                    MonthStep{"OnFromDecember2099", 2099, 12, kNextMonthId, 2099, 12},
                    MonthStep{"OnFromJanuary1901", 1901, 1, kNextMonthId, 1901, 2},
                    MonthStep{"BackFromDecember2099", 2099, 12, kPreviousMonthId, 2099, 11}),
    CaseName());

TEST_F(MonthWindowTest, TodayReturnsToTodaysMonthWithTodaysDayChosen) {
  auto window = Open(2004, 5, 17);
  Press(window.get(), Inside(CellById(*window, kNextMonthId)));
  Press(window.get(), Inside(CellById(*window, kNextMonthId)));
  // Without having really left May, the press on the today button would prove nothing, hence
  // ASSERT.
  ASSERT_EQ(date.month, 7);
  Press(window.get(), Inside(CellById(*window, kTodayId)));
  EXPECT_EQ(date.month, 5);
  EXPECT_EQ(date.chosenDay, 17);
  EXPECT_EQ(CellById(*window, 17).kind, DayCellKind::Chosen);
  EXPECT_EQ(CellById(*window, 17).colour, QColor(0, 128, 0));
}

TEST_F(MonthWindowTest, BothButtonsChooseADayAndPostItButOnlyTheLeftNavigates) {
  auto window = Open(2004, 3, 10);
  Press(window.get(), Inside(CellById(*window, 12)));
  // Take() also empties the record, so the next check sees just the command of the second press.
  EXPECT_EQ(host.Take(), std::vector<Command>{Command::DayChosen});
  EXPECT_EQ(date.chosenDay, 12);
  EXPECT_EQ(CellById(*window, 12).kind, DayCellKind::Chosen);
  EXPECT_EQ(CellById(*window, 10).kind, DayCellKind::Plain);

  Press(window.get(), Inside(CellById(*window, 25)), Qt::RightButton);
  EXPECT_EQ(host.Take(), std::vector<Command>{Command::DayChosen});
  EXPECT_EQ(date.chosenDay, 25);
  EXPECT_EQ(CellById(*window, 12).kind, DayCellKind::Plain);

  Press(window.get(), Inside(CellById(*window, kNextMonthId)), Qt::RightButton);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.chosenDay, 25);
  Press(window.get(), Inside(CellById(*window, 101)));  // a weekday name
  Press(window.get(), {2, 2});                          // no cell
  EXPECT_TRUE(host.Take().empty());
}

TEST_F(MonthWindowTest, PlacedAtTheStoredPositionWhichFollowsItsMoves) {
  // The position is stored before Open, since the window is expected there as soon as it is built,
  // even before it is shown.
  settings.OrgCX = 120;
  settings.OrgCY = 80;
  auto window = Open(2004, 3, 10);
  EXPECT_EQ(window->pos(), QPoint(120, 80));
  window->show();
  window->move(300, 200);
  // The move reaches the settings through the window's events, so these are processed before the
  // values are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(settings.OrgCX, 300);
  EXPECT_EQ(settings.OrgCY, 200);
}

TEST_F(MonthWindowTest, APictureOfTheMonthIsSavedForReview) {
  auto window = Open(2004, 8, 15);
  // Choosing the 20th makes the chosen day differ from today, the 15th, in the saved picture.
  Press(window.get(), Inside(CellById(*window, 20)));
  window->show();
  // The fixed size is the outer window's, frame included.
  EXPECT_EQ(window->frameGeometry().size(), QSize(234, 262));
  QPixmap picture = window->grab();
  EXPECT_TRUE(picture.save(QStringLiteral(KAVLOR_BIN_DIR "/month_window.png")));
}

}  // namespace
}  // namespace kavlor
