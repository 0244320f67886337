#pragma once
// Printing the current view: the list window's rows, page by page, drawn by
// the same row painter as the screen at the printer's scale, behind Qt's
// print preview.
#include <QFont>
#include <vector>

#include "desk/view_rows.h"

class QPrinter;

namespace kavlor {

struct Settings;

struct PageLayout {
  int LinesPerPage = 1;
  int PageCount = 1;
};
// The pages of `rowCount` rows of `lineHeight` on a page `pageHeight` high
// (both in the same units); a page at least, and no empty last page.
PageLayout LayOutPages(int rowCount, int pageHeight, int lineHeight);

struct ScreenLook {
  QFont Font;          // the views' font
  int LineHeight = 1;  // the list window's row height, screen pixels
  double Dpi = 96;     // the screen's logical resolution
};

// Prints the rows as document "KavlorDesk", the printer's page range (all
// pages when it has none) at printer resolution / screen resolution; the
// number of pages printed, 0 when the printer could not be started.
int PrintViewRows(QPrinter& printer, const std::vector<ViewRow>& rows, const Settings& settings,
                  const ScreenLook& look);

}  // namespace kavlor
