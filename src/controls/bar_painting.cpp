/*
 * Paints lines and frames as filled rectangles of whole pixels, so that no pen width or join
 * affects which pixels change, and places a bar at the top of the remaining space.
 */
#include "controls/bar_painting.h"

#include <QWidget>
#include <algorithm>

namespace kavlor {

void BarLine(QPainter& painter, const QColor& colour, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return;
  if (y1 == y2) {
    // Without the end point: one pixel short towards x2.
    int last = x2 > x1 ? x2 - 1 : x2 + 1;
    // From x1 = 10 to x2 = 5 last is 6, and the five pixels 6 to 10 are filled.
    painter.fillRect(std::min(x1, last), y1, std::abs(last - x1) + 1, 1, colour);
  } else if (x1 == x2) {
    int last = y2 > y1 ? y2 - 1 : y2 + 1;
    painter.fillRect(x1, std::min(y1, last), 1, std::abs(last - y1) + 1, colour);
  }
}

void BarPolyline(QPainter& painter, const QColor& colour, std::initializer_list<QPoint> points) {
  const QPoint* previous = nullptr;
  // The analyzer loses an initializer_list's bounds and reports a null element.
  // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
  for (const QPoint& point : points) {
    if (previous) BarLine(painter, colour, previous->x(), previous->y(), point.x(), point.y());
    previous = &point;
  }
}

void BarRectangle(QPainter& painter, const QColor& pen, const QColor& fill, int left, int top,
                  int right, int bottom) {
  if (right - left < 1 || bottom - top < 1) return;
  painter.fillRect(left, top, right - left, bottom - top, pen);
  // At a width or height of 2 the outline leaves no inside, so the pen colour covers it all.
  if (right - left > 2 && bottom - top > 2) {
    painter.fillRect(left + 1, top + 1, right - left - 2, bottom - top - 2, fill);
  }
}

void TakeTopStrip(QWidget& bar, BarRect& remaining, bool apply) {
  QRect wanted(remaining.left, remaining.top, remaining.right - remaining.left, bar.height());
  if (apply && bar.geometry() != wanted) {
    bar.setGeometry(wanted);
    bar.update();
  }
  // Uses the bar's actual place, also when it was not moved; the top edge only ever moves down.
  int bottom = bar.y() + bar.height();
  if (remaining.top < bottom) remaining.top = bottom;
}

}  // namespace kavlor
