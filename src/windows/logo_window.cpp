/*
 * Draws a panel of pictures over a grid of files and moves logos or melodies between the phone's
 * slots and a folder. The pictures are not widgets: the window paints them, tests the mouse
 * against them and runs a button's command through commands_, which the melody window extends. A
 * click on a grid cell just notes its number; the next paint makes that file current_ and then
 * calls CurrentChanged. The transfers need a connected link, show the busy state around the
 * exchange and work on the slot chosen in the list.
 */
#include "windows/logo_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "controls/pictures.h"
#include "controls/qt_text.h"
#include "link/phone_link.h"
#include "media/dib_picture.h"
#include "services/media_transfer.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/settings.h"
#include "texts/message_texts.h"
#include "windows/melody_window.h"

namespace kavlor {

namespace {

// While the window is open the command does nothing. WA_DeleteOnClose destroys it at closing,
// which turns the QPointer null, so the next command opens a new one.
template <typename Window>
void RegisterSingle(MainWindow& window, Command command) {
  // Shared, so that copies of the handler look at the same window pointer.
  auto open = std::make_shared<QPointer<Window>>();
  window.Commands().Register(command, [&window, open] {
    if (*open) return;
    *open = new Window(window);
    (*open)->setAttribute(Qt::WA_DeleteOnClose);
    (*open)->show();
  });
}

}  // namespace

void RegisterMediaCommands(MainWindow& window) {
  RegisterSingle<LogoWindow>(window, Command::Logos);
  RegisterSingle<MelodyWindow>(window, Command::Melodies);
}

// --- pictures ---

QPixmap PictureItem::Load(const std::string& name) {
  // Drawing refreshes the size that Rect, HitTest and the update areas rely on.
  QPixmap pixmap = Picture(name);
  width_ = pixmap.width();
  height_ = pixmap.height();
  return pixmap;
}

void PictureItem::Draw(QPainter& painter) {
  painter.drawPixmap(x_, y_, Load(name_));
}

void PictureItem::Press(QWidget& owner) {
  pressed_ = true;
  // The 4 extra pixels take in a button's outline and bevel, which reach past the face; without
  // them an edge would stay in its old state.
  owner.update(x_, y_, width_ + 4, height_ + 4);
}

void PictureItem::Release(QWidget& owner) {
  pressed_ = false;
  owner.update(x_, y_, width_ + 4, height_ + 4);
}

// The far edges are excluded: a picture 24 wide at x 100 is hit from 100 to 123.
bool PictureItem::HitTest(QPoint point) const {
  return point.x() >= x_ && point.x() < x_ + width_ && point.y() >= y_ && point.y() < y_ + height_;
}

void PictureButton::Draw(QPainter& painter) {
  const QPixmap face = Load(pressed_ ? down_ : name_);
  // Read after Load, which has just set them from the face in use.
  const int w = width_, h = height_;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen makes this w + 4 pixels wide. For x 100 and w 24 the outline runs from 100 to
  // 127, the bevel lies on 101 and 126 and the face fills 102 to 125.
  painter.drawRect(x_, y_, w + 3, h + 3);
  painter.drawPixmap(x_ + 2, y_ + 2, face);
  const QColor dark(128, 128, 128);
  // Light falls from the top left on a raised button; pressing swaps bright and dark edges so that
  // it looks sunken.
  const QColor topLeft = pressed_ ? dark : QColor(Qt::white);
  const QColor bottomRight = pressed_ ? QColor(192, 192, 192) : dark;
  const int left = x_ + 1, top = y_ + 1, right = x_ + w + 2, bottom = y_ + h + 2;
  painter.setPen(topLeft);
  painter.drawLine(left, bottom, left, top);
  painter.drawLine(left, top, right, top);
  painter.setPen(bottomRight);
  painter.drawLine(right, top, right, bottom);
  painter.drawLine(right, bottom, left, bottom);
  painter.restore();
}

// --- the window ---

LogoWindow::LogoWindow(MainWindow& window, MediaKind kind)
    : QWidget(&window, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      window_(window),
      objects_(window.Parts().link),
      kind_(kind) {
  const bool logo = kind == MediaKind::Logo;
  setWindowTitle(ToQString(MessageText(logo ? 201 : 202)));
  setObjectName(logo ? QStringLiteral("logoWindow") : QStringLiteral("melodyWindow"));
  // The returned pointer stays good while items_ grows, since the vector moves the owning pointers
  // and not the items.
  auto add = [this](std::unique_ptr<PictureItem> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
  };
  // A button's faces are its picture's name with "Up" and "Dn".
  auto button = [&add](const std::string& face, int x, int y, Command command) {
    add(std::make_unique<PictureButton>(face + "Up", face + "Dn", x, y, command));
  };
  // The order of adding counts: earlier items are painted first, and the first one hit takes the
  // click where two overlap.
  add(std::make_unique<PictureItem>("tbPhone", 25, 20));
  display_ = add(std::make_unique<PictureItem>("tbDisplay", 185, 5));
  button("dlLogoPhToMem", 100, 35, Command::MediaToComputer);
  button("dlLogoMemToPh", 100, 60, Command::MediaToPhone);
  button("dlLogoPhToBin", 100, 120, Command::MediaDeleteInPhone);
  add(std::make_unique<PictureItem>("dlLogoBin", 140, 115));
  add(std::make_unique<PictureItem>(logo ? "dlLogo" : "dlMusicLogo", 380, 25));
  slotList_ = new QComboBox(this);
  slotList_->setObjectName(QStringLiteral("slotList"));
  slotList_->setEditable(true);
  slotList_->lineEdit()->setMaxLength(3);
  slotList_->setGeometry(100, 85, 40, 24);
  button("dlLogoOpenFolder", 360, 80, Command::MediaChooseFolder);
  button("dlLogoLeft", 360, 130, Command::MediaPreviousPage);
  button("dlLogoRight", 405, 130, Command::MediaNextPage);
  if (!logo) {
    button("dlMusicPhoneTest", 100, 5, Command::RingTest);
    button("dlMusicPlay", 310, 5, Command::PlayMelody);
    button("dlMusicStop", 310, 35, Command::StopMelody);
  }
  commands_ = {
      {Command::MediaToComputer, [this] { ToComputer(); }},
      {Command::MediaToPhone, [this] { ToPhone(); }},
      {Command::MediaDeleteInPhone, [this] { DeleteInPhone(); }},
      {Command::MediaChooseFolder, [this] { ChooseFolder(); }},
      {Command::MediaPreviousPage,
       [this] {
         // Pages move by 16 cells and stop at the first file.
         if (first_ > 0) first_ = std::max(0, first_ - kMediaCells);
         update();
       }},
      {Command::MediaNextPage,
       [this] {
         // With 20 files the first step goes to 16; another is refused because 32 is not below 20.
         if (first_ + kMediaCells < files_.Count()) first_ += kMediaCells;
         update();
       }},
  };
  // Sizes are known before the first paint, so that a click hits at once.
  for (auto& item : items_) {
    QPixmap ignored(1, 1);
    QPainter painter(&ignored);
    item->Draw(painter);
  }
  connect(slotList_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    bool ok = false;
    // Entries are padded with a space, so " 5" is trimmed to 5. Text that is no number, as while
    // typing, leaves the last good slot in force.
    const int number = text.left(12).trimmed().toInt(&ok);
    if (ok && number != slot_) slot_ = number;
  });
  // The melody window makes both calls itself once its controls exist. Calling Open here too would
  // add the slot numbers twice.
  if (logo) {
    FillList();
    Open();
  }
}

LogoWindow::~LogoWindow() = default;

void LogoWindow::Open() {
  setFixedSize(kMediaClientSize);
  const Settings& settings = window_.Parts().settings;
  const bool logo = kind_ == MediaKind::Logo;
  move(logo ? settings.LogoOrgX : settings.MusicOrgX,
       logo ? settings.LogoOrgY : settings.MusicOrgY);
  // The query goes before Range is read, so that a connected phone's answer can count; without a
  // connection the range comes from what the catalogue already holds.
  if (window_.Parts().link.EnsureConnected()) objects_.QueryObjectTypes();
  const SlotRange range = objects_.Catalogue.Range(ObjectType());
  // Melodies are numbered one higher than in the catalogue: a range of 0 to 4 is listed as 1 to 5,
  // for logos as 0 to 4. slot_ holds the listed number.
  const int offset = logo ? 0 : 1;
  slot_ = range.Low + offset;
  // slot_ is already set, so filling the list need not reach the handler of its text.
  const QSignalBlocker quiet(slotList_);
  for (int number = range.Low; number <= range.High; ++number) {
    slotList_->addItem(QStringLiteral("%1").arg(number + offset, 2));
  }
  if (slotList_->count() > 0) slotList_->setCurrentIndex(0);
}

// Returns the setting itself, so ChooseFolder can assign through it. An empty folder is replaced
// by the program's, and that value stays in the settings.
std::string& LogoWindow::Folder() {
  Settings& settings = window_.Parts().settings;
  std::string& folder = kind_ == MediaKind::Logo ? settings.BmpDir : settings.MidiDir;
  if (folder.empty()) folder = settings.ProgramDir;
  return folder;
}

void LogoWindow::FillList() {
  files_.Clear();
  if (kind_ == MediaKind::Logo) {
    FillLogoList(files_, Folder());
  } else {
    FillMelodyList(files_, Folder());
  }
}

// Cells run row by row, four in each: cell 6 is column 2 of row 1, at 3 + 224 = 227 and 154 + 76 =
// 230.
QPoint LogoWindow::CellCorner(int cell) {
  return {kFirstCell.x() + kCellSize.width() * (cell % 4),
          kFirstCell.y() + kCellSize.height() * (cell / 4)};
}

PictureItem* LogoWindow::ItemOf(Command command) const {
  for (const auto& item : items_) {
    // A plain picture has an empty command, which equals no command value, so it is never
    // returned.
    if (item->Command() == command) return item.get();
  }
  return nullptr;
}

void LogoWindow::Say(const QString& text) {
  window_.Parts().dialogs.MessageBox(this, BoxIcon::Stop, BoxButtons::Ok, windowTitle(), text);
}

// --- painting ---

void LogoWindow::paintEvent(QPaintEvent*) {
  // A paint that arrives during another is dropped, since a widget takes one active painter at a
  // time.
  if (painting_) return;
  painting_ = true;
  QPainter painter(this);
  for (auto& item : items_) item->Draw(painter);
  PaintDecorations(painter);
  painter.setPen(Qt::black);
  painter.drawLine(0, 150, 2000, 150);
  bool becameCurrent = false;
  for (int cell = 0; cell < kMediaCells && first_ + cell < files_.Count(); ++cell) {
    const QPoint corner = CellCorner(cell);
    // One display picture serves as the frame of each filled cell: it is moved and drawn again. It
    // must go back to 185, 5 after the loop, where the current file is shown and where mouse hits
    // expect it.
    display_->MoveTo(corner.x(), corner.y());
    display_->Draw(painter);
    const MediaFile& entry = files_[first_ + cell];
    // clicked_ counts from the top of the page, so the file is first_ + cell. current_ takes a
    // copy and does not depend on the list afterwards.
    if (cell == clicked_) {
      current_ = entry;
      clicked_ = -1;
      becameCurrent = true;
    }
    DrawEntry(painter, entry, corner);
  }
  display_->MoveTo(185, 5);
  if (current_) {
    DrawEntry(painter, *current_, display_->Position());
  } else {
    DrawEmptyDisplay(painter, display_->Position());
  }
  painting_ = false;
  // Held back until the cells and the display are drawn and painting_ is clear, because an
  // override may do more work, such as reading the file.
  if (becameCurrent) CurrentChanged();
}

void LogoWindow::DrawLabel(QPainter& painter, const QString& label, QPoint corner) {
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font());
  // Centred on the display: a label 60 wide on a display 110 wide starts 25 pixels in. A label
  // wider than the display gives a negative offset and sticks out on both sides.
  const int left = corner.x() + (display_->Rect().width() - metrics.horizontalAdvance(label)) / 2;
  painter.drawText(left, corner.y() + 4 + metrics.ascent(), label);
}

void LogoWindow::DrawEntry(QPainter& painter, const MediaFile& entry, QPoint corner) {
  DrawLabel(painter, ToQString(EntryLabel(entry.Path)), corner);
  const DibPicture picture = ReadDibPicture(entry.Path, false);
  std::vector<uint8_t> rgba = DibToRgba(picture);
  // A file that yields no pixels keeps its label and an empty display.
  if (rgba.empty()) return;
  // QImage uses the buffer without copying it, so rgba must live until the image is drawn. A row
  // is four bytes per pixel.
  const QImage image(rgba.data(), picture.Width(), static_cast<int>(picture.Height()),
                     picture.Width() * 4, QImage::Format_RGBA8888);
  painter.save();
  // The picture is not scaled: what exceeds 100 × 43 is cut off, and the clip ends with restore.
  painter.setClipRect(corner.x() + 4, corner.y() + 26, 100, 43);
  painter.drawImage(corner.x() + 4, corner.y() + 26, image);
  painter.restore();
}

void LogoWindow::DrawEmptyDisplay(QPainter& painter, QPoint corner) {
  DrawLabel(painter, ToQString(MessageText(201)), corner);
}

// --- mouse ---

void LogoWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  for (auto& item : items_) {
    if (item->HitTest(at)) {
      pressedItem_ = item.get();
      pressedItem_->Press(*this);
      // Brings the release here even when the pointer has left the window; mouseReleaseEvent must
      // give the mouse back.
      grabMouse();
      return;
    }
  }
  if (at.x() >= kFirstCell.x() && at.y() >= kFirstCell.y()) {
    // The reverse of CellCorner: a click at 230, 240 gives 86 / 76 = 1 row and 227 / 112 = 2
    // columns, thus cell 1 * 4 + 2 = 6.
    clicked_ = (at.y() - kFirstCell.y()) / kCellSize.height() * 4 +
               (at.x() - kFirstCell.x()) / kCellSize.width();
    update();
  }
}

void LogoWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressedItem_) return;
  PictureItem* item = pressedItem_;
  // The press is forgotten and the mouse freed before the command runs, as it may open a dialog or
  // take long.
  pressedItem_ = nullptr;
  item->Release(*this);
  releaseMouse();
  if (item->Command()) RunCommand(*item->Command());
}

void LogoWindow::closeEvent(QCloseEvent* event) {
  StorePosition();
  event->accept();
}

void LogoWindow::StorePosition() {
  Settings& settings = window_.Parts().settings;
  const QRect placed = frameGeometry();
  // Open reads back just the position; the window's size is fixed.
  const bool logo = kind_ == MediaKind::Logo;
  (logo ? settings.LogoOrgX : settings.MusicOrgX) = placed.x();
  (logo ? settings.LogoOrgY : settings.MusicOrgY) = placed.y();
  (logo ? settings.LogoOrgWidth : settings.MusicOrgWidth) = placed.width();
  (logo ? settings.LogoOrgHeight : settings.MusicOrgHeight) = placed.height();
}

// --- commands ---

bool LogoWindow::RunCommand(Command command) {
  // A logo window, for instance, answers false to PlayMelody, which the melody window alone puts
  // into the table.
  auto found = commands_.find(command);
  if (found == commands_.end()) return false;
  // A copy: the command may close the window.
  std::function<void()> run = found->second;
  run();
  return true;
}

void LogoWindow::ToComputer() {
  PhoneLink& link = window_.Parts().link;
  if (!link.EnsureConnected()) return;
  std::string object;
  window_.ShowBusy();
  const ReadOutcome read = objects_.ReadObject(ObjectType(), PhoneSlot(), object, kObjectCapacity);
  window_.HideBusy();
  // A failed read and an empty slot end alike: no file is written and the current one stays.
  if (read != ReadOutcome::Done || object.empty()) {
    update();
    return;
  }
  const MediaDownload saved = PrepareDownload(ObjectType(), object);
  // A note does not stop the download; saving follows once the box is closed.
  if (!saved.Note.empty()) Say(Utf8ToQString(saved.Note));
  const Settings& settings = window_.Parts().settings;
  // The file is saved under the listed number slot_, while the phone was asked for PhoneSlot(),
  // which a derived window may number differently.
  const SavedDownload download =
      SaveDownload(Folder(), settings.ProgramDir, settings.ProfileFileBase, slot_,
                   kind_ == MediaKind::Logo ? ".BMP" : ".MID",
                   {reinterpret_cast<const uint8_t*>(saved.Bytes.data()), saved.Bytes.size()});
  if (!download.Written) {
    Say(ToQString(MessageText(33)) + QStringLiteral("\n") + QString::fromStdString(download.Path));
  }
  MediaFile file{download.Path, saved.Playable};
  files_.Replace(file);
  // No grid click is involved, so current_ is set and CurrentChanged called by hand.
  current_ = file;
  CurrentChanged();
  update();
}

void LogoWindow::ToPhone() {
  if (!current_) return;
  if (!window_.Parts().link.EnsureConnected()) return;
  // The file is prepared before the busy state, so a fault can be told without any exchange with
  // the phone.
  const MediaUpload upload = PrepareUpload(ObjectType(), current_->Path);
  if (!upload.Fault.empty()) {
    Say(Utf8ToQString(upload.Fault));
    return;
  }
  window_.ShowBusy();
  const SendResult sent = SendObject(objects_, ObjectType(), PhoneSlot(), upload.Bytes);
  window_.HideBusy();
  if (sent != SendResult::Sent) Say(Utf8ToQString(SendFault(sent, slot_)));
}

void LogoWindow::DeleteInPhone() {
  if (!window_.Parts().link.EnsureConnected()) return;
  // Asked once the link is up, so nobody confirms a deletion that cannot be tried.
  const QString question = QStringLiteral("Smazat v telefonu pozici %1?").arg(slot_);
  if (window_.Parts().dialogs.MessageBox(this, BoxIcon::Question, BoxButtons::OkCancel,
                                         windowTitle(), question) != kButtonOk) {
    return;
  }
  window_.ShowBusy();
  // Deleting is done by writing an empty object to the slot.
  objects_.WriteObject(ObjectType(), PhoneSlot(), {});
  window_.HideBusy();
}

void LogoWindow::ChooseFolder() {
  const bool logo = kind_ == MediaKind::Logo;
  const QString filter =
      logo ? QStringLiteral("Logo (*.BMP *.bmp)") : QStringLiteral("Melodie (*.MID *.mid)");
  const std::optional<QString> chosen = window_.Parts().dialogs.OpenFile(
      this, ToQString(MessageText(logo ? 62 : 64)), QString::fromStdString(Folder()), filter);
  if (!chosen) return;
  const std::string path = chosen->toStdString();
  // Keeps the closing slash: "/logos/a.bmp" becomes "/logos/". A path without a slash gives an
  // empty string, which Folder() replaces with the program's folder at its next call.
  Folder() = path.substr(0, path.find_last_of('/') + 1);
  FillList();
  // Selection, pending click and page belonged to the old list; a kept first_ could lie past the
  // end of a shorter one.
  current_.reset();
  clicked_ = -1;
  first_ = 0;
  CurrentChanged();
  update();
}

}  // namespace kavlor
