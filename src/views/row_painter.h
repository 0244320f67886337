#pragma once
// Draws the rows of a view: the row numbers, pictures and texts in the six
// columns with their colours and clipping, the highlight of the selected
// row, wrapped lines and the separator lines. The list window draws the
// visible rows with it; a printed page would draw its own range.
#include <QColor>
#include <QPainter>

#include "desk/view_rows.h"

namespace kavlor {

struct Settings;

class RowPainter {
 public:
  // `scale` multiplies the column edges (1 on screen).
  RowPainter(QPainter& painter, const Settings& settings, int lineHeight, int scale = 1);

  // Row `top` is its document y; the selected row is highlighted.
  void DrawRow(const ViewRow& row, int top, bool selected);
  void DrawWrapped(const ViewRow& row, int top);
  // Separator k (from 1) runs through the middle of row k.
  void DrawSeparator(int k);

 private:
  void Text(int x, int top, const QString& text);
  void ClipColumn(int column, int top);

  QPainter& painter_;
  const Settings& settings_;
  int lineHeight_;
  int ascent_;
  int edges_[7];  // edges_[k] is column k's left edge, k = 1..6
  QColor background_;
};

}  // namespace kavlor
