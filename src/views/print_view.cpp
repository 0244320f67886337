#include "views/print_view.h"

#include <QFontInfo>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "views/row_painter.h"

namespace kavlor {

PageLayout LayOutPages(int rowCount, int pageHeight, int lineHeight) {
  PageLayout layout;
  layout.LinesPerPage = std::max(1, pageHeight / std::max(1, lineHeight));
  layout.PageCount = std::max(1, (rowCount - 1) / layout.LinesPerPage + 1);
  return layout;
}

int PrintViewRows(QPrinter& printer, const std::vector<ViewRow>& rows, const Settings& settings,
                  const ScreenLook& look) {
  printer.setDocName(QStringLiteral("KavlorDesk"));
  // From the resolutions, not the page widths: a screen of more dots per
  // inch prints at the same physical size as any other.
  const double scale = printer.resolution() / std::max(1.0, look.Dpi);
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const int lineHeight = std::max(1, look.LineHeight);
  const PageLayout layout = LayOutPages(static_cast<int>(rows.size()),
                                        static_cast<int>(page.height() / scale), lineHeight);
  int from = 1;
  int to = layout.PageCount;
  if (printer.fromPage() > 0) from = std::max(1, printer.fromPage());
  if (printer.toPage() > 0) to = std::min(to, printer.toPage());
  if (from > to) return 0;
  QPainter painter;
  if (!painter.begin(&printer)) return 0;
  // The screen font at its screen pixel size: the painter's scale makes it
  // the printed size, so the rows keep their screen proportions.
  QFont font = look.Font;
  font.setPixelSize(std::max(1, QFontInfo(look.Font).pixelSize()));
  painter.setFont(font);
  painter.setBackground(Qt::white);
  int printed = 0;
  for (int p = from; p <= to; ++p) {
    if (printed > 0) printer.newPage();
    const int first = (p - 1) * layout.LinesPerPage;
    const int last = std::min(static_cast<int>(rows.size()), first + layout.LinesPerPage);
    painter.save();
    painter.scale(scale, scale);
    painter.translate(0, -first * lineHeight);
    RowPainter rowPainter(painter, settings, lineHeight);
    for (int k = first + 1; k <= last; ++k) rowPainter.DrawSeparator(k);
    for (int r = first; r < last; ++r) {
      const ViewRow& row = rows[static_cast<size_t>(r)];
      // A printed page shows no selection.
      if (row.Kind == RowKind::Item) rowPainter.DrawRow(row, r * lineHeight, false);
      if (row.Kind == RowKind::Wrapped) rowPainter.DrawWrapped(row, r * lineHeight);
    }
    painter.restore();
    ++printed;
  }
  painter.end();
  return printed;
}

}  // namespace kavlor
