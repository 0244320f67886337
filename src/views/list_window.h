#pragma once
// The list area of the main window, titled "Main": it shows the rows of the
// current view, draws only the visible ones, keeps the scroller the
// scrolling commands move, and selects rows with the mouse. The rows are
// built from the shared state by Refresh(), never while painting.
#include <QAbstractScrollArea>
#include <QFont>
#include <QScrollBar>
#include <functional>
#include <optional>
#include <vector>

#include "controls/command.h"
#include "desk/app_state.h"
#include "desk/view_rows.h"
#include "views/context_menu.h"

namespace kavlor {

struct Settings;

class ListWindow final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // Sees a mouse press first; true when it took it (the help mode does).
  using ClickFilter = std::function<bool()>;
  // Shows the pop-up menu at a global position; the chosen command, none
  // when the menu was closed without a choice.
  using MenuRunner =
      std::function<std::optional<Command>(const std::vector<ContextMenuItem>& items, QPoint at)>;

  ListWindow(QWidget* parent, AppState& state, const Settings& settings);

  void SetClickFilter(ClickFilter filter) { clickFilter_ = std::move(filter); }
  // Where the commands of the pop-up menu go, and which of them can run.
  void SetCommands(std::function<void(Command)> dispatch, std::function<bool(Command)> enabled);
  void SetMenuRunner(MenuRunner runner) { menuRunner_ = std::move(runner); }

  // Makes `view` current and refreshes; the scroll position and the
  // selection stay.
  void SetView(ViewKind view);
  ViewKind View() const { return state_.CurrentView; }
  // Builds the rows of the current view from the state again, sets the
  // selected items and repaints. Call it after every change of a list.
  void Refresh();
  const std::vector<ViewRow>& Rows() const { return rows_; }
  // The row under SelectionY (0-based), -1 for none.
  int SelectedRow() const { return selectedRow_; }

  // A left click at a point of the viewport: selects the row there, or
  // clears the selection when the click is on the selected window row.
  void SelectAt(QPoint point);

  // --- the scroller, in units ---
  // The views' font; units from it: the width and height of "O"; horizontal
  // range 150, vertical range the row count less one.
  void SetUpScroller(const QFont& font);
  const QFont& ViewsFont() const { return font_; }
  QSize Units() const { return units_; }
  int LineHeight() const { return units_.height(); }
  QSize Range() const { return range_; }
  QPoint Position() const { return {x_, verticalScrollBar()->value()}; }
  QSize PageUnits() const;
  void ScrollBy(int dx, int dy);
  void ScrollTo(int x, int y);

 signals:
  // The rows or the selection changed: the selected items may be others.
  void CurrentChanged(ViewKind view);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyRange();
  void UpdateSelection();
  void OpenContextMenu(QPoint at);

  AppState& state_;
  const Settings& settings_;
  std::vector<ViewRow> rows_;
  int selectedRow_ = -1;
  ClickFilter clickFilter_;
  std::function<void(Command)> dispatch_;
  std::function<bool(Command)> enabled_;
  MenuRunner menuRunner_;
  QFont font_;
  QSize units_{8, 8};
  QSize range_{40, 40};
  int x_ = 0;
  bool painting_ = false;
};

}  // namespace kavlor
