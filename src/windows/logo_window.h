#pragma once
// "Logo" (`Command::Logos`): operator logos between the phone's object slots and
// a folder of .BMP files, shown in a 4 × 4 grid of phone displays. The
// melody window is the same window with the melody kind and more controls.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/command.h"
#include "media/media_files.h"
#include "services/objects.h"

class QComboBox;
class QPainter;

namespace kavlor {

class MainWindow;
class MelodyWindow;

// `Command::Logos` and `Command::Melodies`: at most one window of each.
void RegisterMediaCommands(MainWindow& window);

// A bitmap drawn by the window at a fixed point, with no widget of its own.
class PictureItem {
 public:
  PictureItem(std::string name, int x, int y, std::optional<kavlor::Command> command = {})
      : name_(std::move(name)), x_(x), y_(y), command_(command) {}
  virtual ~PictureItem() = default;

  virtual void Draw(QPainter& painter);
  void Press(QWidget& owner);
  void Release(QWidget& owner);
  bool HitTest(QPoint point) const;

  bool Pressed() const { return pressed_; }
  std::optional<kavlor::Command> Command() const { return command_; }
  QRect Rect() const { return {x_, y_, width_, height_}; }
  void MoveTo(int x, int y) { x_ = x, y_ = y; }
  QPoint Position() const { return {x_, y_}; }

 protected:
  // The bitmap's size is taken each time it is drawn (0 until then).
  QPixmap Load(const std::string& name);
  std::string name_;
  bool pressed_ = false;
  int x_, y_;
  int width_ = 0, height_ = 0;
  std::optional<kavlor::Command> command_;
};

// A picture that runs its command when clicked: a face for up and one for
// down, in a black outline with a bevel.
class PictureButton final : public PictureItem {
 public:
  PictureButton(std::string up, std::string down, int x, int y, kavlor::Command command)
      : PictureItem(std::move(up), x, y, command), down_(std::move(down)) {}
  void Draw(QPainter& painter) override;

 private:
  std::string down_;
};

enum class MediaKind { Logo, Melody };

inline constexpr int kMediaCells = 16;
inline constexpr QPoint kFirstCell{3, 154};
inline constexpr QSize kCellSize{112, 76};
inline constexpr QSize kMediaClientSize{453, 457};

class LogoWindow : public QWidget {
  Q_OBJECT
 public:
  explicit LogoWindow(MainWindow& window) : LogoWindow(window, MediaKind::Logo) {}
  ~LogoWindow() override;

  // A button's command, through the window's own table; false when the
  // window has none of that name.
  bool RunCommand(Command command);
  // Folder of the kind's files (BmpDir or MidiDir) read again.
  void FillList();

  MediaKind Kind() const { return kind_; }
  const MediaFileList& Files() const { return files_; }
  int FirstIndex() const { return first_; }
  const std::optional<MediaFile>& Current() const { return current_; }
  int SelectedSlot() const { return slot_; }
  QComboBox* SlotList() const { return slotList_; }
  const std::vector<std::unique_ptr<PictureItem>>& Items() const { return items_; }
  // The item that runs `command`; nullptr when none.
  PictureItem* ItemOf(Command command) const;
  // The top-left corner of cell 0..15.
  static QPoint CellCorner(int cell);

 protected:
  LogoWindow(MainWindow& window, MediaKind kind);
  // Slot list, catalogue and placement; the melody window adds to it.
  void Open();
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  virtual void PaintDecorations(QPainter&) {}
  virtual void DrawEntry(QPainter& painter, const MediaFile& entry, QPoint corner);
  virtual void DrawEmptyDisplay(QPainter& painter, QPoint corner);
  virtual void CurrentChanged() {}
  // The phone's slot of the selected number.
  virtual int PhoneSlot() const { return slot_; }
  void DrawLabel(QPainter& painter, const QString& label, QPoint corner);
  // What the window's buttons run; the melody window adds its own.
  std::map<Command, std::function<void()>> commands_;
  void Say(const QString& text);
  void Repaint() { update(); }

  MainWindow& window_;
  PhoneObjects objects_;

 private:
  void ToComputer();
  void ToPhone();
  void DeleteInPhone();
  void ChooseFolder();
  int ObjectType() const { return kind_ == MediaKind::Logo ? kObjectBmp : kObjectMid; }
  std::string& Folder();
  void StorePosition();

  MediaKind kind_;
  std::vector<std::unique_ptr<PictureItem>> items_;
  PictureItem* display_ = nullptr;
  MediaFileList files_;
  int first_ = 0;
  int clicked_ = -1;
  std::optional<MediaFile> current_;
  PictureItem* pressedItem_ = nullptr;
  int slot_ = 0;
  QComboBox* slotList_ = nullptr;
  bool painting_ = false;
};

}  // namespace kavlor
