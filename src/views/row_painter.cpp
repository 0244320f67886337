/*
 * Draws single rows and separator lines with a painter that the caller has already moved to
 * document coordinates. The constructor takes the font's ascent and the background colour from the
 * painter, so both must be set before a RowPainter is made. DrawRow() clips columns 1 to 5 one
 * after the other and leaves column 6 free to run on. Separators belong first: text is opaque and
 * covers the line behind it.
 */
#include "views/row_painter.h"

#include <QPen>

#include "controls/pictures.h"
#include "controls/qt_text.h"
#include "storage/settings.h"
#include "views/view_font.h"

namespace kavlor {
namespace {

constexpr int kPictureDrop = 3;
constexpr int kPictureGap = 4;
constexpr int kHighlightRight = 1000;
constexpr int kSeparatorRight = 2000;
const QColor kSeparatorColour(230, 230, 230);

}  // namespace

// edges_[0] is a filler that lets the index equal the column number. `scale` stretches the column
// edges alone, not the line height or the font.
RowPainter::RowPainter(QPainter& painter, const Settings& settings, int lineHeight, int scale)
    : painter_(painter),
      settings_(settings),
      lineHeight_(lineHeight),
      ascent_(painter.fontMetrics().ascent()),
      edges_{0,
             settings.PosCol1 * scale,
             settings.PosCol2 * scale,
             settings.PosCol3 * scale,
             settings.PosCol4 * scale,
             settings.PosCol5 * scale,
             settings.PosCol6 * scale},
      background_(painter.background().color()) {
  // Text is drawn on its own background, as the separator lines show.
  painter_.setBackgroundMode(Qt::OpaqueMode);
}

// drawText() takes the baseline, so the ascent is added to the row's top.
void RowPainter::Text(int x, int top, const QString& text) {
  if (!text.isEmpty()) painter_.drawText(x, top + ascent_, text);
}

// Valid for columns 1 to 5 only, as the width needs the edge of the following column.
void RowPainter::ClipColumn(int column, int top) {
  // Column k ends one pixel before the next column's edge.
  painter_.setClipRect(edges_[column], top, edges_[column + 1] - edges_[column], lineHeight_);
}

void RowPainter::DrawRow(const ViewRow& row, int top, bool selected) {
  QColor back = background_;
  // In a selected row one colour replaces the separate colours of the columns.
  auto colour = [&](int32_t setting) {
    return selected ? SettingColour(settings_.KEY_ColorSel) : SettingColour(setting);
  };
  if (selected) {
    back = SettingColour(settings_.KEY_ColorBK);
    // A QRect made from two points includes both, hence the - 1. The fill starts at column 3,
    // leaving the number and picture columns unfilled.
    painter_.fillRect(QRect(QPoint(edges_[3], top), QPoint(kHighlightRight, top + lineHeight_ - 1)),
                      back);
  }
  painter_.setBackground(back);
  if (row.Number != -1) {
    ClipColumn(1, top);
    painter_.setPen(colour(settings_.KEY_Color1));
    Text(edges_[1], top, QStringLiteral("%1").arg(row.Number, 4));
  }
  if (!row.Picture.empty()) {
    ClipColumn(2, top);
    painter_.drawPixmap(edges_[2], top + kPictureDrop, Picture(row.Picture));
  }
  ClipColumn(3, top);
  painter_.setPen(colour(settings_.KEY_Color3));
  Text(edges_[3], top,
       row.Phone3.empty() ? ToQString(row.Text3) : QString::fromStdU16String(row.Phone3));
  ClipColumn(4, top);
  painter_.setPen(colour(settings_.KEY_Color4));
  Text(edges_[4], top, ToQString(row.Text4));
  ClipColumn(5, top);
  // A picture pushes the text to the right: one 16 pixels wide moves it by 16 + 4 = 20.
  int x = edges_[5];
  if (!row.Picture5.empty()) {
    QPixmap picture = Picture(row.Picture5);
    painter_.drawPixmap(x, top + kPictureDrop, picture);
    x += picture.width() + kPictureGap;
  }
  painter_.setPen(colour(settings_.KEY_Color5));
  Text(x, top, ToQString(row.Text5));
  // Besides freeing column 6, this keeps the clip of column 5 from cutting off whatever is drawn
  // next.
  painter_.setClipping(false);
  if (row.Number6 != -1 || !row.Text6.empty()) {
    QString text = row.Number6 != -1 ? QStringLiteral("(%1)").arg(row.Number6) : QString();
    painter_.setPen(colour(settings_.KEY_Color6));
    Text(edges_[6], top, text + ToQString(row.Text6));
  }
}

void RowPainter::DrawWrapped(const ViewRow& row, int top) {
  // The row drawn before may have been selected and have left its highlight as the background.
  painter_.setBackground(background_);
  painter_.setPen(SettingColour(settings_.KEY_Color7));
  Text(edges_[3], top, ToQString(row.Text3));
}

void RowPainter::DrawSeparator(int k) {
  painter_.setPen(QPen(kSeparatorColour, 2));
  // With lines of 16, separator 1 lies at y = 8 and separator 3 at 8 + 32 = 40.
  const int y = lineHeight_ / 2 + (k - 1) * lineHeight_;
  painter_.drawLine(0, y, kSeparatorRight, y);
}

}  // namespace kavlor
