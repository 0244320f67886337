#pragma once
// The main window's toolbar: picture buttons across the top with a one-line
// hint under the button beneath the mouse. A button posts its command to the
// main window exactly as the menu item with that command does.
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

#include "controls/bar_painting.h"
#include "controls/command.h"
#include "encoding/text.h"

namespace kavlor {

struct Settings;
class ToolHint;

struct ToolItem {
  bool separator = false;
  int bitmapNumber = 0;
  Command command{};  // none for a separator
  BarRect rect;       // a button: its bitmap's size + 4 each way
  QPixmap bitmap;
  bool held = false;
  bool pressed = false;

  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
  bool Hit(QPoint point) const;
};

class Toolbar final : public QWidget {
  Q_OBJECT
 public:
  // Items come from the layout resource `resource`; commands go to
  // `commandTarget`, hints open in `hintParent` (the main window's client).
  Toolbar(QWidget* parent, std::string_view resource, const Settings& settings,
          QObject* commandTarget, QWidget* hintParent);
  ~Toolbar() override;

  // False when the resource could not be read: the bar has no items.
  bool Created() const { return created_; }
  const std::vector<ToolItem>& Items() const { return items_; }
  // The hint for a command: empty when it has none or MiniHelpOff is set.
  Text HintText(Command command) const;
  // A command that cannot run yet: its button is drawn greyed and ignores
  // the mouse.
  void SetCommandEnabled(std::function<bool(Command)> enabled);
  ToolHint* OpenHint() const { return hint_; }

  // The layout pass: takes the strip at the top of `remaining` and moves the
  // rectangle's top below itself.
  void Layout(BarRect& remaining, bool apply);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int ButtonAt(QPoint point) const;
  void Hover(int index);
  void OpenHintFor(int index, const Text& text);
  void CloseHint();
  void DrawItem(QPainter& painter, const ToolItem& item) const;

  const Settings& settings_;
  QObject* commandTarget_;
  QWidget* hintParent_;
  std::function<bool(Command)> enabled_;
  std::vector<ToolItem> items_;
  bool created_ = false;
  int holder_ = -1;
  int dismissed_ = -1;
  ToolHint* hint_ = nullptr;
  QPixmap vex_;
};

// The hint under a toolbar button: a black frame around a white box with
// one text of at most 30 characters.
class ToolHint final : public QWidget {
  Q_OBJECT
 public:
  ToolHint(QWidget* parent, const Text& text, QPoint at);
  const Text& HintText() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Text text_;
};

}  // namespace kavlor
