/*
 * Lays out picture buttons from a table and follows the mouse over them, posting a button's
 * command when the mouse is released over the button it was pressed on. `holder_` decides how
 * moves are read: while a button is held only its pressed look changes, otherwise Hover opens,
 * swaps or closes the hint. The hint is a child of `hintParent_`, but the toolbar keeps the
 * pointer and deletes it. Without a readable table the bar has no items.
 */
#include "controls/toolbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "controls/command_event.h"
#include "controls/layout_table.h"
#include "controls/pictures.h"
#include "controls/qt_text.h"
#include "encoding/code_page_1250.h"
#include "storage/settings.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

constexpr int kHintLength = 30;
constexpr int kVexWidth = 50;

struct CommandHint {
  Command command;
  int text;  // numbered text; 0 for the about box's own hint
};

constexpr CommandHint kHints[] = {
    {Command::About, 0},
    {Command::Connect, 41},
    {Command::Reload, 42},
    {Command::Dial, 43},
    {Command::HangUp, 44},
    {Command::NewItem, 45},
    {Command::EditItem, 46},
    {Command::DeleteItem, 47},
    {Command::ShowLocalPhonebook, 48},
    {Command::ShowPhonePhonebook, 49},
    {Command::ShowCallLists, 50},
    {Command::ShowDeviceInfo, 51},
    {Command::ShowNetworks, 52},
    {Command::ShowMessages, 53},
    {Command::ShowAppointments, 54},
    {Command::ComposeSms, 55},
    {Command::Locks, 56},
    {Command::Forwarding, 57},
    {Command::Logos, 58},
    {Command::Melodies, 59},
    {Command::PortSettings, 60},
};

}  // namespace

bool ToolItem::Hit(QPoint point) const {
  return !separator && point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top &&
         point.y() < rect.bottom;
}

Toolbar::Toolbar(QWidget* parent, std::string_view resource, const Settings& settings,
                 QObject* commandTarget, QWidget* hintParent)
    : QWidget(parent),
      settings_(settings),
      commandTarget_(commandTarget),
      hintParent_(hintParent),
      vex_(Picture("VEX")) {
  // Without tracking, Qt sends moves only while a mouse button is down, and hovering would open no
  // hint.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(0, 0, 5, 5);
  std::optional<std::vector<LayoutEntry>> table = ReadLayoutTable(resource);
  if (!table) return;
  created_ = true;
  int x = 2;
  int height = 0;
  for (const LayoutEntry& entry : *table) {
    ToolItem item;
    if (entry.first == 0) {
      item.separator = true;
      item.rect = {x, 2, x + entry.second, 2 + entry.second};
    } else {
      item.bitmapNumber = entry.first;
      item.command = CommandOfNumber(entry.second);
      item.bitmap = Picture(entry.first);
      QSize size = item.bitmap.isNull() ? QSize(20, 20) : item.bitmap.size();
      // The 2 pixels on each side hold frame and bevel. A 20-pixel picture at x = 2 gives 2..26,
      // and the next item starts at 26, so neighbouring buttons share one frame line.
      item.rect = {x, 2, x + size.width() + 4, 2 + size.height() + 4};
    }
    x += item.Width();
    height = std::max(height, item.Height());
    items_.push_back(std::move(item));
  }
  resize(x + 8, height + 8);
}

// The hint's parent is another widget, so destroying the toolbar alone would leave the hint on
// screen.
Toolbar::~Toolbar() {
  CloseHint();
}

Text Toolbar::HintText(Command command) const {
  if (settings_.MiniHelpOff) return {};
  for (const CommandHint& hint : kHints) {
    if (hint.command != command) continue;
    return hint.text ? MessageText(hint.text) : Utf8ToCp1250("O programu");
  }
  return {};
}

// An empty function leaves all buttons enabled. It is asked at each painting and press, so a
// changed answer shows only after a repaint.
void Toolbar::SetCommandEnabled(std::function<bool(Command)> enabled) {
  enabled_ = std::move(enabled);
  update();
}

void Toolbar::Layout(BarRect& remaining, bool apply) {
  TakeTopStrip(*this, remaining, apply);
}

void Toolbar::DrawItem(QPainter& painter, const ToolItem& item) const {
  if (item.separator) return;
  const BarRect& r = item.rect;
  BarRectangle(painter, kBarBlack, kBarLightGrey, r.left, r.top, r.right + 1, r.bottom + 1);
  QPixmap face = item.bitmap;
  if (enabled_ && !enabled_(item.command)) {
    QStyleOption option;
    option.initFrom(this);
    face = style()->generatedIconPixmap(QIcon::Disabled, face, &option);
  }
  if (item.pressed) {
    BarPolyline(painter, kBarDarkGrey,
                {{r.left + 1, r.bottom - 1}, {r.left + 1, r.top + 1}, {r.right, r.top + 1}});
    painter.drawPixmap(r.left + 3, r.top + 3, face);
  } else {
    BarPolyline(painter, kBarWhite,
                {{r.left + 1, r.bottom - 1}, {r.left + 1, r.top + 1}, {r.right - 1, r.top + 1}});
    BarPolyline(
        painter, kBarDarkGrey,
        {{r.right - 1, r.top + 1}, {r.right - 1, r.bottom - 1}, {r.left + 1, r.bottom - 1}});
    painter.drawPixmap(r.left + 2, r.top + 2, face);
  }
}

void Toolbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBarLightGrey);
  // Painted before the buttons, so that on a narrow bar they cover this picture and not the
  // reverse.
  painter.drawPixmap(width() - kVexWidth - 3, 1, vex_);
  for (const ToolItem& item : items_) DrawItem(painter, item);
  int w = width();
  int h = height();
  BarLine(painter, kBarWhite, 0, 0, w - 1, 0);
  BarPolyline(painter, kBarBlack, {{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}});
}

int Toolbar::ButtonAt(QPoint point) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].Hit(point)) return int(i);
  }
  return -1;
}

void Toolbar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  int index = ButtonAt(event->position().toPoint());
  if (index < 0) return;
  ToolItem& item = items_[size_t(index)];
  if (enabled_ && !enabled_(item.command)) return;
  CloseHint();
  // Keeps the hint from coming back over the clicked button after the release; Hover forgets it
  // once the mouse is over no button.
  dismissed_ = index;
  holder_ = index;
  item.held = true;
  item.pressed = true;
  update();
}

void Toolbar::mouseMoveEvent(QMouseEvent* event) {
  QPoint point = event->position().toPoint();
  // While a button is held, the others neither react nor show hints; dragging off it raises it and
  // dragging back presses it again.
  if (holder_ >= 0) {
    ToolItem& item = items_[size_t(holder_)];
    bool inside = item.Hit(point);
    if (inside != item.pressed) {
      item.pressed = inside;
      update();
    }
    return;
  }
  Hover(ButtonAt(point));
}

void Toolbar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || holder_ < 0) return;
  ToolItem& item = items_[size_t(holder_)];
  if (item.Hit(event->position().toPoint())) {
    item.pressed = false;
    // The command is only queued, so this handler finishes clearing the hold before the receiver
    // acts.
    PostCommand(commandTarget_, item.command);
  }
  item.held = false;
  holder_ = -1;
  update();
}

void Toolbar::leaveEvent(QEvent*) {
  if (holder_ < 0) Hover(-1);
}

void Toolbar::Hover(int index) {
  if (index < 0) {
    CloseHint();
    dismissed_ = -1;
    return;
  }
  // Cut to the length an open hint already has; otherwise a longer text would never compare equal
  // and each move would rebuild the hint.
  Text text = HintText(items_[size_t(index)].command).substr(0, kHintLength);
  // `dismissed_` counts only while no hint is open: reached from a neighbour's open hint, the
  // dismissed button gets its own again.
  if (hint_) {
    if (hint_->HintText() == text) return;
    CloseHint();
    if (!text.empty()) OpenHintFor(index, text);
  } else if (!text.empty() && index != dismissed_) {
    OpenHintFor(index, text);
  }
}

void Toolbar::OpenHintFor(int index, const Text& text) {
  if (!hintParent_) return;
  const BarRect& r = items_[size_t(index)].rect;
  // mapTo needs `hintParent_` to be an ancestor of the toolbar.
  hint_ = new ToolHint(hintParent_, text, mapTo(hintParent_, QPoint(r.left, r.bottom + 2)));
}

void Toolbar::CloseHint() {
  delete hint_;
  hint_ = nullptr;
}

ToolHint::ToolHint(QWidget* parent, const Text& text, QPoint at) : QWidget(parent), text_(text) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QSize size = fontMetrics().size(Qt::TextSingleLine, ToQString(text_)) + QSize(6, 6);
  int limit = parent->width() - 2;
  int x = at.x();
  // Moves a hint that would pass the right edge to the left: 100 wide at 350 in a 400-wide parent,
  // the limit is 398 and x becomes 298. One wider than the limit starts at 0.
  if (x + size.width() > limit) x = std::max(0, limit - size.width());
  setGeometry(x, at.y(), size.width(), size.height());
  raise();
  show();
}

void ToolHint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  BarRectangle(painter, kBarBlack, kBarWhite, 0, 0, width(), height());
  painter.setPen(kBarBlack);
  painter.drawText(QRect(3, 3, width() - 3, height() - 3), Qt::AlignLeft | Qt::AlignTop,
                   ToQString(text_));
}

}  // namespace kavlor
