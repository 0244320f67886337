// The toolbar, the status bar and the column bar: geometry and mouse rules.
#include <gtest/gtest.h>

#include "controls/column_bar.h"
#include "controls/status_bar.h"
#include "controls/toolbar.h"
#include "encoding/code_page_1250.h"
#include "gui_helpers.h"
#include "storage/settings.h"

namespace kavlor {
namespace {

// Drives the toolbar, status bar and column bar with simulated mouse events and checks their
// geometry and the commands they send. Both fixtures build a bar on a CommandRecorder host and
// call Layout with a BarRect, from which the toolbar cuts a strip at the top and the status bar
// one at the bottom. Events then go straight to the bar, and the test reads back its items or
// cells and what the host recorded. Take hands over the recorded commands and clears them, so
// consecutive checks in one test cover only what happened in between.
class ToolbarTest : public testing::Test {
 protected:
  ToolbarTest() : toolbar(&host, "Toolbar_1", settings, &host, &host) {
    host.resize(640, 200);
    BarRect remaining{0, 0, 640, 200};
    toolbar.Layout(remaining, true);
  }
  // The result is in the toolbar's own coordinates, as the mouse helpers expect: item 1 spans 26
  // to 50 across and 2 to 26 down, so its centre is (38, 14).
  QPoint Centre(int item) const {
    const BarRect& r = toolbar.Items()[size_t(item)].rect;
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // The settings and the host come before the toolbar because members are built in this order and
  // the toolbar's constructor takes both. Destruction runs in reverse, so the toolbar goes while
  // its host still exists.
  Settings settings;
  CommandRecorder host;
  Toolbar toolbar;
};

// Buttons are 24 wide and share edges: 2 to 26, then 26 to 50. The separator fills 50 to 58, which
// puts item 3 at 58.
TEST_F(ToolbarTest, LaysOutTheResourceWithButtonsFromTwoAndSeparatorsOfEight) {
  ASSERT_TRUE(toolbar.Created());
  ASSERT_EQ(toolbar.Items().size(), 26u);
  EXPECT_EQ(toolbar.height(), 32);
  EXPECT_EQ(toolbar.Items()[0].rect, (BarRect{2, 2, 26, 26}));
  EXPECT_EQ(toolbar.Items()[1].rect, (BarRect{26, 2, 50, 26}));
  EXPECT_TRUE(toolbar.Items()[2].separator);
  // After the separator the next button starts 8 pixels further on.
  EXPECT_EQ(toolbar.Items()[3].rect.left, 58);
  EXPECT_EQ(toolbar.Items()[3].command, Command::Reload);
  EXPECT_EQ(toolbar.Items()[25].command, Command::PortSettings);
  for (const ToolItem& item : toolbar.Items()) {
    if (!item.separator) {
      EXPECT_EQ(item.bitmap.size(), QSize(20, 20)) << item.bitmapNumber;
    }
  }
}

// BarRect holds left, top, right and bottom, while QRect takes x, y, width and height. The strip
// of 32 is therefore a height in the geometry and the new top in the remaining area.
TEST_F(ToolbarTest, LayoutTakesItsStripAndMovesTheTopBelowIt) {
  BarRect remaining{0, 0, 500, 300};
  toolbar.Layout(remaining, true);
  EXPECT_EQ(toolbar.geometry(), QRect(0, 0, 500, 32));
  EXPECT_EQ(remaining, (BarRect{0, 32, 500, 300}));
}

// A press belongs to the button it began on. Moving to x 78 lifts that button without ending the
// press, so coming back with the mouse still held presses it again, and only a release on it sends
// Connect.
TEST_F(ToolbarTest, ReleaseOffTheButtonSendsNothingAndBackOnSendsTheCommand) {
  QPoint on = Centre(1);
  QPoint off(on.x() + 40, on.y());
  Press(&toolbar, on);
  EXPECT_TRUE(toolbar.Items()[1].pressed);
  Move(&toolbar, off, Qt::LeftButton);
  EXPECT_FALSE(toolbar.Items()[1].pressed);
  Release(&toolbar, off);
  EXPECT_TRUE(host.Take().empty());

  Press(&toolbar, on);
  Move(&toolbar, off, Qt::LeftButton);
  Move(&toolbar, on, Qt::LeftButton);
  EXPECT_TRUE(toolbar.Items()[1].pressed);
  Release(&toolbar, on);
  EXPECT_EQ(host.Take(), std::vector<Command>{Command::Connect});
  EXPECT_FALSE(toolbar.Items()[1].pressed);
}

TEST_F(ToolbarTest, HintOpensUnderTheButtonAndStaysClosedAfterAClickUntilTheMouseLeaves) {
  Move(&toolbar, Centre(1));
  ASSERT_NE(toolbar.OpenHint(), nullptr);
  EXPECT_EQ(toolbar.OpenHint()->HintText(), Utf8ToCp1250("Připojit / odpojit"));
  // The hint starts at the button's left edge, 26, and two pixels below its bottom: 26 + 2 = 28.
  EXPECT_EQ(toolbar.OpenHint()->pos(), QPoint(26, 28));

  Press(&toolbar, Centre(1));
  Release(&toolbar, Centre(1));
  EXPECT_EQ(toolbar.OpenHint(), nullptr);
  // One pixel further is still the same button, so the move must not reopen the hint the click
  // closed.
  Move(&toolbar, Centre(1) + QPoint(1, 0));
  EXPECT_EQ(toolbar.OpenHint(), nullptr);

  Move(&toolbar, Centre(2));  // the separator: no button
  Move(&toolbar, Centre(1));
  EXPECT_NE(toolbar.OpenHint(), nullptr);
  Leave(&toolbar);
  EXPECT_EQ(toolbar.OpenHint(), nullptr);
}

TEST_F(ToolbarTest, HintMovesToTheNextButtonsTextAndStaysInsideTheWindow) {
  Move(&toolbar, Centre(3));
  ASSERT_NE(toolbar.OpenHint(), nullptr);
  EXPECT_EQ(toolbar.OpenHint()->HintText(), Utf8ToCp1250("Znovu načítat data"));
  Move(&toolbar, Centre(25));
  ASSERT_NE(toolbar.OpenHint(), nullptr);
  EXPECT_EQ(toolbar.OpenHint()->HintText(), Utf8ToCp1250("Komunikační parametry"));
  // QRect::right() is x + width - 1, so adding 1 gives the true edge. It may reach at most 638 in
  // the host 640 wide.
  EXPECT_LE(toolbar.OpenHint()->geometry().right() + 1, host.width() - 2);
}

TEST_F(ToolbarTest, MiniHelpOffOpensNoHint) {
  // Set after the toolbar was built, so this also shows that the bar reads the setting at the time
  // of the hover and keeps no copy of its own.
  settings.MiniHelpOff = true;
  Move(&toolbar, Centre(1));
  EXPECT_EQ(toolbar.OpenHint(), nullptr);
  EXPECT_TRUE(toolbar.HintText(Command::Connect).empty());
}

TEST_F(ToolbarTest, ADisabledCommandsButtonIgnoresTheMouse) {
  // The predicate refuses Connect alone, the command of item 1. The press must not even show on
  // the button.
  toolbar.SetCommandEnabled([](Command command) { return command != Command::Connect; });
  Press(&toolbar, Centre(1));
  Release(&toolbar, Centre(1));
  EXPECT_FALSE(toolbar.Items()[1].pressed);
  EXPECT_TRUE(host.Take().empty());
}

TEST(ToolbarResource, AMissingResourceLeavesTheBarUncreated) {
  Settings settings;
  QWidget host;
  Toolbar toolbar(&host, "NoSuchToolbar", settings, &host, &host);
  EXPECT_FALSE(toolbar.Created());
  EXPECT_TRUE(toolbar.Items().empty());
}

TEST(StatusBarTest, PanesSpanTheResourceWidthsAndTheLastFillsTheBar) {
  QWidget host;
  host.resize(800, 300);
  StatusBar bar(&host, "StatusBar_1");
  ASSERT_TRUE(bar.Created());
  // Left and right edges of the first six panes, with one pixel between neighbours: 104 is
  // followed by 105. These are fixed before any Layout call.
  const std::vector<std::pair<int, int>> spans = {{0, 104},   {105, 169}, {170, 322},
                                                  {323, 427}, {428, 596}, {597, 669}};
  ASSERT_EQ(bar.Panes().size(), 7u);
  for (size_t i = 0; i < spans.size(); ++i) {
    EXPECT_EQ(bar.Panes()[i].rect.left, spans[i].first) << "pane " << i + 1;
    EXPECT_EQ(bar.Panes()[i].rect.right, spans[i].second) << "pane " << i + 1;
    EXPECT_EQ(bar.Panes()[i].Height(), 21);
    EXPECT_EQ(bar.Panes()[i].alignment, PaneAlignment::Centre);
  }
  // The seventh pane has no width of its own, so its edges are checked only after Layout has given
  // the bar its width: 802 - 3 = 799 on the right.
  BarRect remaining{0, 32, 800, 300};
  bar.Layout(remaining, true);
  // One pixel wider on each side and one below: only the top border shows.
  EXPECT_EQ(bar.geometry(), QRect(-1, 300 + 1 - bar.height(), 802, bar.height()));
  EXPECT_EQ(remaining.bottom, bar.y());
  // The filling pane reports number 6, yet text set for number 6 goes to the pane at index 5, as
  // the next test checks. An index into Panes() is not a pane number.
  EXPECT_EQ(bar.Panes()[6].number, 6);
  EXPECT_EQ(bar.Panes()[6].rect.left, 670);
  EXPECT_EQ(bar.Panes()[6].rect.right, bar.width() - 3);
}

TEST(StatusBarTest, PaneTextIsCutToSixtyAndUnknownPanesAreIgnored) {
  QWidget host;
  StatusBar bar(&host, "StatusBar_1");
  Text seventy(70, 'x');
  bar.SetPaneText(3, seventy);
  EXPECT_EQ(bar.PaneText(3), Text(60, 'x'));
  bar.SetPaneText(9, "lost");
  for (const StatusPane& pane : bar.Panes()) EXPECT_NE(pane.text, "lost");
  // Pane number 6 is the sixth pane, not the filling one.
  bar.SetPaneText(6, "six");
  EXPECT_EQ(bar.Panes()[5].text, "six");
  EXPECT_TRUE(bar.Panes()[6].text.empty());
}

class ColumnBarTest : public testing::Test {
 protected:
  // The six edges make seven cells, numbered from 0: cell 3 runs from 75 to 225, and cell 6 begins
  // at the last edge. Cells 0, 1 and 5 stay unsortable, and cell 2 begins as the sorted one.
  ColumnBarTest() : bar(&host, {5, 35, 75, 225, 390, 545}, Command::ColumnsMoved, 6, &host) {
    host.resize(700, 100);
    for (int index : {2, 3, 4, 6}) bar.MarkSortable(index);
    bar.SelectSorted(2);
    bar.SetSortCommand(Command::SortColumn);
    BarRect remaining{0, 0, 700, 100};
    bar.Layout(remaining, true);
  }
  std::vector<std::pair<int, int>> Spans() const {
    std::vector<std::pair<int, int>> spans;
    for (const ColumnCell& cell : bar.Cells()) spans.emplace_back(cell.rect.left, cell.rect.right);
    return spans;
  }
  // The first move hovers over the edge so that the press can take hold of it. Height 6 lies
  // within the cells, which span 3 to 12; below them no edge is found.
  void Drag(int fromX, int toX) {
    Move(&bar, {fromX, 6});
    Press(&bar, {fromX, 6});
    Move(&bar, {toX, 6}, Qt::LeftButton);
    Release(&bar, {toX, 6});
  }

  CommandRecorder host;
  ColumnBar bar;
};

TEST_F(ColumnBarTest, CellsSpanTheEdgesAndTheBarIsSixteenHigh) {
  const std::vector<std::pair<int, int>> expected = {{-6, 5},    {5, 35},    {35, 75},    {75, 225},
                                                     {225, 390}, {390, 545}, {545, 30545}};
  EXPECT_EQ(Spans(), expected);
  for (const ColumnCell& cell : bar.Cells()) {
    EXPECT_EQ(cell.rect.top, 3);
    EXPECT_EQ(cell.rect.bottom, 12);
  }
  EXPECT_EQ(bar.height(), 16);
  // Edges count from 1, so edge 3 is the third value given to the constructor and also the right
  // side of cell 2. A number without an edge gives -1.
  EXPECT_EQ(bar.ColumnEdge(3), 75);
  EXPECT_EQ(bar.ColumnEdge(9), -1);
}

// Cell 2 starts at 35 and may not become narrower than 6, so a drag to 38 stops at 41. The edge
// has then moved by -34, and the later cells shift by the same amount with their widths kept: 225
// becomes 191.
TEST_F(ColumnBarTest, DraggingAnEdgeKeepsTheMinimumWidthAndShiftsTheLaterCells) {
  Drag(75, 38);
  const std::vector<std::pair<int, int>> expected = {{-6, 5},    {5, 35},    {35, 41},    {41, 191},
                                                     {191, 356}, {356, 511}, {511, 30511}};
  EXPECT_EQ(Spans(), expected);
  EXPECT_EQ(host.Take(), std::vector<Command>{Command::ColumnsMoved});
  // The edge stays under the mouse: a new drag starts without a new hover.
  Press(&bar, {41, 6});
  Move(&bar, {60, 6}, Qt::LeftButton);
  Release(&bar, {60, 6});
  EXPECT_EQ(bar.ColumnEdge(3), 60);
  EXPECT_EQ(host.Take(), std::vector<Command>{Command::ColumnsMoved});
}

TEST_F(ColumnBarTest, SortClicksNeedTheMarksAndASortableCell) {
  // x 100 lies in cell 3, which is sortable, but without the sort marks shown the click does
  // nothing.
  Press(&bar, {100, 6});
  Release(&bar, {100, 6});
  EXPECT_TRUE(host.Take().empty());
  EXPECT_FALSE(bar.Cells()[3].sorted);

  bar.ShowSortMarks(true);
  Press(&bar, {100, 6});
  Release(&bar, {100, 6});
  EXPECT_EQ(host.Take(), std::vector<Command>{Command::SortColumn});
  EXPECT_EQ(bar.LastSortIndex(), 3);
  EXPECT_TRUE(bar.Cells()[3].sorted);
  EXPECT_FALSE(bar.Cells()[2].sorted);

  Press(&bar, {450, 6});  // position 5: not sortable
  EXPECT_TRUE(host.Take().empty());
  EXPECT_EQ(bar.LastSortIndex(), 3);
  EXPECT_TRUE(bar.Cells()[3].sorted);

  // No release follows, so the command is sent on the press already. Cell 6 is marked sortable
  // although no edge closes it on the right.
  Press(&bar, {600, 6});  // the cell after the last column
  EXPECT_EQ(host.Take(), std::vector<Command>{Command::SortColumn});
  EXPECT_EQ(bar.LastSortIndex(), 6);
}

TEST_F(ColumnBarTest, TheSizingCursorFollowsTheEdgeOnly) {
  // One pixel beside the edge at 75 still counts as on it.
  Move(&bar, {74, 6});
  EXPECT_EQ(bar.cursor().shape(), Qt::SizeHorCursor);
  Move(&bar, {100, 6});
  EXPECT_NE(bar.cursor().shape(), Qt::SizeHorCursor);
  // Below the cells is no edge.
  Move(&bar, {75, 13});
  EXPECT_NE(bar.cursor().shape(), Qt::SizeHorCursor);
}

}  // namespace
}  // namespace kavlor
