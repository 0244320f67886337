/*
 * Looks pictures up in a fixed table by name or number and renders their SVG resource to a pixmap
 * of the listed size. Rendering goes through Render, which keeps its results in Qt's pixmap cache,
 * so repeated painting doesn't parse the SVG again while the entry lasts. Icons and the help
 * cursor skip the table and give their name and sizes directly. A name without a usable file ends
 * in a null pixmap, an empty icon or, for the cursor, Qt's own help shape.
 */
#include "controls/pictures.h"

#include <QPainter>
#include <QPixmapCache>
#include <QString>
#include <QSvgRenderer>

namespace kavlor {
namespace {

constexpr QSize kButton{20, 20};

// Each name must match its SVG file's base name, as FileOf builds the path from it. The names are
// views of string literals and so stay valid for the whole run.
std::vector<PictureInfo> MakeTable() {
  const QSize row = kListPictureSize;
  return {
      // Toolbar buttons, by number.
      {"barAbout", 501, kButton},
      {"barConnect", 524, kButton},
      {"barReload", 537, kButton},
      {"barDial", 545, kButton},
      {"barHangUp", 546, kButton},
      {"barNewItem", 540, kButton},
      {"barEditItem", 541, kButton},
      {"barDeleteItem", 542, kButton},
      {"barLocalList", 533, kButton},
      {"barPhoneList", 534, kButton},
      {"barCallLists", 535, kButton},
      {"barDeviceInfo", 519, kButton},
      {"barNetworks", 531, kButton},
      {"barMessages", 520, kButton},
      {"barAppointments", 547, kButton},
      {"barSendSms", 536, kButton},
      {"barLocks", 525, kButton},
      {"barForwarding", 521, kButton},
      {"barLogos", 516, kButton},
      {"barMelodies", 526, kButton},
      {"barSettings", 528, kButton},
      {"VEX", 0, {50, 36}},
      // List rows.
      {"tbDirFD", 0, row},
      {"tbDirSM", 0, row},
      {"tbDirME", 0, row},
      {"tbDirAD", 0, row},
      {"tbDirON", 0, row},
      {"tbDirDC", 0, row},
      {"tbDirLD", 0, row},
      {"tbDirMC", 0, row},
      {"tbDirRC", 0, row},
      {"tbVIP", 0, row},
      {"tbREC_UNREAD", 0, row},
      {"tbREC_READ", 0, row},
      {"tbSTO_UNSENT", 0, row},
      {"tbSTO_SENT", 0, row},
      {"tbCalAlarm", 0, row},
      {"tbCalDisAlarm", 0, row},
      {"tbCalCall", 0, row},
      {"tbCalMeeting", 0, row},
      {"tbCalRemainder", 0, row},
      {"tbCalMemo", 0, row},
      {"tbOPER_UNKNOWN", 0, row},
      {"tbOPER_USEFUL", 0, row},
      {"tbOPER_USED", 0, row},
      {"tbOPER_PROHIBITED", 0, row},
      {"tbOPER_HOME", 0, row},
      {"tbOPER_LIST", 0, row},
      {"tbInfoBaterie", 0, row},
      {"tbInfoSignal", 0, row},
      {"tbInfoMobil", 0, row},
      {"tbInfoSIM", 0, row},
      {"tbInfoCisla", 0, row},
      {"tbInfoSit", 0, row},
      // The logo window.
      {"tbPhone", 0, {45, 120}},
      {"tbDisplay", 0, {109, 73}},
      {"dlLogo", 0, {36, 27}},
      {"dlLogoBin", 0, {29, 32}},
      {"dlLogoPhToMemUp", 0, {50, 17}},
      {"dlLogoPhToMemDn", 0, {50, 17}},
      {"dlLogoMemToPhUp", 0, {50, 17}},
      {"dlLogoMemToPhDn", 0, {50, 17}},
      {"dlLogoPhToBinUp", 0, {26, 17}},
      {"dlLogoPhToBinDn", 0, {26, 17}},
      {"dlLogoOpenFolderUp", 0, {70, 36}},
      {"dlLogoOpenFolderDn", 0, {70, 36}},
      {"dlLogoLeftUp", 0, {26, 14}},
      {"dlLogoLeftDn", 0, {26, 14}},
      {"dlLogoRightUp", 0, {26, 14}},
      {"dlLogoRightDn", 0, {26, 14}},
      // The melody window.
      {"dlMusicLogo", 0, {34, 32}},
      {"dlMusicPhoneTestUp", 0, kButton},
      {"dlMusicPhoneTestDn", 0, kButton},
      {"dlMusicPlayUp", 0, kButton},
      {"dlMusicPlayDn", 0, kButton},
      {"dlMusicStopUp", 0, kButton},
      {"dlMusicStopDn", 0, kButton},
      {"dlButtWall", 0, {160, 60}},
      {"dlMusicMelodie", 0, {16, 14}},
      {"dlMusicVolume", 0, {11, 22}},
      {"dlMusicVibr", 0, {16, 20}},
      {"dlMusicMute", 0, {16, 17}},
      {"dlMusicSound", 0, {16, 16}},
      {"dlMusicNoSound", 0, {16, 16}},
      {"dlMusicPulse", 0, {16, 16}},
      {"dlMusicNoty", 0, {101, 43}},
      {"dlMusicNotyDis", 0, {101, 43}},
      // The month window.
      {"Clnd1", 0, {28, 24}},
      {"Clnd2", 0, {28, 24}},
      {"CPrev", 0, {25, 25}},
      {"CNext", 0, {25, 25}},
      {"CToday", 0, {25, 25}},
  };
}

QString FileOf(std::string_view name) {
  return QStringLiteral(":/pictures/") + QString::fromLatin1(name.data(), qsizetype(name.size())) +
         QStringLiteral(".svg");
}

QPixmap Render(std::string_view name, QSize size) {
  // The size is part of the key because ProgramIcon renders one name at five sizes; a day button's
  // key is "kavlor:Clnd1:28x24".
  QString key = QStringLiteral("kavlor:%1:%2x%3")
                    .arg(QString::fromLatin1(name.data(), qsizetype(name.size())))
                    .arg(size.width())
                    .arg(size.height());
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  QSvgRenderer renderer(FileOf(name));
  // A failed rendering isn't cached, so a later call tries the file again.
  if (!renderer.isValid()) return {};
  pixmap = QPixmap(size);
  // A new pixmap's content is undefined; without the fill, parts the SVG leaves open could show
  // garbage.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  // The painter has to let go of the pixmap before the cache copies it.
  painter.end();
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

}  // namespace

// Built on the first call and kept, so references to its entries stay valid.
const std::vector<PictureInfo>& AllPictures() {
  static const std::vector<PictureInfo> kTable = MakeTable();
  return kTable;
}

QSize PictureSize(std::string_view name) {
  for (const PictureInfo& info : AllPictures()) {
    if (info.name == name) return info.size;
  }
  // A default QSize is -1 × -1, which isEmpty() reports as empty, so Picture returns a null pixmap
  // without trying the cache or a file.
  return {};
}

QPixmap Picture(std::string_view name) {
  QSize size = PictureSize(name);
  return size.isEmpty() ? QPixmap() : Render(name, size);
}

QPixmap Picture(int number) {
  for (const PictureInfo& info : AllPictures()) {
    // Entries found by name only carry 0, so without the check Picture(0) would return the first
    // of them, VEX.
    if (number != 0 && info.number == number) return Render(info.name, info.size);
  }
  return {};
}

// Every side that renders is added, which lets Qt pick a fitting one for each place the icon is
// shown.
QIcon ProgramIcon(std::string_view name) {
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64}) {
    QPixmap pixmap = Render(name, QSize(side, side));
    if (!pixmap.isNull()) icon.addPixmap(pixmap);
  }
  return icon;
}

QCursor HelpCursor() {
  QPixmap pixmap = Render("HelpCursor", QSize(32, 32));
  if (pixmap.isNull()) return QCursor(Qt::WhatsThisCursor);
  // The arrow's tip is the hot spot.
  return QCursor(pixmap, 1, 1);
}

}  // namespace kavlor
