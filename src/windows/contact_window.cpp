/*
 * Builds a column of labels and values for the selected contact and paints it with its own scroll
 * offset. ReadFields is where the values come from: it runs in the constructor and again at
 * SelectionChanged, and takes them from the cards read from the phone, from the contacts table or
 * from the plain phonebook entry. Painting does no lookups; it draws what fields_ holds. The
 * table's index sits in the shared AppState, is built when first needed and is dropped when
 * ContactsChanged is set. Placement travels through Settings, read by Open and written by
 * StorePlacement.
 */
#include "windows/contact_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScrollBar>
#include <functional>

#include "controls/qt_text.h"
#include "storage/contacts_db.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"
#include "views/view_font.h"

namespace kavlor {
namespace {

// Pixels per scroll bar step: the ranges below let the content move up to 1200 pixels across and
// 480 down, whatever the window's size.
constexpr int kUnit = 12;
constexpr int kRangeX = 100;
constexpr int kRangeY = 40;
constexpr int kFieldGap = 5;
constexpr int kRevisionColumn = 2;
constexpr int kAddressColumn = 5;
constexpr int kCellColumn = 9;
constexpr int kCategoryColumn = 13;

struct FieldSource {
  int Label;    // numbered text
  int Column;   // of the contacts table
  int Element;  // of a column that holds parts separated by ";"
};
// The rows stand in painting order. {144, 5, 3}, for example, puts the third part of column 5
// under text 144.
constexpr FieldSource kFields[kContactFieldCount] = {
    {133, 3, 1}, {134, 4, 1}, {135, 4, 2},  {136, 6, 1},  {137, 13, 1}, {138, 9, 1},
    {139, 7, 1}, {140, 8, 1}, {141, 10, 1}, {142, 11, 1}, {143, 12, 1}, {144, 5, 3},
    {145, 5, 4}, {146, 5, 6}, {147, 5, 7},  {148, 2, 1},
};

// The range 7 to 10 takes in the number column 9 as well; columns outside both tests, such as the
// name in 3, get KEY_Color3.
int32_t ValueColour(const Settings& settings, int column) {
  if (column >= 7 && column <= 10) return settings.KEY_Color4;
  if (column == kAddressColumn) return settings.KEY_Color6;
  return settings.KEY_Color3;
}

}  // namespace

ContactWindow::ContactWindow(QWidget* owner, AppState& state, Settings& settings)
    : QAbstractScrollArea(owner), state_(state), settings_(settings) {
  setWindowFlags(Qt::Tool);
  // Closing destroys the object, so a plain pointer to this window must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(QStringLiteral("Kontakt"));
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) bar->setSingleStep(1);
  horizontalScrollBar()->setRange(0, kRangeX);
  verticalScrollBar()->setRange(0, kRangeY);
  // The overload without parameters is picked, so the bar's new value is dropped here; paintEvent
  // reads the bars itself.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(),
          qOverload<>(&QWidget::update));
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
          qOverload<>(&QWidget::update));
  ReadFields();
}

void ContactWindow::Open() {
  move(settings_.InfoOrgX, settings_.InfoOrgY);
  resize(settings_.InfoOrgWidth, settings_.InfoOrgHeight);
  settings_.InfoVisible = true;
  show();
}

void ContactWindow::StorePlacement() {
  // x() and y() include the frame while width() and height() do not, which is just what move() and
  // resize() in Open expect; the window therefore keeps its size over repeated openings.
  settings_.InfoOrgX = x();
  settings_.InfoOrgY = y();
  settings_.InfoOrgWidth = width();
  settings_.InfoOrgHeight = height();
}

void ContactWindow::closeEvent(QCloseEvent* event) {
  StorePlacement();
  // Cleared here and not in StorePlacement, so that storing the placement of an open window leaves
  // it marked as visible.
  settings_.InfoVisible = false;
  event->accept();
}

void ContactWindow::SelectionChanged() {
  const Text index = IntToText(state_.CurrentContactIndex);
  if (index != shownIndex_ || state_.ContactsChanged) {
    shownIndex_ = index;
    // Record numbers found through the old index may no longer fit the changed table; without an
    // index ReadFields builds a new one.
    if (state_.ContactsChanged) state_.ContactRecords.reset();
  }
  state_.ContactsChanged = false;
  // An ordinary entry has no index, yet its name and number change.
  ReadFields();
  viewport()->update();
}

void ContactWindow::ReadFields() {
  for (int i = 0; i < kContactFieldCount; ++i) {
    // Values are emptied first, so a lookup that finds nothing leaves no text of the previous
    // contact.
    fields_[static_cast<size_t>(i)] = {MessageText(kFields[i].Label), {}};
  }
  const int index = state_.CurrentContactIndex;
  // Stays empty until a source is found; then it maps a table column number to its text, and one
  // loop below serves both sources.
  std::function<Text(int)> column;
  if (index >= 0 && state_.SelectedEntry.List == ItemList::PhonePhonebook && state_.PhoneCards) {
    // Cards read from the phone are not in the table until the local list
    // takes them.
    const int position = FindContactPosition(*state_.PhoneCards, index);
    if (position >= 0) {
      const Contact& contact = (*state_.PhoneCards)[static_cast<size_t>(position)];
      // The card is captured by reference, which holds because the function is used up before
      // ReadFields returns.
      column = [&contact](int c) { return ContactColumnText(contact, c); };
    }
  } else if (index >= 0) {
    // Built once and kept for later selections. The path of the open local list goes before
    // DbfPath.
    if (!state_.ContactRecords) {
      const std::string path = state_.Local && !state_.Local->Contacts.Path().empty()
                                   ? state_.Local->Contacts.Path()
                                   : settings_.DbfPath;
      state_.ContactRecords = BuildContactFileIndex(path);
    }
    const int record = state_.ContactRecords->Find(IntToText(index));
    if (record >= 0) {
      column = [this, record](int c) {
        return ReadContactColumn(*state_.ContactRecords, c, record);
      };
    }
  }
  if (column) {
    for (int i = 0; i < kContactFieldCount; ++i) {
      const FieldSource& source = kFields[i];
      Text value = ContactPart(column(source.Column), source.Element);
      if (source.Column == kRevisionColumn) value = StampDisplay(value);
      fields_[static_cast<size_t>(i)].Value = value;
    }
    return;
  }
  // Reached with a negative index and also when the index was found in neither source. The number
  // is filled in even when there is no entry.
  const PhonebookEntry* entry = state_.Entry();
  for (int i = 0; i < kContactFieldCount; ++i) {
    Text& value = fields_[static_cast<size_t>(i)].Value;
    if (kFields[i].Column == 3 && entry != nullptr) value = entry->Name;
    if (kFields[i].Column == kCategoryColumn && entry != nullptr && entry->Vip) value = "VIP";
    if (kFields[i].Column == kCellColumn) value = state_.CurrentNumber;
  }
}

void ContactWindow::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(ViewFont(settings_).value_or(font()));
  // The offset is negative because the content moves against the bars: a vertical value of 10
  // draws everything 120 pixels higher.
  painter.translate(-horizontalScrollBar()->value() * kUnit, -verticalScrollBar()->value() * kUnit);
  const QFontMetrics metrics = painter.fontMetrics();
  const int margin = metrics.horizontalAdvance(QLatin1Char('O'));
  int y = 0;
  for (int i = 0; i < kContactFieldCount; ++i) {
    painter.setPen(SettingColour(settings_.KEY_Color1));
    // drawText places the baseline, hence the ascent. With a font 16 pixels high a field takes 16
    // + 16 + 5 = 37 pixels.
    painter.drawText(margin, y + metrics.ascent(),
                     ToQString(fields_[static_cast<size_t>(i)].Label));
    y += metrics.height();
    painter.setPen(SettingColour(ValueColour(settings_, kFields[i].Column)));
    painter.drawText(margin, y + metrics.ascent(),
                     ToQString(fields_[static_cast<size_t>(i)].Value));
    y += metrics.height() + kFieldGap;
  }
}

}  // namespace kavlor
