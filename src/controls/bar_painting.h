#pragma once
// Drawing with the bars' integer geometry: a line leaves out its end point
// and a rectangle's outline covers left..right-1, top..bottom-1, so that the
// coordinates the bars compute are the pixels that change.
#include <QColor>
#include <QPainter>

class QWidget;

namespace kavlor {

inline const QColor kBarWhite{255, 255, 255};
inline const QColor kBarBlack{0, 0, 0};
inline const QColor kBarDarkGrey{128, 128, 128};
inline const QColor kBarLightGrey{192, 192, 192};

// Horizontal and vertical lines only.
void BarLine(QPainter& painter, const QColor& colour, int x1, int y1, int x2, int y2);
// A polyline through the points, each segment without its end point.
void BarPolyline(QPainter& painter, const QColor& colour, std::initializer_list<QPoint> points);
// Outline in `pen`, inside filled with `fill`.
void BarRectangle(QPainter& painter, const QColor& pen, const QColor& fill, int left, int top,
                  int right, int bottom);

}  // namespace kavlor

namespace kavlor {

// A rectangle as the bars keep it: right and bottom are the first pixels
// outside it.
struct BarRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const BarRect&) const = default;
};

}  // namespace kavlor

namespace kavlor {

// The layout pass of a bar along the top: it takes the remaining
// rectangle's left, top and right at its own height (moving and repainting
// when `apply` is set and that changes its place), and the rectangle's top
// moves below it.
void TakeTopStrip(QWidget& bar, BarRect& remaining, bool apply);

}  // namespace kavlor
