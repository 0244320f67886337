#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include "controls/column_bar.h"
#include "controls/command_event.h"
#include "controls/pictures.h"
#include "controls/qt_text.h"
#include "controls/status_bar.h"
#include "controls/toolbar.h"
#include "dialogs/pin_dialogs.h"
#include "dialogs/settings_dialogs.h"
#include "dialogs/sms_dialog.h"
#include "kavlor_version.h"
#include "link/phone_link.h"
#include "shell/gui_link_ui.h"
#include "shell/help_window.h"
#include "shell/menu_tables.h"
#include "shell/print_commands.h"
#include "shell/transfer_commands.h"
#include "shell/transfer_files.h"
#include "shell/user_dialogs.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"
#include "ui_dialog_201.h"
#include "ui_dialog_205.h"
#include "ui_dialog_206.h"
#include "views/view_font.h"
#include "windows/cell_log_window.h"
#include "windows/contact_window.h"
#include "windows/logo_window.h"

namespace kavlor {
namespace {

constexpr int kMinimumColumnWidth = 6;

// The colour chooser's sixteen custom colours.
constexpr QRgb kCustomColours[16] = {
    qRgb(0, 0, 0),       qRgb(0, 0, 127),   qRgb(0, 127, 0),   qRgb(0, 127, 127),
    qRgb(127, 0, 0),     qRgb(127, 0, 127), qRgb(127, 127, 0), qRgb(192, 192, 192),
    qRgb(127, 127, 127), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
    qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255),
};

// The client area: every resize runs the layout pass.
class ClientArea final : public QWidget {
 public:
  // The callback is LayoutChildren, which uses the three bars and the list without null checks, so
  // they have to exist before the first resize event arrives.
  ClientArea(QWidget* parent, std::function<void()> layout)
      : QWidget(parent), layout_(std::move(layout)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { layout_(); }

 private:
  std::function<void()> layout_;
};

// Dialogs 205 and 206: shown, and painted at once, for as long as the phone
// is busy.
template <class Form>
QDialog* OpenWaitWindow(QWidget* parent) {
  // The window is not modal and no event loop runs here, so repaint draws it before the caller
  // goes on. The form is only a set of pointers to widgets the window owns and may go out of
  // scope. Closing deletes the window, so callers keep it in a QPointer.
  auto* window = new QDialog(parent);
  window->setAttribute(Qt::WA_DeleteOnClose);
  Form form;
  form.setupUi(window);
  window->show();
  window->repaint();
  return window;
}

// `wanted` (the outer frame) moved and, where it is larger, shrunk into
// `screen`.
QRect FitInto(QRect wanted, const QRect& screen) {
  // Shrinking comes first: with a frame wider than the screen the upper bound of the clamp would
  // fall below the lower one, which std::clamp does not allow. On a screen from 0 to 1919, a frame
  // 400 wide at 1800 moves left to 1919 - 400 + 1 = 1520.
  wanted.setWidth(std::min(wanted.width(), screen.width()));
  wanted.setHeight(std::min(wanted.height(), screen.height()));
  wanted.moveLeft(std::clamp(wanted.left(), screen.left(), screen.right() - wanted.width() + 1));
  wanted.moveTop(std::clamp(wanted.top(), screen.top(), screen.bottom() - wanted.height() + 1));
  return wanted;
}

}  // namespace

// The frame as the views' prepare step sees it.
Text VersionText() {
  return " " + MessageText(0) + " " + kVersion;
}

Text MainCaption() {
  return "Kavlor desk " + VersionText();
}

MainWindow::MainWindow(FrameParts parts, const std::string& programDir)
    : parts_(parts),
      settings_(parts.settings),
      link_(parts.link),
      linkUi_(parts.linkUi),
      dialogs_(parts.dialogs),
      clock_(parts.clock),
      session_(parts.link, parts.settings, parts.clock, *this),
      state_(session_.State()) {
  setWindowTitle(ToQString(MainCaption()));
  setWindowIcon(ProgramIcon("KavlorDesk"));
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, QColor(kCustomColours[i]));
  ReadStartDate();
  LoadSettings(settings_, programDir);

  BuildMenu();
  LoadAccelerators();
  client_ = new ClientArea(this, [this] { LayoutChildren(); });
  setCentralWidget(client_);
  toolbar_ = new Toolbar(client_, "Toolbar_1", settings_, this, client_);
  toolbar_->SetCommandEnabled([this](Command command) { return CommandEnabled(command); });
  std::vector<int> edges = {settings_.PosCol1, settings_.PosCol2, settings_.PosCol3,
                            settings_.PosCol4, settings_.PosCol5, settings_.PosCol6};
  columns_ = new ColumnBar(client_, edges, Command::ColumnsMoved, kMinimumColumnWidth, this);
  for (int index : {2, 3, 4, 6}) columns_->MarkSortable(index);
  columns_->SelectSorted(2);
  columns_->SetSortCommand(Command::SortColumn);
  status_ = new StatusBar(client_, "StatusBar_1");
  list_ = new ListWindow(client_, state_, settings_);
  list_->SetCommands([this](Command command) { Dispatch(command); },
                     [this](Command command) { return CommandEnabled(command); });
  list_->SetClickFilter([this] {
    if (!display_.HelpMode) return false;
    LeaveHelpMode();
    OpenHelp(kHelpContents);
    return true;
  });
  connect(list_, &ListWindow::CurrentChanged, this, [this](ViewKind view) {
    columns_->ShowSortMarks(view == ViewKind::LocalPhonebook || view == ViewKind::PhonePhonebook ||
                            view == ViewKind::CallLists || view == ViewKind::Appointments);
  });
  display_.HelpMode = false;

  RegisterFrameCommands();
  RegisterViewCommands();
  RegisterSettingsCommands(*this);
  RegisterComposeCommands(*this);
  RegisterTransferCommands(*this);
  RegisterCellLogCommand(*this);
  RegisterMediaCommands(*this);
  RegisterTransferFileCommands(*this);
  RegisterPrintCommands(*this);
  RefreshMenu();
  linkUi_.Attach(this, status_);
  link_.SetObserver(this);
  ApplyLinkSettings();
  qApp->installEventFilter(this);
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { Shutdown(); });
}

MainWindow::~MainWindow() {
  // Must run while the contact window still exists, because Shutdown stores that window's
  // placement too.
  Shutdown();
  // Gone before the frame is: it tells the menu when it goes.
  delete contacts_.data();
  link_.SetObserver(nullptr);
  linkUi_.Attach(nullptr, nullptr);
}

void MainWindow::ReadStartDate() {
  DateTime now = clock_.Now();
  display_.StartDay = now.day;
  display_.StartMonth = now.month;
  display_.StartYear = now.year;
}

void MainWindow::SetUp() {
  ApplyPlacement();
  ReadStartDate();
  // The units come from the view font, or from the list's own font when there is none, and are set
  // before the first view is shown.
  list_->SetUpScroller(ViewFont(settings_).value_or(list_->font()));
  ShowView(state_.CurrentView);
  RefreshStatusBar();
  RepaintChildren();
  if (timerId_ == 0) timerId_ = startTimer(1000);
}

// At `OrgX`, `OrgY` with `OrgWidth` x `OrgHeight`, as far as the screen
// allows: sizes stored on a larger screen, or at a smaller scale, would put
// the status bar off-screen.
void MainWindow::ApplyPlacement() {
  QScreen* screen = QGuiApplication::screenAt(QPoint(settings_.OrgX, settings_.OrgY));
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // The frame around the window, where the platform knows it before the
  // window is shown; else room for a title bar and borders.
  winId();
  QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) frame = QMargins(4, 2 * fontMetrics().height(), 4, 4);
  // OrgX, OrgY is where the frame starts; OrgWidth × OrgHeight is inside it.
  QRect outer(QPoint(settings_.OrgX, settings_.OrgY),
              QSize(settings_.OrgWidth, settings_.OrgHeight).grownBy(frame));
  if (screen != nullptr) outer = FitInto(outer, screen->availableGeometry());
  // move takes the corner of the frame and resize the size inside it, so both rectangles are
  // needed. With side margins of 4 and room enough, OrgWidth 800 makes outer 808 wide and inner
  // 800 again.
  QRect inner = outer - frame;
  move(outer.topLeft());
  resize(inner.size());
  if (contacts_ && contacts_->isVisible()) {
    contacts_->move(settings_.InfoOrgX, settings_.InfoOrgY);
    contacts_->resize(settings_.InfoOrgWidth, settings_.InfoOrgHeight);
  }
}

void MainWindow::SetDeviceOverride(const std::string& device) {
  deviceOverride_ = device;
  ApplyLinkSettings();
}

void MainWindow::ApplyLinkSettings() {
  link_.Port = settings_.Port;
  link_.Speed = settings_.Speed;
  link_.Device = deviceOverride_.empty() ? settings_.Device : deviceOverride_;
}

// --- menu and accelerators ---

void MainWindow::BuildMenu() {
  std::optional<std::vector<MenuNode>> menu = ReadMenu("MenuCommands");
  if (!menu) return;
  for (const MenuNode& popup : *menu) {
    QMenu* submenu = menuBar()->addMenu(ToQString(popup.text));
    AddMenuItems(submenu, popup);
  }
}

void MainWindow::AddMenuItems(QMenu* menu, const MenuNode& popup) {
  connect(menu, &QMenu::aboutToShow, this, &MainWindow::RefreshMenu);
  for (const MenuNode& node : popup.children) {
    switch (node.kind) {
      case MenuNode::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuNode::Kind::Popup:
        AddMenuItems(menu->addMenu(ToQString(node.text)), node);
        break;
      case MenuNode::Kind::Item: {
        QAction* action = menu->addAction(ToQString(node.text));
        Command command = node.command;
        connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
        menuActions_.emplace(command, action);
        break;
      }
    }
  }
}

void MainWindow::RefreshMenu() {
  for (auto [command, action] : menuActions_) action->setEnabled(CommandEnabled(command));
  if (QAction* contacts = MenuAction(Command::ContactWindow)) {
    contacts->setCheckable(true);
    contacts->setChecked(!contacts_.isNull());
  }
}

QAction* MainWindow::MenuAction(Command command) const {
  auto found = menuActions_.find(command);
  return found == menuActions_.end() ? nullptr : found->second;
}

void MainWindow::LoadAccelerators() {
  std::optional<std::vector<Accelerator>> table = ReadAccelerators("ShortCuts");
  if (!table) return;
  for (const Accelerator& accelerator : *table) {
    QKeySequence key = QKeySequence::fromString(QString::fromLatin1(accelerator.key.c_str()),
                                                QKeySequence::PortableText);
    // Only single-stroke keys are kept, since TakeAccelerator compares one key press at a time; a
    // sequence such as "Ctrl+K, Ctrl+B" has a count of 2 and is dropped.
    if (key.count() == 1) accelerators_.emplace_back(key[0], accelerator.command);
  }
}

// Accelerators come before everything else in the main window, menu
// mnemonics included, as the keys of a message loop's accelerator table do.
bool MainWindow::TakeAccelerator(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape && event->type() == QEvent::KeyPress && display_.HelpMode) {
    LeaveHelpMode();
    return true;
  }
  // The keypad modifier is removed so that a digit on the keypad matches the same accelerator as
  // the digit above the letters.
  QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
  for (const auto& [combination, command] : accelerators_) {
    if (combination != pressed) continue;
    // Qt first sends ShortcutOverride for a key. Accepting it makes Qt deliver the key as an
    // ordinary KeyPress rather than as a menu shortcut, and the command runs on that second event,
    // so not twice.
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
    } else {
      Dispatch(command);
    }
    return true;
  }
  return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  // F1 in an open menu: help mode, and the highlighted item is chosen.
  auto* menu = qobject_cast<QMenu*>(watched);
  if (menu && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    EnterHelpMode();
    // Return makes the menu trigger the highlighted item; that reaches Dispatch, which finds help
    // mode on, leaves it and opens the help instead of running the command. The key is posted, so
    // the menu gets it only after this F1 event is finished.
    QCoreApplication::postEvent(menu,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    return true;
  }
  return TakeAccelerator(watched, event);
}

// --- commands ---

bool MainWindow::CommandEnabled(Command command) const {
  return commands_.Enabled(command);
}

void MainWindow::Dispatch(Command command) {
  if (display_.HelpMode) {
    LeaveHelpMode();
    OpenHelp(kHelpContents);
    return;
  }
  if (CommandEnabled(command)) commands_.Run(command);
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == CommandEvent::EventType()) {
    Dispatch(static_cast<CommandEvent*>(event)->Command());
    return true;
  }
  return QMainWindow::event(event);
}

void MainWindow::RegisterFrameCommands() {
  auto help = [this] { OpenHelp(kHelpContents); };
  for (Command command : {Command::HelpContents, Command::HelpIndex, Command::HelpSearch}) {
    commands_.Register(command, help);
  }
  commands_.Register(Command::HelpOnHelp, [this] { OpenHelp(kHelpOnHelp); });
  commands_.Register(Command::HelpMode, [this] { EnterHelpMode(); });
  commands_.Register(Command::About, [this] { ShowAbout(); });
  commands_.Register(Command::ColumnsMoved, [this] {
    int32_t* edges[] = {&settings_.PosCol1, &settings_.PosCol2, &settings_.PosCol3,
                        &settings_.PosCol4, &settings_.PosCol5, &settings_.PosCol6};
    for (int k = 1; k <= 6; ++k) *edges[k - 1] = columns_->ColumnEdge(k);
    list_->Refresh();  // the wrapped lines follow the new width
    RepaintChildren();
  });
  commands_.Register(Command::SortColumn, [this] {
    state_.SortKey = columns_->LastSortIndex();
    list_->Refresh();
  });
  commands_.Register(Command::Reload, [this] { Reload(); });
  commands_.Register(Command::ContactWindow, [this] { ToggleContactWindow(); });
  // Scrolling: lines and pages vertically, units of five and pages
  // horizontally.
  commands_.Register(Command::LineUp, [this] { list_->ScrollBy(0, -1); });
  commands_.Register(Command::LineDown, [this] { list_->ScrollBy(0, 1); });
  commands_.Register(Command::ScrollLeft, [this] { list_->ScrollBy(-5, 0); });
  commands_.Register(Command::ScrollRight, [this] { list_->ScrollBy(5, 0); });
  commands_.Register(Command::PageDown,
                     [this] { list_->ScrollBy(0, list_->PageUnits().height()); });
  commands_.Register(Command::PageUp, [this] { list_->ScrollBy(0, -list_->PageUnits().height()); });
  commands_.Register(Command::PageLeft,
                     [this] { list_->ScrollBy(-list_->PageUnits().width(), 0); });
  commands_.Register(Command::PageRight,
                     [this] { list_->ScrollBy(list_->PageUnits().width(), 0); });
  commands_.Register(Command::ScrollToTop, [this] { list_->ScrollTo(0, 0); });
  commands_.Register(Command::ScrollToEnd, [this] { list_->ScrollTo(0, list_->Range().height()); });
  commands_.Register(Command::Connect, [this] {
    ApplyLinkSettings();
    link_.ToggleConnection();
  });
  commands_.Register(Command::Font, [this] { ChooseFont(); });
  const std::pair<Command, int32_t Settings::*> colours[] = {
      {Command::SelectionBackColour, &Settings::KEY_ColorBK},
      {Command::SelectionTextColour, &Settings::KEY_ColorSel},
      {Command::RowNumberColour, &Settings::KEY_Color1},
      {Command::NameColour, &Settings::KEY_Color2},
      {Command::ThirdColumnColour, &Settings::KEY_Color3},
      {Command::NumberColour, &Settings::KEY_Color4},
      {Command::FifthColumnColour, &Settings::KEY_Color5},
      {Command::IndexColour, &Settings::KEY_Color6},
      {Command::WrappedTextColour, &Settings::KEY_Color7},
  };
  for (const auto& colour : colours) {
    int32_t Settings::*field = colour.second;
    commands_.Register(colour.first, [this, field] { ChooseColour(settings_.*field); });
  }
  commands_.Register(Command::Exit, [this] { close(); });
}

void MainWindow::RegisterViewCommands() {
  const std::pair<Command, ViewKind> viewCommands[] = {
      {Command::ShowDeviceInfo, ViewKind::DeviceInfo},
      {Command::ShowNetworks, ViewKind::Networks},
      {Command::ShowMessages, ViewKind::Messages},
      {Command::ShowLocalPhonebook, ViewKind::LocalPhonebook},
      {Command::ShowPhonePhonebook, ViewKind::PhonePhonebook},
      {Command::ShowCallLists, ViewKind::CallLists},
      {Command::ShowAppointments, ViewKind::Appointments},
  };
  // The scroll position and the selection stay as they are.
  for (const auto& command : viewCommands) {
    ViewKind view = command.second;
    commands_.Register(command.first, [this, view] { ShowView(view); });
  }
}

void MainWindow::ShowView(ViewKind view) {
  session_.Prepare(view);
  list_->Refresh();
}

void MainWindow::Reload() {
  ReleasePhoneData(state_, &linkUi_, &clock_);
  session_.LoadLocal();
  state_.Info.DeviceInfoRead = false;
  state_.ClearSelection();
  ShowView(state_.CurrentView);
}

void MainWindow::ToggleContactWindow() {
  if (contacts_) {
    contacts_->close();
    return;
  }
  contacts_ = new ContactWindow(this, state_, settings_);
  connect(list_, &ListWindow::CurrentChanged, contacts_, &ContactWindow::SelectionChanged);
  connect(contacts_, &QObject::destroyed, this, [this] {
    if (QAction* item = MenuAction(Command::ContactWindow)) item->setChecked(false);
  });
  contacts_->Open();
  RefreshMenu();
}

void MainWindow::ChooseColour(int32_t& setting) {
  std::optional<QColor> chosen = dialogs_.ChooseColor(this, SettingColour(setting));
  if (!chosen) return;
  setting = ColourSetting(*chosen);
  RepaintChildren();
}

// Qt's font chooser has no colour of its own, so KEY_Color5, the colour it
// would preset, stays as it is.
void MainWindow::ChooseFont() {
  std::optional<QFont> current = ViewFont(settings_);
  std::optional<QFont> chosen = dialogs_.ChooseFont(this, current ? &*current : nullptr);
  if (!chosen) return;
  StoreViewFont(settings_, *chosen);
  list_->SetUpScroller(*chosen);
  list_->Refresh();
  RepaintChildren();
}

void MainWindow::ShowAbout() {
  QDialog about(this);
  Ui::AboutDialog form;
  form.setupUi(&about);
  form.programPicture->setPixmap(Picture("VEX"));
  form.versionText->setText(ToQString(VersionText()));
  about.exec();
}

int MainWindow::AskUser(const Text& caption, const Text& text) {
  BoxIcon icon = BoxIcon::Information;
  BoxButtons buttons = BoxButtons::Ok;
  if (!text.empty() && text.back() == '?') {
    icon = BoxIcon::Question;
    buttons = BoxButtons::OkCancel;
  } else if (!text.empty() && text.back() == '!') {
    icon = BoxIcon::Stop;
  }
  return dialogs_.MessageBox(this, icon, buttons, ToQString(caption), ToQString(text));
}

void MainWindow::ShowError(const Text& text) {
  linkUi_.ShowError(text);
}

void MainWindow::ShowNotice(const Text& text) {
  linkUi_.ShowNotice(text);
}

void MainWindow::ShowProgress(const Text& text) {
  linkUi_.ShowProgress(text);
}

void MainWindow::Yield() {
  linkUi_.Yield();
}

bool MainWindow::EscapePressed() {
  return linkUi_.EscapePressed();
}

std::optional<Text> MainWindow::AskText(const InputBoxTexts& texts) {
  return kavlor::AskText(this, texts);
}

std::optional<std::string> MainWindow::AskPin(const Text& codeName) {
  return kavlor::AskPin(this, codeName);
}

std::optional<PukCodes> MainWindow::AskPuk(const Text& pukName, const Text& newPinName) {
  return kavlor::AskPuk(this, pukName, newPinName);
}

void MainWindow::DataChanged(ViewKind) {
  list_->Refresh();
  RepaintChildren();
}

// --- help ---

void MainWindow::EnterHelpMode() {
  // Qt keeps override cursors on a stack. The guard here and the one in LeaveHelpMode keep each
  // push matched by one pop; entering twice would leave the help cursor behind.
  if (display_.HelpMode) return;
  display_.HelpMode = true;
  QApplication::setOverrideCursor(HelpCursor());
}

void MainWindow::LeaveHelpMode() {
  if (!display_.HelpMode) return;
  display_.HelpMode = false;
  QApplication::restoreOverrideCursor();
}

void MainWindow::OpenHelp(const char* page) {
  // Closing the help only hides it, as it is not set to delete on close, so the next call finds
  // the same window with its page history.
  if (!help_) help_ = new HelpWindow(this);
  help_->Open(QUrl(QString::fromLatin1(page)));
}

// --- status, busy and connect windows ---

void MainWindow::RefreshStatusBar() {
  DateTime now = clock_.Now();
  Text time = TimeText(now.hour, now.minute, now.second);
  // Shows the start date kept in display_, which the timer's ticks do not advance.
  status_->SetPaneText(1, DateText(display_.StartDay, display_.StartMonth, display_.StartYear));
  // Cuts the last three characters, so "14:05:30" would become "14:05"; a text shorter than three
  // gives an empty pane instead of a wrapped length.
  status_->SetPaneText(2, time.substr(0, time.size() >= 3 ? time.size() - 3 : 0));
  // Pane 3 is the link's progress pane, so a refresh, a timer tick included, wipes whatever
  // progress text stands there.
  status_->SetPaneText(3, {});
  status_->SetPaneText(4, MessageText(link_.Connected ? 96 : 97));
  status_->SetPaneText(5, settings_.CurrentProfile);
  status_->repaint();
}

void MainWindow::ShowBusy() {
  if (!busy_) busy_ = OpenWaitWindow<Ui::BusyWindow>(list_);
}

void MainWindow::HideBusy() {
  // Forgotten at once: it is deleted only when the event loop comes back,
  // and the next operation of the same command needs a window of its own.
  if (busy_) busy_->close();
  busy_ = nullptr;
}

void MainWindow::AttemptStarted() {
  if (!connect_) connect_ = OpenWaitWindow<Ui::ConnectWindow>(list_);
}

void MainWindow::AttemptEnded() {
  if (connect_) connect_->close();
  connect_ = nullptr;
}

void MainWindow::StateChanged() {
  HideBusy();
  RefreshStatusBar();
}

// --- layout, timer, shutdown ---

void MainWindow::StorePlacement() {
  // The normal geometry is the client's: its frame starts the frame's
  // margins further up and left, as x() and y() do for a normal window.
  const bool restored = !isMaximized() && !isMinimized();
  // A maximized or minimized window stores its normal place. With normalGeometry() starting at 104
  // and a left margin of 4, OrgX becomes 100, the frame position ApplyPlacement expects.
  const QRect placed = restored ? geometry() : normalGeometry();
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  settings_.OrgX = restored ? x() : placed.x() - frame.left();
  settings_.OrgY = restored ? y() : placed.y() - frame.top();
  settings_.OrgWidth = placed.width();
  settings_.OrgHeight = placed.height();
  if (contacts_) contacts_->StorePlacement();
}

void MainWindow::LayoutChildren() {
  // Each bar takes its strip from what remains, so the order of the calls matters, and the list
  // gets the rest.
  BarRect remaining{0, 0, client_->width(), client_->height()};
  toolbar_->Layout(remaining, true);
  columns_->Layout(remaining, true);
  status_->Layout(remaining, true);
  list_->setGeometry(remaining.left, remaining.top, remaining.right - remaining.left,
                     std::max(0, remaining.bottom - remaining.top));
}

void MainWindow::RepaintChildren() {
  toolbar_->update();
  columns_->update();
  status_->update();
  list_->viewport()->update();
}

void MainWindow::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timerId_) {
    QMainWindow::timerEvent(event);
    return;
  }
  RefreshStatusBar();
  if (firstTick_) {
    firstTick_ = false;
    if (settings_.InfoVisible) Dispatch(Command::ContactWindow);
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  Shutdown();
  event->accept();
}

void MainWindow::Shutdown() {
  // Shutdown is reached from closeEvent, from aboutToQuit and from the destructor, so it can be
  // called several times in a run. The flag is set first, so nothing below is repeated, even if a
  // step leads back here.
  if (shutDown_) return;
  shutDown_ = true;
  if (help_) help_->close();
  link_.Disconnect();
  // StorePlacement only fills settings_, so it must come before SaveSettings and while the
  // window's geometry can still be read.
  StorePlacement();
  ReleasePhoneData(state_, &linkUi_, &clock_);
  if (timerId_ != 0) killTimer(timerId_);
  timerId_ = 0;
  // The override cursor belongs to the whole application and would outlast the window.
  LeaveHelpMode();
  SaveSettings(settings_);
}

}  // namespace kavlor
