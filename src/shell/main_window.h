#pragma once
// The program's frame: the main window with its menu, accelerators,
// toolbar, column bar, status bar and list, the command table every command
// goes through, the one-second timer and the context help mode.
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desk/app_state.h"
#include "desk/desk_session.h"
#include "desk/desk_ui.h"
#include "encoding/text.h"
#include "link/link_ui.h"
#include "shell/command_table.h"
#include "shell/help_window.h"
#include "views/list_window.h"
#include "windows/contact_window.h"

class QMenu;
class QAction;

namespace kavlor {

class ColumnBar;
class DateTimeSource;
class GuiLinkUi;
class PhoneLink;
class StatusBar;
class Toolbar;
class UserDialogs;
struct Settings;

// " Verze 1.56": a blank, text 0, a blank and the version.
Text VersionText();
// "Kavlor desk " + VersionText().
Text MainCaption();

// The frame's own state; the views' display state is in AppState.
struct DisplayState {
  bool HelpMode = false;
  int StartDay = 0, StartMonth = 0, StartYear = 0;
};

// What the main window works with; all of it outlives the window.
struct FrameParts {
  Settings& settings;
  PhoneLink& link;
  GuiLinkUi& linkUi;
  UserDialogs& dialogs;
  const DateTimeSource& clock;
};

class MainWindow final : public QMainWindow, public ConnectionObserver, public DeskUi {
  Q_OBJECT
 public:
  // Loads the settings of the current profile from `programDir`.
  MainWindow(FrameParts parts, const std::string& programDir);
  ~MainWindow() override;

  // Placement at OrgX, OrgY, OrgWidth × OrgHeight (within the screen), the
  // start date, the first paint and the timer.
  void SetUp();
  // The device opened instead of the configured one (the demo phone).
  void SetDeviceOverride(const std::string& device);
  const std::string& DeviceOverride() const { return deviceOverride_; }
  // The link takes Port, Speed and Device (or the override) from the settings.
  void ApplyLinkSettings();
  // What the window works with, for the commands that plug in.
  const FrameParts& Parts() const { return parts_; }
  // The normal position and size into OrgX .. OrgHeight (and the contact
  // window's into InfoOrgX ..), as before a save.
  void StorePlacement();
  // Moves the window to OrgX, OrgY, OrgWidth × OrgHeight, as far as the
  // screen allows, and an open contact window to its place.
  void ApplyPlacement();

  CommandTable& Commands() { return commands_; }
  // Runs a command as the menu would; in help mode opens the help instead.
  void Dispatch(Command command);
  bool CommandEnabled(Command command) const;

  // DeskUi: the link's interface (GuiLinkUi), the dialogs, the bars.
  void ShowError(const Text& text) override;
  void ShowNotice(const Text& text) override;
  void ShowProgress(const Text& text) override;
  void Yield() override;
  bool EscapePressed() override;
  void RefreshStatusBar() override;
  void ShowBusy() override;
  void HideBusy() override;
  // OK and Cancel with the question icon when `text` ends with "?", OK with
  // the stop icon for "!", else OK with the information icon. 1 for OK.
  int AskUser(const Text& caption, const Text& text) override;
  std::optional<Text> AskText(const InputBoxTexts& texts) override;
  std::optional<std::string> AskPin(const Text& codeName) override;
  std::optional<PukCodes> AskPuk(const Text& pukName, const Text& newPinName) override;
  // The list's rows built anew, the bars and the list repainted.
  void DataChanged(ViewKind view) override;
  void EnterHelpMode();
  void LeaveHelpMode();
  void OpenHelp(const char* page);

  DisplayState& Display() { return display_; }
  // The session: the data lists, the selection, the current view and the
  // commands' work on them.
  DeskSession& Session() { return session_; }
  AppState& State() { return session_.State(); }
  // Makes `view` current: reads what it lacks, then shows its rows.
  void ShowView(ViewKind view);
  // `Command::Reload`: every list released (the local phonebook saved) and the
  // current view read again.
  void Reload();
  ContactWindow* Contacts() const { return contacts_; }
  Toolbar* ToolBarWidget() const { return toolbar_; }
  ColumnBar* Columns() const { return columns_; }
  StatusBar* Status() const { return status_; }
  ListWindow* List() const { return list_; }
  HelpWindow* Help() const { return help_; }
  QDialog* BusyWindow() const { return busy_; }
  QDialog* ConnectWindow() const { return connect_; }
  // The menu item of a command; nullptr when the menu has none.
  QAction* MenuAction(Command command) const;
  int TimerId() const { return timerId_; }
  // Repaints the bars and the list.
  void RepaintChildren();

  // ConnectionObserver
  void AttemptStarted() override;
  void AttemptEnded() override;
  void StateChanged() override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenu();
  // Greys the items whose commands cannot run.
  void RefreshMenu();
  void AddMenuItems(QMenu* menu, const struct MenuNode& popup);
  void LoadAccelerators();
  void RegisterFrameCommands();
  void RegisterViewCommands();
  void ToggleContactWindow();
  void ChooseColour(int32_t& setting);
  void ChooseFont();
  void ShowAbout();
  void LayoutChildren();
  void ReadStartDate();
  void Shutdown();
  bool TakeAccelerator(QObject* watched, QEvent* event);

  FrameParts parts_;
  Settings& settings_;
  PhoneLink& link_;
  GuiLinkUi& linkUi_;
  UserDialogs& dialogs_;
  const DateTimeSource& clock_;
  CommandTable commands_;
  DisplayState display_;
  DeskSession session_;
  AppState& state_;
  std::map<Command, QAction*> menuActions_;
  std::vector<std::pair<QKeyCombination, Command>> accelerators_;
  std::string deviceOverride_;
  QWidget* client_ = nullptr;
  Toolbar* toolbar_ = nullptr;
  ColumnBar* columns_ = nullptr;
  StatusBar* status_ = nullptr;
  ListWindow* list_ = nullptr;
  QPointer<HelpWindow> help_;
  QPointer<ContactWindow> contacts_;
  QPointer<QDialog> busy_;
  QPointer<QDialog> connect_;
  int timerId_ = 0;
  bool firstTick_ = true;
  bool shutDown_ = false;
};

}  // namespace kavlor
