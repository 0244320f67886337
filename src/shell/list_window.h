#pragma once
// The list area of the main window, titled "Main": it draws the current
// view through the renderer registered for it, in document coordinates, and
// keeps the scroller the scrolling commands move.
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <functional>
#include <map>

namespace kavlor {

// The program-wide view kinds.
enum class ViewKind {
  LocalPhonebook = 0,
  PhonePhonebook = 1,
  CallLists = 2,
  Messages = 3,
  DeviceInfo = 4,
  Networks = 5,
  Appointments = 6,
};

class ListWindow final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // Draws a view; `painter` is already moved to the scroller's origin.
  // Returns the number of rows drawn.
  using Renderer = std::function<int(QPainter& painter)>;
  // Sees a mouse press first; true when it took it (the help mode does).
  using ClickFilter = std::function<bool()>;

  explicit ListWindow(QWidget* parent);

  void SetRenderer(ViewKind view, Renderer renderer);
  bool HasRenderer(ViewKind view) const { return renderers_.count(view) != 0; }
  void SetView(ViewKind view);
  ViewKind View() const { return view_; }
  void SetClickFilter(ClickFilter filter) { clickFilter_ = std::move(filter); }

  // --- the scroller, in units ---
  // Units from the views' font: the width and height of "O"; horizontal
  // range 150, vertical range the last paint's row count.
  void SetUpScroller(const QFont& font);
  QSize Units() const { return units_; }
  QSize Range() const { return range_; }
  QPoint Position() const { return {x_, verticalScrollBar()->value()}; }
  QSize PageUnits() const;
  void ScrollBy(int dx, int dy);
  void ScrollTo(int x, int y);

 signals:
  // After the renderer of `view` has drawn.
  void ViewPainted(ViewKind view);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyRange();

  std::map<ViewKind, Renderer> renderers_;
  ViewKind view_ = ViewKind::LocalPhonebook;
  ClickFilter clickFilter_;
  QSize units_{8, 8};
  QSize range_{40, 40};
  int x_ = 0;
  int rowCount_ = 1000;
  bool painting_ = false;
};

}  // namespace kavlor
