#pragma once
// The strip of raised header cells above the list: it marks where the views
// draw their columns, lets the user drag a column's right edge and, where
// the view can be sorted, pick the sort column with a click.
#include <QWidget>
#include <optional>
#include <vector>

#include "controls/bar_painting.h"
#include "controls/command.h"

namespace kavlor {

struct ColumnCell {
  int column = 0;  // 1-based; count + 1 for the cell after the last column
  BarRect rect;
  bool lastCell = false;
  bool sortable = false;
  bool sorted = false;
  bool dragging = false;

  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
  bool OnEdge(QPoint point) const;
  bool Contains(QPoint point) const;
};

class ColumnBar final : public QWidget {
  Q_OBJECT
 public:
  // `edges` holds the right edge of each of `count` columns.
  ColumnBar(QWidget* parent, const std::vector<int>& edges, Command resizeCommand, int minimumWidth,
            QObject* commandTarget);

  void MarkSortable(int index);
  void SelectSorted(int index);
  void SetSortCommand(Command command) { sortCommand_ = command; }
  void ShowSortMarks(bool show);
  bool SortMarksShown() const { return sortMarks_; }
  // The right edge of that column; -1 when there is none.
  int ColumnEdge(int column) const;
  int LastSortIndex() const { return lastSortIndex_; }
  const std::vector<ColumnCell>& Cells() const { return cells_; }

  // The layout pass: the strip at the top of `remaining`.
  void Layout(BarRect& remaining, bool apply);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void DrawCell(QPainter& painter, const ColumnCell& cell) const;
  void DragTo(ColumnCell& cell, int x);
  void ForgetHovered();

  std::vector<ColumnCell> cells_;
  int count_;
  int minimumWidth_;
  Command resizeCommand_;
  std::optional<Command> sortCommand_;
  QObject* commandTarget_;
  bool sortMarks_ = false;
  int lastSortIndex_ = 0;
  int dragged_ = -1;
  int hovered_ = -1;
};

}  // namespace kavlor
