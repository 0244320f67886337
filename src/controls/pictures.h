#pragma once
// The program's bitmaps, icons and cursor: SVG files of resources/pictures,
// rendered at the pixel size each one is drawn at.
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <string_view>
#include <vector>

namespace kavlor {

// The list views' row pictures (memories, messages, calendar, networks,
// device information) are drawn in a row one text line high and start 3
// pixels below its top: 16 × 12 fits the rows of the usual 15..17-pixel
// screen fonts.
inline constexpr QSize kListPictureSize{16, 12};

struct PictureInfo {
  std::string_view name;  // the resource name, also the file name
  int number;             // the numbered bitmap resource, 0 when named only
  QSize size;
};

const std::vector<PictureInfo>& AllPictures();
// A bitmap by resource name or number; a null pixmap when there is none.
QPixmap Picture(std::string_view name);
QPixmap Picture(int number);
QSize PictureSize(std::string_view name);

// The window icons "KavlorDesk" and "ICON_KALENDAR".
QIcon ProgramIcon(std::string_view name);
// Cursor resource 1: the pointer of the context help mode.
QCursor HelpCursor();

}  // namespace kavlor
