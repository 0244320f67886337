/*
 * Scrolls and paints the current view through a registered renderer, counting positions in units
 * rather than pixels. Each paint feeds the next: the renderer returns its row count, which becomes
 * the vertical range, and ApplyRange passes that to the scroll bar. The vertical position lives in
 * the scroll bar and the horizontal one in x_, because the horizontal bar is hidden.
 */
#include "shell/list_window.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace kavlor {

ListWindow::ListWindow(QWidget* parent) : QAbstractScrollArea(parent) {
  setWindowTitle(QStringLiteral("Main"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The position moves when the thumb is let go, not while it is dragged.
  verticalScrollBar()->setTracking(false);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  ApplyRange();
}

void ListWindow::SetRenderer(ViewKind view, Renderer renderer) {
  renderers_[view] = std::move(renderer);
  viewport()->update();
}

void ListWindow::SetView(ViewKind view) {
  view_ = view;
  viewport()->update();
}

void ListWindow::SetUpScroller(const QFont& font) {
  QFontMetrics metrics(font);
  QRect o = metrics.boundingRect(QLatin1Char('O'));
  // At least 1 each way, because PageUnits divides by both.
  units_ = QSize(std::max(1, metrics.horizontalAdvance(QLatin1Char('O'))),
                 std::max(1, std::max(metrics.height(), o.height())));
  range_ = QSize(150, rowCount_);
  ApplyRange();
}

QSize ListWindow::PageUnits() const {
  QSize client = viewport()->size();
  return {std::max(1, client.width() / units_.width()),
          std::max(1, client.height() / units_.height())};
}

void ListWindow::ApplyRange() {
  verticalScrollBar()->setRange(0, std::max(0, range_.height()));
  verticalScrollBar()->setPageStep(PageUnits().height());
  x_ = std::clamp(x_, 0, std::max(0, range_.width()));
}

void ListWindow::ScrollTo(int x, int y) {
  x_ = std::clamp(x, 0, std::max(0, range_.width()));
  verticalScrollBar()->setValue(std::clamp(y, 0, std::max(0, range_.height())));
  viewport()->update();
}

void ListWindow::ScrollBy(int dx, int dy) {
  ScrollTo(x_ + dx, Position().y() + dy);
}

void ListWindow::paintEvent(QPaintEvent*) {
  // A renderer may read from the phone and show the busy window, whose
  // repaint can lead back here.
  if (painting_) return;
  auto renderer = renderers_.find(view_);
  if (renderer == renderers_.end()) return;
  painting_ = true;
  QPainter painter(viewport());
  // Units times position gives pixels: with 8 by 8 units, x_ 5 and position 3 move the drawing 40
  // pixels left and 24 up.
  painter.translate(-x_ * units_.width(), -Position().y() * units_.height());
  rowCount_ = renderer->second(painter);
  // Positions start at 0, so 20 rows give the range 0 to 19; no rows give 0, not -1.
  range_.setHeight(std::max(0, rowCount_ - 1));
  painting_ = false;
  ApplyRange();
  emit ViewPainted(view_);
}

void ListWindow::mousePressEvent(QMouseEvent* event) {
  if (clickFilter_ && clickFilter_()) return;
  QAbstractScrollArea::mousePressEvent(event);
}

void ListWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The page step depends on the viewport's height.
  ApplyRange();
}

}  // namespace kavlor
