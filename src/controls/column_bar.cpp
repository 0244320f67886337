/*
 * Keeps a row of abutting header cells whose right edges are the column edges, and paints them. A
 * move over an edge sets hovered_, a left press there turns it into dragged_, further moves shift
 * the edge through DragTo, and the release posts the resize command. A press elsewhere picks the
 * sort column while sort marks are shown. The cells hold the only copy of the geometry, which
 * ColumnEdge hands out.
 */
#include "controls/column_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "controls/command_event.h"

namespace kavlor {
namespace {

constexpr int kCellTop = 3;
constexpr int kCellHeight = 9;
constexpr int kLastCellWidth = 30000;

}  // namespace

// Two pixels take hold of an edge: for right = 120 these are x = 119 and x = 120, the second being
// the next cell's first.
bool ColumnCell::OnEdge(QPoint point) const {
  return (point.x() == rect.right - 1 || point.x() == rect.right) && point.y() >= rect.top &&
         point.y() < rect.bottom;
}

// The bottom row counts as inside because DrawCell paints the outline down to rect.bottom.
bool ColumnCell::Contains(QPoint point) const {
  return point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top &&
         point.y() <= rect.bottom;
}

ColumnBar::ColumnBar(QWidget* parent, const std::vector<int>& edges, Command resizeCommand,
                     int minimumWidth, QObject* commandTarget)
    : QWidget(parent),
      count_(int(edges.size())),
      minimumWidth_(minimumWidth),
      resizeCommand_(resizeCommand),
      commandTarget_(commandTarget) {
  // Without tracking, moves arrive only while a button is down, and hovered_ would not be set
  // before the press that needs it.
  setMouseTracking(true);
  // Qt then clears nothing before painting, so paintEvent has to fill the whole strip itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The first cell starts left of the strip so that DragTo's minimum lets its edge reach 0. With
  // minimumWidth 10 and edges 50 and 120 the cells are -10..50, 50..120 and 120..30120.
  int x = -minimumWidth;
  int height = 0;
  for (int k = 1; k <= count_; ++k) {
    ColumnCell cell;
    cell.column = k;
    cell.rect = {x, kCellTop, edges[size_t(k - 1)], kCellTop + kCellHeight};
    x = cell.rect.right;
    height = std::max(height, kCellHeight);
    cells_.push_back(cell);
  }
  ColumnCell last;
  last.column = count_ + 1;
  last.lastCell = true;
  last.rect = {x, kCellTop, x + kLastCellWidth, kCellTop + kCellHeight};
  cells_.push_back(last);
  // Only the height lasts, since the layout pass sets the width: 9 + 7 = 16 with at least one
  // column.
  resize(7 + 7, height + 7);
}

// index counts cells from 0, unlike ColumnCell::column, and may name the cell after the last
// column.
void ColumnBar::MarkSortable(int index) {
  if (index >= 0 && index < int(cells_.size())) cells_[size_t(index)].sortable = true;
}

// Marks this cell without clearing the others or changing lastSortIndex_; a click does both.
void ColumnBar::SelectSorted(int index) {
  if (index < 0 || index >= int(cells_.size())) return;
  cells_[size_t(index)].sorted = true;
  update();
}

void ColumnBar::ShowSortMarks(bool show) {
  sortMarks_ = show;
  update();
}

int ColumnBar::ColumnEdge(int column) const {
  for (const ColumnCell& cell : cells_) {
    if (cell.column == column) return cell.rect.right;
  }
  return -1;
}

void ColumnBar::Layout(BarRect& remaining, bool apply) {
  TakeTopStrip(*this, remaining, apply);
}

void ColumnBar::DrawCell(QPainter& painter, const ColumnCell& cell) const {
  const BarRect& r = cell.rect;
  // The outline is drawn one pixel past right, so neighbouring cells share one black line.
  int right = cell.lastCell ? kLastCellWidth : r.right;
  BarRectangle(painter, kBarBlack, kBarLightGrey, r.left, r.top, right + 1, r.bottom + 1);
  BarPolyline(painter, kBarWhite,
              {{r.left + 1, r.bottom - 1}, {r.left + 1, r.top + 1}, {right - 1, r.top + 1}});
  BarPolyline(painter, kBarDarkGrey,
              {{right - 1, r.top + 1}, {right - 1, r.bottom - 1}, {r.left + 1, r.bottom - 1}});
  if (!(cell.sortable && cell.sorted && sortMarks_)) return;
  // The last cell's middle would lie thousands of pixels to the right, so its mark sits near its
  // left edge.
  int c = cell.lastCell ? r.left + 20 : r.left + (r.right - r.left) / 2;
  // Point down at (c, bottom - 3), base from c - 3 to c + 3 at top + 3.
  for (int row = 0; row <= 3; ++row) {
    int y = r.top + 3 + row;
    painter.fillRect(c - 3 + row, y, 7 - 2 * row, 1, kBarBlack);
  }
}

void ColumnBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBarLightGrey);
  for (const ColumnCell& cell : cells_) DrawCell(painter, cell);
  int w = width();
  int h = height();
  // The frame comes after the cells, as the last one runs past the strip's right end and would
  // cover it.
  BarLine(painter, kBarWhite, 0, 0, w - 1, 0);
  BarPolyline(painter, kBarBlack, {{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}});
}

void ColumnBar::mouseMoveEvent(QMouseEvent* event) {
  QPoint point = event->position().toPoint();
  // During a drag the pointer may leave the edge, so hovering is not looked at.
  if (dragged_ >= 0) {
    DragTo(cells_[size_t(dragged_)], point.x());
    return;
  }
  int onEdge = -1;
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i].OnEdge(point)) {
      onEdge = int(i);
      break;
    }
  }
  if (onEdge < 0 && hovered_ >= 0) {
    ForgetHovered();
  } else if (onEdge >= 0 && hovered_ < 0) {
    setCursor(Qt::SizeHorCursor);
    hovered_ = onEdge;
  }
}

void ColumnBar::leaveEvent(QEvent*) {
  if (dragged_ < 0) ForgetHovered();
}

void ColumnBar::ForgetHovered() {
  if (hovered_ < 0) return;
  unsetCursor();
  hovered_ = -1;
}

void ColumnBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // An edge goes before sorting, so grabbing it never changes the sort column.
  if (hovered_ >= 0) {
    dragged_ = hovered_;
    cells_[size_t(dragged_)].dragging = true;
    return;
  }
  if (!sortMarks_) return;
  QPoint point = event->position().toPoint();
  int hit = -1;
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i].sortable && cells_[i].Contains(point)) hit = int(i);
  }
  if (hit < 0) return;
  // Set before the command is posted, so that its handler can read the choice with LastSortIndex.
  lastSortIndex_ = hit;
  for (ColumnCell& cell : cells_) cell.sorted = false;
  cells_[size_t(hit)].sorted = true;
  update();
  if (sortCommand_) PostCommand(commandTarget_, *sortCommand_);
}

// Later columns move along and keep their widths. With minimumWidth 10, dragging the edge of
// 50..120 to x = 55 gives right = 60, and the cells after it move by -60.
void ColumnBar::DragTo(ColumnCell& cell, int x) {
  int right = std::max(x, cell.rect.left + minimumWidth_);
  int change = right - cell.rect.right;
  if (change == 0) return;
  cell.rect.right = right;
  for (ColumnCell& other : cells_) {
    if (other.column > cell.column) {
      other.rect.left += change;
      other.rect.right += change;
    }
  }
  // Repaints from the dragged cell rightwards; the extra row is the outline at rect.bottom.
  update(cell.rect.left, cell.rect.top, kLastCellWidth - cell.rect.left, cell.Height() + 1);
}

void ColumnBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || dragged_ < 0) return;
  cells_[size_t(dragged_)].dragging = false;
  dragged_ = -1;
  // Posted once per drag, after the edges are final, and also when the edge has not moved.
  // hovered_ stays set until the next move or leave.
  PostCommand(commandTarget_, resizeCommand_);
}

}  // namespace kavlor
