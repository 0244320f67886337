#pragma once
// The main window's status bar: sunken panes along the bottom and a last
// pane that fills the rest of the bar.
#include <QWidget>
#include <string_view>
#include <vector>

#include "controls/bar_painting.h"
#include "encoding/text.h"

namespace kavlor {

enum class PaneAlignment { Left = 0, Right = 1, Centre = 2 };

struct StatusPane {
  PaneAlignment alignment = PaneAlignment::Left;
  Text text;           // at most 60 characters
  int innerWidth = 0;  // pixels
  int number = 0;      // 1-based
  BarRect rect;        // in the bar's client coordinates; right and bottom inside

  int Width() const { return rect.right - rect.left + 1; }
  int Height() const { return rect.bottom - rect.top + 1; }
};

class StatusBar final : public QWidget {
  Q_OBJECT
 public:
  StatusBar(QWidget* parent, std::string_view resource);

  bool Created() const { return created_; }
  // The six panes of the resource, then the filling pane.
  const std::vector<StatusPane>& Panes() const { return panes_; }
  // The first pane with that number gets the text, cut to 60 characters.
  void SetPaneText(int number, const Text& text);
  Text PaneText(int number) const;

  // The layout pass: the strip at the bottom of `remaining`, one pixel wider
  // on each side and one below, so that only the top border shows.
  void Layout(BarRect& remaining, bool apply);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawPane(QPainter& painter, const StatusPane& pane) const;

  std::vector<StatusPane> panes_;
  bool created_ = false;
};

}  // namespace kavlor
