/*
 * Builds a row of panes from a layout resource, keeps their texts and paints them. The constructor
 * places the panes left to right and adds a filler; Layout later docks the bar at the bottom and
 * stretches that filler. Pane rectangles are in client coordinates, inside a one-pixel border, so
 * painting and updates shift them by kBorder. When the resource can't be read, the bar has no
 * panes and Created() stays false.
 */
#include "controls/status_bar.h"

#include <QPainter>

#include "controls/layout_table.h"
#include "controls/qt_text.h"

namespace kavlor {
namespace {

constexpr int kPaneTextLength = 60;
constexpr int kCharacterWidth = 8;
constexpr int kInnerHeight = 16;
// The bar's border around its client area.
constexpr int kBorder = 1;

StatusPane MakePane(int number, PaneAlignment alignment, int innerWidth, int x) {
  StatusPane pane;
  pane.alignment = alignment;
  pane.innerWidth = innerWidth;
  pane.number = number;
  // Right and bottom belong to the pane: 10 characters give an inner width of 84, right = x + 88
  // and a width of 89, so the next pane starts at x + 89.
  pane.rect = {x, 0, x + innerWidth + 4, kInnerHeight + 4};
  return pane;
}

}  // namespace

StatusBar::StatusBar(QWidget* parent, std::string_view resource) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(-1, -1, 5, 5);
  std::optional<std::vector<LayoutEntry>> table = ReadLayoutTable(resource);
  if (!table) return;
  created_ = true;
  int x = 0;
  int number = 0;
  for (const LayoutEntry& entry : *table) {
    ++number;
    // Values above 2 name no alignment and count as Left.
    auto alignment = static_cast<PaneAlignment>(entry.second <= 2 ? entry.second : 0);
    panes_.push_back(MakePane(number, alignment, kCharacterWidth * entry.first + 4, x));
    x += panes_.back().Width();
  }
  // The filler repeats the last pane's number; as searches stop at the first match, it never
  // receives that pane's text.
  panes_.push_back(MakePane(number, PaneAlignment::Left, 4, x));
  resize(x + 2 * kBorder, panes_.back().Height() + 2 * kBorder);
}

void StatusBar::SetPaneText(int number, const Text& text) {
  for (StatusPane& pane : panes_) {
    if (pane.number != number) continue;
    pane.text = text.substr(0, kPaneTextLength);
    const BarRect& r = pane.rect;
    update(r.left + kBorder, r.top + kBorder, r.right - r.left + 1, r.bottom - r.top + 1);
    return;
  }
}

Text StatusBar::PaneText(int number) const {
  for (const StatusPane& pane : panes_) {
    if (pane.number == number) return pane.text;
  }
  return {};
}

void StatusBar::Layout(BarRect& remaining, bool apply) {
  int h = height();
  // For a remaining area of 0, 0, 400, 300 and a height of 23 this is x -1, y 278, width 402.
  QRect wanted(remaining.left - 1, remaining.bottom + 1 - h, remaining.right - remaining.left + 2,
               h);
  if (apply && geometry() != wanted) {
    setGeometry(wanted);
    if (!panes_.empty()) {
      StatusPane& filler = panes_.back();
      // With a width of 402 the filler ends at 399, the last column inside the border. A bar too
      // narrow for that leaves the filler as it was.
      if (wanted.width() - 3 > filler.rect.left + 3) filler.rect.right = wanted.width() - 3;
    }
    update();
  }
  if (remaining.bottom > y()) remaining.bottom = y();
}

void StatusBar::DrawPane(QPainter& painter, const StatusPane& pane) const {
  const BarRect& r = pane.rect;
  BarRectangle(painter, kBarWhite, kBarLightGrey, r.left, r.top, r.right + 1, r.bottom + 1);
  BarRectangle(painter, kBarWhite, kBarLightGrey, r.left + 1, r.top + 1, r.right, r.bottom);
  BarPolyline(painter, kBarDarkGrey,
              {{r.left + 1, r.bottom - 2}, {r.left + 1, r.top + 1}, {r.right - 1, r.top + 1}});
  BarPolyline(painter, kBarDarkGrey,
              {{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top - 1}});
  // Checked after the frame, as an empty pane is still drawn sunken.
  if (pane.text.empty()) return;
  QString text = ToQString(pane.text);
  int textWidth = painter.fontMetrics().horizontalAdvance(text);
  int x = r.left + 2;
  if (pane.alignment == PaneAlignment::Right) x = r.right - textWidth - 2;
  if (pane.alignment == PaneAlignment::Centre) x = r.left + 1 + (r.right - r.left - textWidth) / 2;
  painter.setPen(kBarBlack);
  painter.drawText(x, r.top + 2 + painter.fontMetrics().ascent(), text);
}

void StatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBarLightGrey);
  // The border of a bordered child window.
  BarRectangle(painter, kBarBlack, kBarLightGrey, 0, 0, width(), height());
  painter.translate(kBorder, kBorder);
  // Given in the shifted coordinates, so it has to follow the translate; it keeps the panes off
  // the border.
  painter.setClipRect(0, 0, width() - 2 * kBorder, height() - 2 * kBorder);
  for (const StatusPane& pane : panes_) DrawPane(painter, pane);
}

}  // namespace kavlor
