// The frame: caption, children and layout, menu texts and accelerators,
// the command table, the status panes and the timer, colours, help mode,
// and shutdown saving the settings.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimerEvent>

#include "controls/column_bar.h"
#include "controls/pictures.h"
#include "controls/qt_text.h"
#include "controls/status_bar.h"
#include "controls/toolbar.h"
#include "encoding/code_page_1250.h"
#include "frame_fixture.h"
#include "gui_helpers.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// The tool bar takes 32 pixels and the column bar the next 16, so the list starts at y = 48 and
// gets what is left above the status bar. A change to either height moves the list's top and the
// rectangles expected here.
TEST_F(FrameTest, CaptionIconAndChildrenInTheirStrips) {
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Kavlor desk  Verze 1.56"));
  EXPECT_FALSE(window->windowIcon().isNull());
  window->resize(700, 500);
  window->show();
  // Resizing and showing take effect through events, so these are run before any geometry is read;
  // without this the children could still lie where they were created.
  QCoreApplication::processEvents();
  QWidget* client = window->centralWidget();
  EXPECT_EQ(window->ToolBarWidget()->geometry(), QRect(0, 0, client->width(), 32));
  EXPECT_EQ(window->Columns()->geometry(), QRect(0, 32, client->width(), 16));
  QRect status = window->Status()->geometry();
  // The status bar starts one pixel left of the client area, so its leftmost column is cut off.
  EXPECT_EQ(status.left(), -1);
  // QRect::bottom() is top + height - 1. In a client 460 pixels high the last visible row is 459,
  // while the bar must end at 460, so it overhangs the bottom edge by one pixel too.
  EXPECT_EQ(status.bottom(), client->height());
  EXPECT_EQ(window->List()->geometry(), QRect(0, 48, client->width(), status.top() - 48));
  EXPECT_EQ(window->List()->windowTitle(), QStringLiteral("Main"));
}

// The panes are checked twice: as the frame fills them at the start and after one timer tick with
// a changed clock and profile. The tick rewrites the time and the profile, empties pane 3 and
// leaves the date alone.
TEST_F(FrameTest, StatusBarShowsDateTimeConnectionAndProfileAndTheTimerRefreshesIt) {
  StatusBar* bar = window->Status();
  EXPECT_EQ(bar->PaneText(1), "5.3.2004");
  // The hour is padded with a blank to two places while the minutes keep their zero, so the text
  // is five characters long both here and for 14:30 below.
  EXPECT_EQ(bar->PaneText(2), " 9:07");
  EXPECT_EQ(bar->PaneText(4), Utf8ToCp1250("Odpojeno"));
  EXPECT_EQ(bar->PaneText(5), "KavlorDesk");

  // Pane 3 is filled by hand first, since otherwise its being empty after the tick would prove
  // nothing.
  bar->SetPaneText(3, "progress");
  // The clock moves to the next day as well as to another hour; that is what shows the date pane
  // being left alone by the tick.
  today.Set({2004, 3, 6, 14, 30, 5});
  settings.CurrentProfile = "Domov";
  // Qt gives 0 when a timer could not be started. The tick below carries the frame's own timer id
  // and is sent directly, so the test need not wait for real time to pass.
  ASSERT_NE(window->TimerId(), 0);
  QTimerEvent tick(window->TimerId());
  QCoreApplication::sendEvent(window.get(), &tick);
  EXPECT_EQ(bar->PaneText(1), "5.3.2004");  // the start date
  EXPECT_EQ(bar->PaneText(2), "14:30");
  EXPECT_TRUE(bar->PaneText(3).empty());
  EXPECT_EQ(bar->PaneText(5), "Domov");
}

// One expected menu item. The text is UTF-8 and is turned into a QString only when it is compared.
struct MenuRow {
  const char* name;
  Command command;
  const char* text;
};

// A key named at the end of a text is part of the text itself, set off by blanks or, for Contents,
// by a tab. The comparison is exact, so one blank more or less, or a moved ampersand, fails the
// row. The keys that work are listed separately in kKeyRows.
const MenuRow kMenuRows[] = {
    {"Contents", Command::HelpContents, "O&bsah\tF1"},
    {"Print", Command::Print, "Vy&tiskni..."},
    {"PrintSetup", Command::PrintSetup, "N&astavení způsobu tisku..."},
    {"About", Command::About, "&O programu..."},
    {"DeviceInfo", Command::ShowDeviceInfo, "Základní informace            Alt+I"},
    {"Networks", Command::ShowNetworks, "Přehled sítí                        Alt+N"},
    {"Messages", Command::ShowMessages, "SMS zprávy                       Alt+S"},
    {"LocalList", Command::ShowLocalPhonebook, "Lokální telefonní seznam   Alt+L"},
    {"PhoneList", Command::ShowPhonePhonebook, "Telefonní seznam mobilu   Alt+M"},
    {"Calls", Command::ShowCallLists, "Hovory                              Alt+H"},
    {"Connect", Command::Connect, "&Připojit / odpojit         Ctrl+P"},
    {"Reload", Command::Reload, "&Znovu načíst data                   Alt+O"},
    {"PhoneToLocal", Command::PhoneToLocal, "Seznamy mobilu -> Lokální seznam"},
    {"LocalToPhone", Command::LocalToPhone, "Lokální seznam -> Seznamy mobilu"},
    {"Melodies", Command::Melodies, "Melodie                        Ctrl+M"},
    {"SwitchOff", Command::SwitchPhoneOff, "&Vypnout telefon        Ctrl+Y"},
    {"Language", Command::PhoneLanguage, "Volba jazyka"},
    {"Port", Command::PortSettings, "&Komunikace"},
    {"Locks", Command::Locks, "Zámky a blokace         Ctrl+B"},
    {"Logos", Command::Logos, "Loga                            Ctrl+L"},
    {"Clock", Command::SetPhoneClock, "Synchronizace datumu a času"},
    {"Bts", Command::CellLog, "Logování BTS"},
    {"Dial", Command::Dial, "Zavolat                      Ctrl+V"},
    {"HangUp", Command::HangUp, "Položit"},
    {"New", Command::NewItem, "Nová položka             Insert"},
    {"Edit", Command::EditItem, "Úprava položky          Ctrl+E"},
    {"Delete", Command::DeleteItem, "Smazat položku          Delete"},
    {"Forwarding", Command::Forwarding, "Přesměrování              Ctrl+F"},
    {"Appointments", Command::ShowAppointments, "Schůzky                             Alt+O"},
    {"SendCalendar", Command::SendCalendar, "Odeslat kalendář                     Ctrl+F2"},
    {"SendPhonebook", Command::SendPhonebook, "Odeslat telefonní seznam ...   F2"},
    {"SendOperators", Command::SendOperators, "Odelat preferované operátory"},
    {"Sms", Command::ComposeSms, "Odeslat zprávu SMS   Ctrl+S"},
    {"Prefix", Command::AddPrefix, "Doplnit čísla o mezinárodní předvolbu"},
    {"Export", Command::Export, "Export ..."},
    {"DeleteDialled", Command::DeleteDialled, "Smazat volaná čísla"},
    {"Options", Command::Preferences, "&Volby"},
    {"LocalFile", Command::ChangeLocalFile, "Změnit lokální adresář"},
    {"Import", Command::ImportLocal, "Import..."},
    {"NewProfile", Command::NewProfile, "Nový profil"},
    {"DeleteProfile", Command::DeleteProfile, "Smazat profil"},
    {"ChangeProfile", Command::ChangeProfile, "Změnit profil"},
    {"Contacts", Command::ContactWindow, "Kontakty"},
    {"ImportCards", Command::ImportCards, "Import vizitek"},
    {"ExportCards", Command::ExportCards, "Export vizitek"},
    {"Font", Command::Font, "&Font"},
    {"SelectedBack", Command::SelectionBackColour, "Podklad vybrané položky"},
    {"SelectedText", Command::SelectionTextColour, "Barva vybrané položky"},
    {"RowNumber", Command::RowNumberColour, "Pořadové číslo"},
    {"Name", Command::NameColour, "&Jméno, typ schůzky"},
    {"Number", Command::NumberColour, "Číslo, datum a čas, stát"},
    {"SmsNumber", Command::FifthColumnColour, "Číslo v SMS, číslo sítě, opakování"},
    {"Index", Command::IndexColour, "Index v telefonu"},
    {"Text", Command::WrappedTextColour, "Zpráva, popis"},
    {"Exit", Command::Exit, "&Konec                        Alt+X"},
};

// The fixture brings up a new frame for each row, so no row sees a menu changed by another.
class MenuTextTest : public FrameTest, public testing::WithParamInterface<MenuRow> {};

TEST_P(MenuTextTest, ItemTextIsExact) {
  QAction* action = window->MenuAction(GetParam().command);
  // A command without a menu item ends the row here, before the null action would be dereferenced.
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), QString::fromUtf8(GetParam().text));
  // The keys are the accelerator table's, never the item's.
  EXPECT_TRUE(action->shortcut().isEmpty());
}

// CaseName() supplies the last part of each test's name. GoogleTest wants these names unique
// within the suite and made of letters, digits and underscores, which a new row has to respect.
INSTANTIATE_TEST_SUITE_P(Items, MenuTextTest, testing::ValuesIn(kMenuRows), CaseName());

// Other tests reach menus by their position in this list, 0 for the first and 4 for the commands
// menu, so a changed order breaks them as well.
TEST_F(FrameTest, MenuBarHoldsTheSevenMenusInOrder) {
  QStringList titles;
  for (QAction* action : window->menuBar()->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{QString::fromUtf8("&Soubor"), QString::fromUtf8("Úpr&avy"),
                                 QString::fromUtf8("Přenos"), QString::fromUtf8("&Zobrazit"),
                                 QString::fromUtf8("Povely"), QString::fromUtf8("Nas&tavení"),
                                 QString::fromUtf8("&Nápověda")}));
  QMenu* file = window->menuBar()->actions()[0]->menu();
  ASSERT_NE(file, nullptr);
  QStringList items;
  for (QAction* action : file->actions()) {
    // Six characters are enough to tell the order, and the ampersand counts as one of them:
    // "&Připojit / odpojit" becomes "&Připo". Items that begin alike, such as the two "Změnit"
    // entries, are told apart here only by their place.
    items << (action->isSeparator() ? QStringLiteral("-") : action->text().left(6));
  }
  EXPECT_EQ(items.join(QLatin1Char('|')),
            QString::fromUtf8("&Připo|Logová|Změnit|Vizitk|Import|Export|-|Nový p|Změnit|"
                              "Smazat|-|Vy&tis|N&asta|-|Zavola|Položi|&Vypno|&Konec"));
}

// One accelerator: a key with its exact modifiers and the command it must run.
struct KeyRow {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  Command command;
};

// Home and End run the same command with and without Ctrl, so each needs two rows. With Left and
// Right, Ctrl turns a small step into a page, so there the two rows name different commands.
const KeyRow kKeyRows[] = {
    {"Up", Qt::Key_Up, Qt::NoModifier, Command::LineUp},
    {"Down", Qt::Key_Down, Qt::NoModifier, Command::LineDown},
    {"Left", Qt::Key_Left, Qt::NoModifier, Command::ScrollLeft},
    {"Right", Qt::Key_Right, Qt::NoModifier, Command::ScrollRight},
    {"PageDown", Qt::Key_PageDown, Qt::NoModifier, Command::PageDown},
    {"PageUp", Qt::Key_PageUp, Qt::NoModifier, Command::PageUp},
    {"CtrlLeft", Qt::Key_Left, Qt::ControlModifier, Command::PageLeft},
    {"CtrlRight", Qt::Key_Right, Qt::ControlModifier, Command::PageRight},
    {"Home", Qt::Key_Home, Qt::NoModifier, Command::ScrollToTop},
    {"CtrlHome", Qt::Key_Home, Qt::ControlModifier, Command::ScrollToTop},
    {"End", Qt::Key_End, Qt::NoModifier, Command::ScrollToEnd},
    {"CtrlEnd", Qt::Key_End, Qt::ControlModifier, Command::ScrollToEnd},
    {"AltI", Qt::Key_I, Qt::AltModifier, Command::ShowDeviceInfo},
    {"AltN", Qt::Key_N, Qt::AltModifier, Command::ShowNetworks},
    {"AltS", Qt::Key_S, Qt::AltModifier, Command::ShowMessages},
    {"AltL", Qt::Key_L, Qt::AltModifier, Command::ShowLocalPhonebook},
    {"AltM", Qt::Key_M, Qt::AltModifier, Command::ShowPhonePhonebook},
    {"AltH", Qt::Key_H, Qt::AltModifier, Command::ShowCallLists},
    {"CtrlC", Qt::Key_C, Qt::ControlModifier, Command::Connect},
    {"CtrlM", Qt::Key_M, Qt::ControlModifier, Command::Melodies},
    {"CtrlY", Qt::Key_Y, Qt::ControlModifier, Command::SwitchPhoneOff},
    {"CtrlB", Qt::Key_B, Qt::ControlModifier, Command::Locks},
    {"CtrlL", Qt::Key_L, Qt::ControlModifier, Command::Logos},
    {"CtrlV", Qt::Key_V, Qt::ControlModifier, Command::Dial},
    {"Insert", Qt::Key_Insert, Qt::NoModifier, Command::NewItem},
    {"CtrlE", Qt::Key_E, Qt::ControlModifier, Command::EditItem},
    {"Delete", Qt::Key_Delete, Qt::NoModifier, Command::DeleteItem},
    {"CtrlF", Qt::Key_F, Qt::ControlModifier, Command::Forwarding},
    {"AltO", Qt::Key_O, Qt::AltModifier, Command::ShowAppointments},
    {"CtrlF2", Qt::Key_F2, Qt::ControlModifier, Command::SendCalendar},
    {"F2", Qt::Key_F2, Qt::NoModifier, Command::SendPhonebook},
    {"CtrlS", Qt::Key_S, Qt::ControlModifier, Command::ComposeSms},
    {"AltX", Qt::Key_X, Qt::AltModifier, Command::Exit},
    {"F1", Qt::Key_F1, Qt::NoModifier, Command::HelpContents},
    {"ShiftF1", Qt::Key_F1, Qt::ShiftModifier, Command::HelpMode},
};

class AcceleratorTest : public FrameTest, public testing::WithParamInterface<KeyRow> {};

// Both events a real key stroke causes are sent to the list's viewport, the place where the focus
// would normally be. Qt sends ShortcutOverride first; accepting it tells Qt to deliver the key as
// a plain key press instead of looking for a matching shortcut.
TEST_P(AcceleratorTest, KeyRunsItsCommandBeforeTheMenuSeesIt) {
  const KeyRow& row = GetParam();
  std::vector<Command> ran;
  // The handler only records the command, so rows such as Exit or Print can be run without their
  // real effects.
  window->Commands().Register(row.command, [&] { ran.push_back(row.command); });
  QWidget* target = window->List()->viewport();
  QKeyEvent override(QEvent::ShortcutOverride, row.key, row.modifiers);
  QCoreApplication::sendEvent(target, &override);
  EXPECT_TRUE(override.isAccepted());
  QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers);
  QCoreApplication::sendEvent(target, &press);
  // Comparing the whole vector also catches a command that runs twice, once for the override and
  // once for the press.
  EXPECT_EQ(ran, std::vector<Command>{row.command});
}

INSTANTIATE_TEST_SUITE_P(ShortCuts, AcceleratorTest, testing::ValuesIn(kKeyRows), CaseName());

// Modifiers must match exactly. Alt+S runs ShowMessages, but with Shift held as well it must run
// nothing, and neither must a plain Enter.
TEST_F(FrameTest, EnterAndShiftedLettersAreNoAccelerators) {
  std::vector<Command> ran;
  window->Commands().Register(Command::Melodies, [&] { ran.push_back(Command::Melodies); });
  window->Commands().Register(Command::ShowMessages, [&] { ran.push_back(Command::ShowMessages); });
  const std::pair<int, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier}};
  for (const auto& key : keys) {
    QKeyEvent press(QEvent::KeyPress, key.first, key.second);
    QCoreApplication::sendEvent(window->List()->viewport(), &press);
  }
  EXPECT_TRUE(ran.empty());
}

TEST_F(FrameTest, CommandsWithoutTheirCodeAreDisabledEverywhere) {
  // A command of the Commands menu whose window comes later: its item is
  // greyed and its button and key do nothing.
  std::optional<Command> later;
  // The loop keeps the last of the three candidates that has no handler. Once all three are
  // registered there is nothing left to test, and the test is skipped rather than failed.
  for (Command command : {Command::Locks, Command::SetPhoneClock, Command::DeleteDialled}) {
    if (!window->Commands().Has(command)) later = command;
  }
  if (!later) GTEST_SKIP() << "every command has its code";
  EXPECT_FALSE(window->CommandEnabled(*later));
  QMenu* commands = window->menuBar()->actions()[4]->menu();
  // Emitting the signal runs what opening the menu would run, without putting a popup on the
  // screen. The item's state is read after it because a menu may bring its items up to date only
  // when it is about to be shown.
  emit commands->aboutToShow();
  EXPECT_FALSE(window->MenuAction(*later)->isEnabled());
  EXPECT_TRUE(window->MenuAction(Command::About)->isEnabled());
  EXPECT_TRUE(window->MenuAction(Command::Connect)->isEnabled());
}

// A drag of a column edge and a click on a column both reach the frame as posted events, so the
// settings and the sort key are read only after those events have been delivered.
TEST_F(FrameTest, ColumnBarCommandsCopyTheEdgesAndTheSortColumn) {
  window->resize(700, 400);
  window->show();
  QCoreApplication::processEvents();
  ColumnBar* bar = window->Columns();
  // The move without a button comes first because the bar decides from it whether the next press
  // takes hold of an edge or counts as a click on a column.
  Move(bar, {75, 6});
  Press(bar, {75, 6});
  // The pointer goes from 75 to 38, which is 37 pixels to the left, with the button held. The edge
  // ends at 41, not at the pointer's 38.
  Move(bar, {38, 6}, Qt::LeftButton);
  Release(bar, {38, 6});
  // Delivers the events waiting for the frame. Without this the three settings could still hold
  // the positions from before the drag.
  QCoreApplication::sendPostedEvents(window.get());
  EXPECT_EQ(settings.PosCol3, 41);
  EXPECT_EQ(settings.PosCol4, 191);
  EXPECT_EQ(settings.PosCol6, 511);

  bar->ShowSortMarks(true);
  Move(bar, {450, 6});   // off the edge: a click now sorts instead of dragging
  Press(bar, {450, 6});  // position 5 cannot sort
  // With the edges now at 41 and 191, x = 150 falls between them and selects sort key 3. The press
  // at 450 just before must not leave a key of its own.
  Press(bar, {150, 6});
  QCoreApplication::sendPostedEvents(window.get());
  EXPECT_EQ(window->State().SortKey, 3);
}

// The dialog is replaced by the fixture's: NextColour is what the user would choose, an empty one
// means Cancel, and OfferedColour is the colour the dialog was opened with.
TEST_F(FrameTest, ColourCommandsOfferTheCurrentColourAndKeepItOnCancel) {
  // The custom colours belong to QColorDialog as a whole and not to one dialog, so they can be
  // read here before any colour command has run.
  EXPECT_EQ(QColorDialog::customColor(1), QColor(0, 0, 127));
  EXPECT_EQ(QColorDialog::customColor(7), QColor(192, 192, 192));
  EXPECT_EQ(QColorDialog::customColor(15), QColor(255, 255, 255));
  dialogs.NextColour = QColor(10, 20, 30);
  window->Dispatch(Command::SelectionBackColour);
  EXPECT_EQ(dialogs.OfferedColour, QColor(255, 255, 0));
  // Colours are stored as one number with red in the lowest byte, then green, then blue: 10 + 20 *
  // 256 + 30 * 65536 = 1971210.
  EXPECT_EQ(settings.KEY_ColorBK, 10 | 20 << 8 | 30 << 16);
  dialogs.NextColour.reset();
  window->Dispatch(Command::IndexColour);
  EXPECT_EQ(dialogs.OfferedColour, QColor(0, 0, 128));
  // 8388608 is 128 * 65536, blue 128 alone, the same colour as was offered. So Cancel has left the
  // stored number as it was.
  EXPECT_EQ(settings.KEY_Color6, 8388608);
}

// The font is kept in the fields of a Windows logical font. There a negative height means the
// height of the characters without the extra leading, so 14 pixels become -14, and bold is weight
// 700.
TEST_F(FrameTest, TheChosenFontIsStoredAsLogicalFontKeysAndReadBack) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(14);
  font.setBold(true);
  font.setItalic(true);
  dialogs.NextFont = font;
  window->Dispatch(Command::Font);
  EXPECT_TRUE(settings.FontChosen);
  EXPECT_EQ(settings.lfHeight, -14);
  EXPECT_EQ(settings.lfWeight, 700);
  EXPECT_EQ(settings.lfItalic, 1);
  EXPECT_EQ(settings.lfFaceName, "DejaVu Sans Mono");
  // The list's vertical unit must equal the new font's line height at once, or its rows would be
  // spaced for the old font.
  EXPECT_EQ(window->List()->Units().height(), QFontMetrics(font).height());
  // Cancel changes nothing.
  dialogs.NextFont.reset();
  window->Dispatch(Command::Font);
  EXPECT_EQ(settings.lfHeight, -14);
}

// Help mode lasts for one action. The test enters it three times and leaves it by a command, by a
// click in the list and by Escape.
TEST_F(FrameTest, HelpModeTakesTheNextCommandOrClickAndEscapeLeavesIt) {
  std::vector<Command> ran;
  window->Commands().Register(Command::About, [&] { ran.push_back(Command::About); });
  window->Dispatch(Command::HelpMode);
  EXPECT_TRUE(window->Display().HelpMode);
  window->Dispatch(Command::About);
  // The command is used up to choose a help page, so its handler must not run. The second About
  // below, sent after the mode has ended, does run it.
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(window->Display().HelpMode);
  ASSERT_NE(window->Help(), nullptr);
  EXPECT_EQ(window->Help()->Page(), QUrl(QString::fromLatin1(kHelpContents)));
  EXPECT_TRUE(window->Help()->isVisible());
  window->Dispatch(Command::About);
  EXPECT_EQ(ran, std::vector<Command>{Command::About});

  window->Dispatch(Command::HelpMode);
  Press(window->List()->viewport(), {20, 20});
  EXPECT_FALSE(window->Display().HelpMode);

  window->Dispatch(Command::HelpMode);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(window->List()->viewport(), &escape);
  EXPECT_FALSE(window->Display().HelpMode);
  // Qt keeps override cursors on a stack for the whole application, so each one set must be
  // restored once. A null pointer after three rounds shows that none was left behind.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FrameTest, F1InAnOpenMenuChoosesTheItemInHelpMode) {
  std::vector<Command> ran;
  window->Commands().Register(Command::Connect, [&] { ran.push_back(Command::Connect); });
  window->show();
  QMenu* file = window->menuBar()->actions()[0]->menu();
  // popup() returns at once, unlike exec(), which would hold the test until the menu closed. The
  // active item is then set by hand, as the arrow keys or the mouse would do it.
  file->popup(QPoint(0, 0));
  file->setActiveAction(window->MenuAction(Command::Connect));
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(file, &f1);
  // F1 works in two steps: the mode is on as soon as the key is handled, but the item is chosen
  // only when the events run below. That choice opens help, ends the mode and leaves the Connect
  // handler uncalled.
  EXPECT_TRUE(window->Display().HelpMode);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(window->Display().HelpMode);
  ASSERT_NE(window->Help(), nullptr);
  EXPECT_TRUE(window->Help()->isVisible());
}

TEST_F(FrameTest, TheBusyWindowOpensOnceAndTheConnectionStateClosesIt) {
  window->ShowBusy();
  QDialog* busy = window->BusyWindow();
  ASSERT_NE(busy, nullptr);
  EXPECT_EQ(busy->windowTitle(), QString::fromUtf8("Komunikace s telefonem"));
  // A second call while the window is open must keep the same dialog; the pointer comparison would
  // show a new one.
  window->ShowBusy();
  EXPECT_EQ(window->BusyWindow(), busy);
  window->StateChanged();
  // The closed dialog is deleted later through a DeferredDelete event, which processEvents() would
  // not carry out here. Sending these events explicitly makes the deletion happen before the
  // pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->BusyWindow(), nullptr);
}

// A question mark gives a question with OK and Cancel, an exclamation mark a stop box with OK
// alone, and any other ending, as in "Hotovo", an information box. A caller therefore chooses the
// box by how it words its text.
TEST_F(FrameTest, AskUserFollowsTheLastCharacterOfTheText) {
  dialogs.NextButton = kButtonCancel;
  EXPECT_EQ(window->AskUser("Dotaz", "Smazat?"), kButtonCancel);
  window->AskUser("Chyba", "Nelze!");
  window->AskUser("Info", "Hotovo");
  ASSERT_EQ(dialogs.Boxes.size(), 3u);
  EXPECT_EQ(dialogs.Boxes[0].icon, BoxIcon::Question);
  EXPECT_EQ(dialogs.Boxes[0].buttons, BoxButtons::OkCancel);
  EXPECT_EQ(dialogs.Boxes[1].icon, BoxIcon::Stop);
  EXPECT_EQ(dialogs.Boxes[1].buttons, BoxButtons::Ok);
  EXPECT_EQ(dialogs.Boxes[2].icon, BoxIcon::Information);
}

// Positions are counted in units, not pixels: x in steps across and y in rows. Two line-downs give
// (0, 2), and one scroll to the right then gives (5, 2).
TEST_F(FrameTest, ScrollingCommandsMoveTheListsScroller) {
  window->resize(640, 480);
  window->show();
  QCoreApplication::processEvents();
  ListWindow* list = window->List();
  for (int index = 1; index <= 200; ++index) {
    PhonebookEntry entry;
    entry.Index = static_cast<int16_t>(index);
    window->State().Local->Entries.Insert(entry);
  }
  // The entries went straight into the phonebook, so the list has to be refreshed to count them
  // before it can scroll through them.
  list->Refresh();
  window->Dispatch(Command::LineDown);
  window->Dispatch(Command::LineDown);
  EXPECT_EQ(list->Position(), QPoint(0, 2));
  window->Dispatch(Command::ScrollRight);
  EXPECT_EQ(list->Position(), QPoint(5, 2));
  window->Dispatch(Command::PageDown);
  EXPECT_EQ(list->Position().y(), 2 + list->PageUnits().height());
  window->Dispatch(Command::ScrollToEnd);
  // Going to the end also takes x back from 5 to 0, which is why the whole point is compared.
  EXPECT_EQ(list->Position(), QPoint(0, list->Range().height()));
  window->Dispatch(Command::ScrollToTop);
  EXPECT_EQ(list->Position(), QPoint(0, 0));
  window->Dispatch(Command::LineUp);
  window->Dispatch(Command::ScrollLeft);
  // At the top left corner LineUp and ScrollLeft have nowhere to go, and the position must stay at
  // 0 rather than turn negative.
  EXPECT_EQ(list->Position(), QPoint(0, 0));
}

TEST_F(FrameTest, ShutdownStoresThePlacementAndSavesTheSettings) {
  window->show();
  window->move(40, 30);
  window->resize(720, 520);
  // This value is changed in memory alone, so finding it in the file shows that closing writes the
  // settings as a whole and not just the window's size.
  settings.PosCol2 = 44;
  window->close();
  // The frame is destroyed before the checks, so they see what its whole shutdown has left. The
  // settings belong to the fixture and outlive it.
  window.reset();
  EXPECT_EQ(settings.OrgWidth, 720);
  EXPECT_EQ(settings.OrgHeight, 520);
  QFile file(folder.filePath(QStringLiteral("Kavlor.ini")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray content = file.readAll();
  EXPECT_TRUE(content.contains("OrgWidth=720")) << content.constData();
  EXPECT_TRUE(content.contains("PosCol2=44"));

  Settings loaded;
  // Reading the file back into fresh settings shows that the loader understands what was written,
  // beyond the text merely being there.
  EXPECT_TRUE(LoadSettings(loaded, ProgramFolder()));
  EXPECT_EQ(loaded.OrgHeight, 520);
}

TEST_F(FrameTest, APictureOfTheMainWindowIsSavedForReview) {
  window->resize(700, 420);
  window->show();
  QCoreApplication::processEvents();
  window->Status()->SetPaneText(3, Utf8ToCp1250("Čtu položku 12"));
  QPixmap picture = window->grab();
  // A pixmap's size is in device pixels and a window's in logical ones, so this holds at a scale
  // factor of 1.
  EXPECT_EQ(picture.size(), window->size());
  EXPECT_TRUE(picture.save(QStringLiteral(KAVLOR_BIN_DIR "/main_window.png")));
}

TEST(Pictures, EveryBitmapRendersAtItsSize) {
  for (const PictureInfo& info : AllPictures()) {
    QPixmap pixmap = Picture(info.name);
    ASSERT_FALSE(pixmap.isNull()) << info.name;
    EXPECT_EQ(pixmap.size(), info.size) << info.name;
    QImage image = pixmap.toImage();
    // A picture that failed to draw could still have the right size, so the pixels that are not
    // fully transparent are counted. More than an eighth must be drawn: for 20 × 20 pixels, more
    // than 50 of 400.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
    }
    EXPECT_GT(drawn, image.width() * image.height() / 8) << info.name;
  }
  // An unknown name gives a null pixmap, so callers can test for it.
  EXPECT_TRUE(Picture("NoSuchPicture").isNull());
  EXPECT_EQ(Picture(501).size(), QSize(20, 20));
  EXPECT_FALSE(ProgramIcon("ICON_KALENDAR").isNull());
  // Qt reports this shape for a cursor made from a picture; a standard cursor would report its own
  // shape.
  EXPECT_EQ(HelpCursor().shape(), Qt::BitmapCursor);
}

}  // namespace
}  // namespace kavlor
