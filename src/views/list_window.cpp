/*
 * Shows the rows of the current view and turns mouse presses into selections and menu commands.
 * Refresh() builds rows_ from the shared state, sets the scroll range and ends in
 * UpdateSelection(), which derives the selected item from a stored y position; painting only reads
 * the result. Vertical positions are counted in rows, horizontal ones in widths of an "O", and
 * both become pixels through units_. The scroll bar holds the vertical position, while x_ holds
 * the horizontal one, whose bar is hidden.
 */
#include "views/list_window.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "controls/qt_text.h"
#include "storage/settings.h"
#include "views/row_painter.h"

namespace kavlor {
namespace {

constexpr int kHorizontalRange = 150;

// Each command travels through its menu action as a number and is turned back after the choice.
// exec() returns only when the menu is closed, with null if nothing was chosen.
std::optional<Command> RunQtMenu(const std::vector<ContextMenuItem>& items, QPoint at) {
  QMenu menu;
  for (const ContextMenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(ToQString(item.text));
    action->setData(NumberOf(*item.command));
    action->setEnabled(item.enabled);
  }
  QAction* chosen = menu.exec(at);
  if (!chosen) return std::nullopt;
  return CommandOfNumber(chosen->data().toInt());
}

}  // namespace

ListWindow::ListWindow(QWidget* parent, AppState& state, const Settings& settings)
    : QAbstractScrollArea(parent), state_(state), settings_(settings), menuRunner_(RunQtMenu) {
  setWindowTitle(QStringLiteral("Main"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The position moves when the thumb is let go, not while it is dragged.
  verticalScrollBar()->setTracking(false);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
          qOverload<>(&QWidget::update));
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  font_ = font();
  ApplyRange();
}

void ListWindow::SetCommands(std::function<void(Command)> dispatch,
                             std::function<bool(Command)> enabled) {
  dispatch_ = std::move(dispatch);
  enabled_ = std::move(enabled);
}

void ListWindow::SetView(ViewKind view) {
  state_.CurrentView = view;
  Refresh();
}

// The width callback holds a reference to the local `metrics`, so `layout` must not be kept beyond
// this call. Text wraps at the pixel distance between columns 3 and 6. The range is the index of
// the last row: 10 rows give 9, and an empty list gives 0.
void ListWindow::Refresh() {
  QFontMetrics metrics(font_);
  RowLayout layout;
  layout.Width = [&metrics](std::string_view text) {
    return metrics.horizontalAdvance(ToQString(text));
  };
  layout.WrapWidth = settings_.PosCol6 - settings_.PosCol3;
  layout.SortKey = state_.SortKey;
  rows_ = BuildViewRows(state_.CurrentView, state_, layout);
  range_.setHeight(std::max(0, static_cast<int>(rows_.size()) - 1));
  ApplyRange();
  UpdateSelection();
}

// The selection is a place in the document, not an item: with 16-pixel lines a SelectionY of 45
// means row 2, whatever item a refresh has put there. The old selected items are cleared first, so
// a place past the last row, or on a row that is not an item, leaves none selected.
void ListWindow::UpdateSelection() {
  state_.ClearSelectedItems();
  selectedRow_ = -1;
  if (state_.SelectionY >= 0) {
    const int row = state_.SelectionY / LineHeight();
    if (row < static_cast<int>(rows_.size()) &&
        rows_[static_cast<size_t>(row)].Kind == RowKind::Item) {
      selectedRow_ = row;
      state_.SelectItem(rows_[static_cast<size_t>(row)].Item);
    }
  }
  viewport()->update();
  emit CurrentChanged(state_.CurrentView);
}

// The units are kept at 1 or more because PageUnits(), painting and selecting divide by them. Rows
// already built keep the wrapping of the former font until Refresh() measures them again.
void ListWindow::SetUpScroller(const QFont& font) {
  font_ = font;
  QFontMetrics metrics(font);
  QRect o = metrics.boundingRect(QLatin1Char('O'));
  units_ = QSize(std::max(1, metrics.horizontalAdvance(QLatin1Char('O'))),
                 std::max(1, std::max(metrics.height(), o.height())));
  range_ = QSize(kHorizontalRange, range_.height());
  ApplyRange();
}

QSize ListWindow::PageUnits() const {
  QSize client = viewport()->size();
  return {std::max(1, client.width() / units_.width()),
          std::max(1, client.height() / units_.height())};
}

// Must follow each change of range_, units_ or the viewport size. setRange() pulls the bar's value
// into the new range, and x_ is clamped by hand to match. The range runs to the last row, so that
// row can be scrolled up to the top edge.
void ListWindow::ApplyRange() {
  verticalScrollBar()->setRange(0, std::max(0, range_.height()));
  verticalScrollBar()->setPageStep(PageUnits().height());
  x_ = std::clamp(x_, 0, std::max(0, range_.width()));
}

void ListWindow::ScrollTo(int x, int y) {
  x_ = std::clamp(x, 0, std::max(0, range_.width()));
  verticalScrollBar()->setValue(std::clamp(y, 0, std::max(0, range_.height())));
  // A change of x_ alone does not touch the scroll bar, so the repaint is asked for here.
  viewport()->update();
}

void ListWindow::ScrollBy(int dx, int dy) {
  ScrollTo(x_ + dx, Position().y() + dy);
}

void ListWindow::paintEvent(QPaintEvent*) {
  // A repaint asked for while the phone answers (the busy window's) must
  // not start a second paint.
  if (painting_) return;
  painting_ = true;
  QPainter painter(viewport());
  painter.setFont(font_);
  painter.setBackground(viewport()->palette().color(QPalette::Base));
  const int lineHeight = LineHeight();
  const int first = Position().y();
  // One past the last row to draw. With first = 3, a viewport 100 high and lines of 16, it is 3 +
  // 6 + 2 = 11, so rows 3 to 10 cover the partly visible one at the bottom; the row count caps it.
  const int last =
      std::min(static_cast<int>(rows_.size()), first + viewport()->height() / lineHeight + 2);
  // From here on drawing uses document coordinates: row r lies at r * lineHeight whatever the
  // scroll position.
  painter.translate(-x_ * units_.width(), -first * lineHeight);
  RowPainter rows(painter, settings_, lineHeight);
  // The separators of every row counted, the next one included.
  for (int k = first + 1; k <= std::min(last + 1, static_cast<int>(rows_.size()) + 1); ++k) {
    rows.DrawSeparator(k);
  }
  for (int r = first; r < last; ++r) {
    const ViewRow& row = rows_[static_cast<size_t>(r)];
    if (row.Kind == RowKind::Item) rows.DrawRow(row, r * lineHeight, r == selectedRow_);
    if (row.Kind == RowKind::Wrapped) rows.DrawWrapped(row, r * lineHeight);
  }
  painting_ = false;
}

// SelectionY is a document position, SelectionRow a row counted from the top of the window.
// Scrolled to row 5 with 16-pixel lines, a click at y = 40 stores 5 * 16 + 40 = 120, which is row
// 7, and window row 2. A second click on window row 2 clears both.
void ListWindow::SelectAt(QPoint point) {
  const int lineHeight = LineHeight();
  state_.SelectionY = Position().y() * lineHeight + point.y();
  const int windowRow = point.y() / lineHeight;
  if (windowRow == state_.SelectionRow) {
    state_.SelectionY = kNoSelection;
    state_.SelectionRow = kNoSelection;
  } else {
    state_.SelectionRow = windowRow;
  }
  UpdateSelection();
  viewport()->repaint();
}

// A right click keeps an existing selection, even when it lands on another row; only without one
// does it select the row under the mouse. That happens before the menu opens, and SelectAt()
// repaints at once, so the highlight is already drawn by then.
void ListWindow::OpenContextMenu(QPoint at) {
  const ViewKind view = state_.CurrentView;
  if (!HasSelectedItem(state_, view)) SelectAt(at);
  if (view == ViewKind::DeviceInfo) return;
  std::vector<ContextMenuItem> items = ListContextMenuItems(view, HasSelectedItem(state_, view));
  for (ContextMenuItem& item : items) {
    // This check can only disable: an item already disabled for want of a selection stays so.
    if (!item.IsSeparator() && enabled_ && !enabled_(*item.command)) item.enabled = false;
  }
  const std::optional<Command> command = menuRunner_(items, viewport()->mapToGlobal(at));
  if (command && dispatch_) dispatch_(*command);
}

void ListWindow::mousePressEvent(QMouseEvent* event) {
  if (clickFilter_ && clickFilter_()) return;
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) SelectAt(at);
  if (event->button() == Qt::RightButton) OpenContextMenu(at);
}

void ListWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  ApplyRange();
}

}  // namespace kavlor
