// The seven views against the simulated phone: what each shows, the
// selection and the pop-up menu, reading once per reload, and the local
// list kept safe when the phone's list would replace it.
#include <gtest/gtest.h>

#include <QFile>

#include "gui_helpers.h"
#include "sim/messages.h"
#include "unit/texts/named_case.h"
#include "views_fixture.h"

namespace kavlor {
namespace {

// `expected` appears in `rows` in this order, each as a whole row.
testing::AssertionResult ShowsInOrder(const std::vector<std::string>& rows,
                                      const std::vector<std::string>& expected) {
  // The position only moves forward, so other rows may stand between the expected ones, but a row
  // expected twice needs two matches.
  size_t at = 0;
  for (const std::string& row : expected) {
    while (at < rows.size() && rows[at] != row) ++at;
    if (at == rows.size()) {
      // The failure prints the rows shown, since the missing text alone would not tell a changed
      // row from a wrong order.
      std::string all;
      for (const std::string& shown : rows) all += "\n  " + shown;
      return testing::AssertionFailure() << "missing (in order) \"" << row << "\"; rows:" << all;
    }
    // Stepping past the match keeps one shown row from satisfying two equal expected rows.
    ++at;
  }
  return testing::AssertionSuccess();
}

// The rows are a selection in order, not the whole view; ShowsInOrder accepts others between them.
struct ViewCase {
  const char* name;
  Command command;
  std::vector<std::string> rows;
};

// Row numbers run on across the groups of a phonebook or call view: the call lists hold 2, 3 and 3
// entries, so the first one dialled from the SIM is number 9. The appointments are not ordered by
// date alone: the weekly one of 14.10. is number 4, after the single one of 18.10. with number 3.
const ViewCase kViewCases[] = {
    {"PhonePhonebook",
     Command::ShowPhonePhonebook,
     {"~Seznam z telefonu (29)", "", "~SIM/MT vlastní čísla  (1/2)",
      "1|tbDirON|Vlastní|+420603999888| |(1)", "", "~SIM pevná čísla  (2/10)",
      "~MT  adresář  (7/100)", "4|tbDirME|Babicka|+420739888999|tbVIP |(5)",
      "5|tbDirME|Günter Müller|+49301234567| |(6)", "~SIM adresář  (16/250)",
      "26|tbDirSM|Öko Servis|+420607666777| |(16)", "~Kontakty  (3/100)",
      "29|tbDirAD|Šťastný Jiří|+420602000002|tbVIP |(2)"}},
    {"CallLists",
     Command::ShowCallLists,
     {"~MT ztracená volání  (2/10)", "1|tbDirMC||+420608765432| |(1)",
      "2|tbDirMC|Maminka|+420777000111|tbVIP |(2)", "", "~MT přijatá volání  (3/10)", "",
      "~MT volaná čísla  (3/10)", "", "~SIM volaná čísla  (1/10)",
      "9|tbDirLD|Tomás Marek|+420602987654| |(1)"}},
    {"Messages",
     Command::ShowMessages,
     {"1|tbREC_UNREAD|+420603456789|15.3.2025 9:05:00| +420603456789|(2) SM ",
      "~Volej mi prosim, je to dulezite.", "",
      "~Příliš žluťoučký kůň úpěl ďábelské ódy. Čau, Řehoř",
      "4|tbREC_READ|+420602345678|16.3.2025 20:11:30| +420602345678|(4) SM  EMS",
      "5|tbREC_READ|+420605678901|18.3.2025 12:00:00| +420605678901|(7) SM  disp",
      "6|tbREC_READ|+420602345678|19.3.2025 22:15:45| +420602345678|(8) SM  potv",
      "7|tbREC_READ|Banka|20.3.2025 8:00:00| Banka|(3) ME ",
      "8|tbSTO_UNSENT|+420601234567|| +420601234567|(1) ME ",
      "9|tbSTO_SENT|+420602345678|| +420602345678|(2) ME  potv"}},
    {"DeviceInfo",
     Command::ShowDeviceInfo,
     {"1|tbInfoMobil|Výrobce|MOBILIX| |(-1)", "2||Model|MX35| |(-1)", "3||Verze firmware|21| |(-1)",
      "4|tbInfoBaterie|Kapacita baterie|75 %| |(-1)",
      "5|tbInfoSignal|Intenzita signálu|-79dB (-113..-51dB)| |(-1)",
      "6|tbInfoSit|Registrovaná síť|LAC=2AF8, CI=0D57| |(-1)", "-1||Registrace|Registrován| |(-1)",
      "7||Operátor|T-Mobile CZ| |(-1)", "-1||Volba sítě|Automatická| |(-1)",
      "8|tbInfoCisla|Sériové číslo IMEI|350123456789012| |(-1)",
      "9||Mezinár. číslo IMSI|230011234567890| |(-1)",
      "10|tbInfoSIM|Číslo SIM karty|89420011234567890123| |(-1)"}},
    {"Networks",
     Command::ShowNetworks,
     {"~Dostupné sítě", "1|tbOPER_USED|T-Mobile CZ|Česká republika| 23001|(-1)",
      "4|tbOPER_PROHIBITED|EUROTEL SK|Slovensko| 23102|(-1)", "", "~Preferovaní operátoři",
      "2|tbOPER_USEFUL|T-Mobile D|Německo| 26201|(2)", "", "~Známé sítě",
      "1|tbOPER_LIST|BEL PROXIMUS|Belgie| 20601|(-1)"}},
    {"Appointments",
     Command::ShowAppointments,
     {"1|tbCalMeeting|Setkání (Událost)|15.10.2002 9:00:00|tbCalAlarm Jednou|(1)", "~Porada v Brně",
      "", "2|tbCalCall|Volání (Událost)|16.10.2002 14:00:00|tbCalDisAlarm Jednou|(5)",
      "3|tbCalMemo|Poznámka (Úkol)|18.10.2002 17:00:00|tbCalAlarm Jednou|(6)",
      "4|tbCalMemo|Poznámka (Událost)|14.10.2002 7:30:00|tbCalDisAlarm Týdně  (pondělí,...)|(2)",
      "5|tbCalMemo|Poznámka (Událost)|20.10.2002 12:00:00|tbCalDisAlarm Měsíčně  (20.)|(3)"}},
};

class ViewShows : public ViewsTest, public testing::WithParamInterface<ViewCase> {};

// SetUp only names the port and opens no connection, so showing the view has to connect, read and
// build the rows within this one command.
TEST_P(ViewShows, ThePhonesData) {
  window->Dispatch(GetParam().command);
  EXPECT_TRUE(ShowsInOrder(Rows(), GetParam().rows));
  // The connection and the reading must both finish without a message or a question to the user.
  EXPECT_TRUE(dialogs.Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Demo, ViewShows, testing::ValuesIn(kViewCases), CaseName());

// The file lines are deliberately out of order. The view groups them by memory, strips the
// apostrophe in front of the number and shows "!" as the tbVIP picture.
TEST_F(ViewsTest, TheLocalListShowsItsFileWithCountsPerMemory) {
  WriteLocalFile(
      "\"SM\",2,\"Řehoř Šťastný\",\"'+420602111222\",\"!\",145\r\n"
      "\"ME\",1,\"Adam\",\"'+420603000111\",\" \",145\r\n"
      "\"SM\",1,\"Bára\",\"'+420601000222\",\" \",145\r\n");
  EXPECT_TRUE(ShowsInOrder(
      Rows(), {"~Lokální seznam (3)", "", "~MT  adresář  (1)", "1|tbDirME|Adam|+420603000111| |(1)",
               "", "~SIM adresář  (2)", "2|tbDirSM|Bára|+420601000222| |(1)",
               "3|tbDirSM|Řehoř Šťastný|+420602111222|tbVIP |(2)"}));
  EXPECT_TRUE(phone.Commands().empty());  // the local list needs no phone
}

// The selected codes are the exact sequence of memory selections expected, so a memory left out by
// a setting must not be selected at all.
struct NoLoadCase {
  const char* name;
  bool noLoadOn;
  bool noLoadFd;
  std::vector<std::string> selected;
};

// The reading order differs from the display order: ME is read before FD, while the view lists the
// fixed numbers of the SIM above the telephone's own memory.
const NoLoadCase kNoLoadCases[] = {
    {"AllMemories", false, false, {"ON", "ME", "FD", "SM"}},
    {"NoLoadON", true, false, {"ME", "FD", "SM"}},
    {"NoLoadFD", false, true, {"ON", "ME", "SM"}},
};

class PhoneViewMemories : public ViewsTest, public testing::WithParamInterface<NoLoadCase> {};

TEST_P(PhoneViewMemories, AreReadInOrderOnceUntilTheReload) {
  // The settings must be in place before the first view command, because a later view command does
  // not read these memories again.
  settings.NoLoadON = GetParam().noLoadOn;
  settings.NoLoadFD = GetParam().noLoadFd;
  window->Dispatch(Command::ShowPhonePhonebook);
  std::vector<std::string> expected;
  for (const std::string& code : GetParam().selected)
    expected.push_back("AT+CPBS=\"" + code + "\"");
  // Comparing whole lists also catches a memory that is selected twice.
  EXPECT_EQ(Sent("AT+CPBS=\""), expected);
  // Each memory in ranges of positions, none one position a command.
  for (const std::string& read : Sent("AT+CPBR="))
    EXPECT_TRUE(read == "AT+CPBR=?" || read.find(',') != std::string::npos) << read;
  // Without this check the loop above would pass on an empty list of reads.
  EXPECT_FALSE(Sent("AT+CPBR=1,").empty());
  // The calls view reads its own memories; the phonebook ones are not read again.
  window->Dispatch(Command::ShowCallLists);
  window->Dispatch(Command::ShowPhonePhonebook);
  // Just the four call memories are added. The second visit to the phonebook view sends no further
  // selection.
  expected.insert(expected.end(),
                  {"AT+CPBS=\"MC\"", "AT+CPBS=\"RC\"", "AT+CPBS=\"DC\"", "AT+CPBS=\"LD\""});
  EXPECT_EQ(Sent("AT+CPBS=\""), expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, PhoneViewMemories, testing::ValuesIn(kNoLoadCases), CaseName());

// One line of the local file whose entry the simulated phone also covers, so replacing a list that
// holds only this line loses nothing and asks nothing.
const char kJana[] = "\"SM\",1,\"Jana Horáková\",\"'+420603123456\",\" \",145\r\n";
// An entry in position 40 that the phone's list does not cover. Its presence turns the replacement
// into a loss that needs the user's consent.
const char kOnlyLocal[] = "\"SM\",40,\"Jen lokálně\",\"'+420600000040\",\" \",145\r\n";

// Showing the phone's list also replaces the local one. The old file has to survive as ".bak",
// byte for byte, while the new file holds entries from the phone.
TEST_F(ViewsTest, ThePhoneListReplacesALocalListItCoversAndKeepsTheOldFile) {
  WriteLocalFile(kJana);
  window->Dispatch(Command::ShowPhonePhonebook);
  EXPECT_TRUE(dialogs.Boxes.empty());
  EXPECT_EQ(window->State().Local->Entries.size(), 29u);
  EXPECT_EQ(LocalFile(".bak"), kJana);
  EXPECT_NE(LocalFile().find("Öko Servis"), std::string::npos);
}

TEST_F(ViewsTest, LosingLocalEntriesIsAskedFirst) {
  WriteLocalFile(std::string(kJana) + kOnlyLocal);
  // The answer is set before the command, because the question comes up and is answered while
  // Dispatch runs.
  dialogs.NextButton = kButtonCancel;
  window->Dispatch(Command::ShowPhonePhonebook);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].caption, QString::fromUtf8("Dotaz"));
  EXPECT_EQ(dialogs.Boxes[0].buttons, BoxButtons::OkCancel);
  // Cancel must leave three things as they were: the list in memory, the file on disk and the
  // absence of a ".bak" file.
  EXPECT_EQ(window->State().Local->Entries.size(), 2u);
  EXPECT_EQ(LocalFile(), std::string(kJana) + kOnlyLocal);
  EXPECT_EQ(LocalFile(".bak"), "(none)");

  // After a reload the phone is read again and asked about again.
  dialogs.NextButton = kButtonOk;
  // The phone's list is still the current view, so the reload reads it again at once and the
  // question returns.
  window->Dispatch(Command::Reload);
  // Boxes keeps the earlier question too, so two means one new question.
  EXPECT_EQ(dialogs.Boxes.size(), 2u);
  EXPECT_EQ(window->State().Local->Entries.size(), 29u);
  EXPECT_EQ(LocalFile(".bak"), std::string(kJana) + kOnlyLocal);
}

TEST_F(ViewsTest, AReadCutShortReplacesNothing) {
  WriteLocalFile(kJana);
  // Connecting first keeps the commands of the connection out of the count, so the silence falls
  // within the reading of the phonebook.
  window->Dispatch(Command::Connect);
  ASSERT_TRUE(link.Connected);
  const int sent = static_cast<int>(phone.Commands().size());
  // The limit is counted from the commands already sent: if 8 were sent, it is set to 20. It must
  // fall before the end of the listing, or the read would be complete and replace the local list.
  phone.ChangeSwitches([sent](phonesim::Switches& s) { s.SilentAfter = sent + 12; });
  window->Dispatch(Command::ShowPhonePhonebook);
  EXPECT_EQ(window->State().Local->Entries.size(), 1u);
  EXPECT_EQ(LocalFile(), kJana);
  EXPECT_EQ(LocalFile(".bak"), "(none)");
  // ASSERT is needed here because back() on an empty list is undefined.
  ASSERT_FALSE(dialogs.Boxes.empty());
  EXPECT_EQ(
      dialogs.Boxes.back().text,
      QString::fromUtf8("Seznam z telefonu nebyl načten celý, lokální seznam zůstává beze změny."));
}

TEST_F(ViewsTest, ARefusedListingIsNoEmptyListAndIsReadAgain) {
  // The phone refuses just this listing, so the connection stays up and an empty result could be
  // mistaken for a phone without messages.
  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT^SMGL=4"; });
  window->Dispatch(Command::ShowMessages);
  ASSERT_FALSE(Rows().empty());
  EXPECT_EQ(Rows().front(), "~Telefon čtení odmítl, seznam není úplný.");
  // The count is taken after the refusal and compared with a later one, so the test does not
  // depend on how often a refused listing is tried.
  const size_t listings = Sent("AT^SMGL=4").size();
  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor.clear(); });
  // Leaving the view and returning does not repeat a read that succeeded. Here it must, because a
  // refused read does not count as done.
  window->Dispatch(Command::ShowLocalPhonebook);
  window->Dispatch(Command::ShowMessages);
  EXPECT_GT(Sent("AT^SMGL=4").size(), listings);
  EXPECT_TRUE(ShowsInOrder(Rows(), {"~Volej mi prosim, je to dulezite."}));
  EXPECT_NE(Rows().front(), "~Telefon čtení odmítl, seznam není úplný.");
}

TEST_F(ViewsTest, ARefusedMemoryKeepsTheLocalListUntilItIsRead) {
  WriteLocalFile(kJana);
  // One memory out of several is refused. The others are read, but an incomplete list must not
  // replace the local one.
  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT+CPBS=\"SM\""; });
  window->Dispatch(Command::ShowPhonePhonebook);
  EXPECT_EQ(Rows().front(), "~Telefon čtení odmítl, seznam není úplný.");
  EXPECT_EQ(LocalFile(), kJana);
  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor.clear(); });
  window->Dispatch(Command::ShowPhonePhonebook);  // only the refused memory is read again
  // One selection of ME over both visits shows that the good part was kept; the two of SM are the
  // refused one and the repeat.
  EXPECT_EQ(Sent("AT+CPBS=\"ME\"").size(), 1u);
  EXPECT_EQ(Sent("AT+CPBS=\"SM\"").size(), 2u);
  EXPECT_EQ(Rows().front(), "~Seznam z telefonu (29)");
  EXPECT_EQ(window->State().Local->Entries.size(), 29u);
}

// A noise line before every answer of one memory's selection: that answer
// is never taken for the phone's, the view says its list is not complete
// and the local list stays as it was.
TEST_F(ViewsTest, ANoisyLineShowsNoListAndReplacesNothing) {
  WriteLocalFile(kJana);
  phone.ChangeSwitches([](phonesim::Switches& s) {
    s.NoiseBefore = "AT+CPBS=\"SM\"";
    // The noise is not used up by the first answer, so the repeated question meets it as well and
    // the read has to give up.
    s.DamageTimes = 0;
  });
  window->Dispatch(Command::ShowPhonePhonebook);
  EXPECT_EQ(Sent("AT+CPBS=\"SM\"").size(), 2u);  // asked once more, never a third time
  ASSERT_FALSE(Rows().empty());
  EXPECT_EQ(Rows().front(), "~Odpověď telefonu neodpovídala dotazu, seznam není úplný.");
  EXPECT_EQ(LocalFile(), kJana);
}

TEST_F(ViewsTest, AListThatCannotBeSavedIsKeptByTheReload) {
  // The folder "chybí" does not exist, so the file cannot be created there and the save fails.
  settings.LocalPhoneDir = folder.filePath(QStringLiteral("chybí/seznam.csv")).toStdString();
  window->Reload();
  // The entry exists in memory alone. If the reload dropped the list after the failed save, it
  // would be lost.
  window->State().Local->Entries.Insert(MakeEntry(kMemorySM, 1, "Nová", "+420777123456"));
  window->Dispatch(Command::Reload);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].text, QString::fromUtf8("Soubor nelze vytvořit"));
  // The list is kept as it was in memory and shown, although nothing could be written or read at
  // that path.
  EXPECT_TRUE(ShowsInOrder(Rows(), {"~Lokální seznam (1)", "1|tbDirSM|Nová|+420777123456| |(1)"}));
}

TEST_F(ViewsTest, ReloadSavesTheLocalListFirst) {
  window->State().Local->Entries.Insert(MakeEntry(kMemorySM, 3, "Nová Žofie", "+420777123456"));
  window->Dispatch(Command::Reload);
  // The last two fields come from an entry that MakeEntry left at its defaults, hence the blank
  // and the 0 where other test lines have 145. The apostrophe in front of the number is added on
  // saving.
  EXPECT_EQ(LocalFile(), "\"SM\",3,\"Nová Žofie\",\"'+420777123456\",\" \",0\r\n");
  EXPECT_TRUE(
      ShowsInOrder(Rows(), {"~Lokální seznam (1)", "1|tbDirSM|Nová Žofie|+420777123456| |(3)"}));
}

TEST_F(ViewsTest, AGuessedNameIsShownButNeverStored) {
  // In list order: the empty name first.
  const std::string file =
      "\"SM\",2,\"\",\"'603123456\",\" \",129\r\n"
      "\"SM\",1,\"Jana\",\"'+420603123456\",\" \",145\r\n";
  WriteLocalFile(file);
  // The nameless entry borrows "Jana" from the other one, whose number is the same apart from the
  // +420 prefix. The (2) shows that the row belongs to the nameless entry.
  EXPECT_TRUE(ShowsInOrder(Rows(), {"1|tbDirSM|Jana|603123456| |(2)"}));
  // The guess lives in the row only. Were it put into the entry, the reload below would save it to
  // the file.
  EXPECT_TRUE(window->State().Local->Entries[0].Name.empty());
  window->Dispatch(Command::Reload);
  // The reload saves the list before reading it again, so an unchanged file proves that the
  // guessed name was not written.
  EXPECT_EQ(LocalFile(), file);
}

// The window row of the first item row showing `text3`.
int RowOf(ListWindow* list, const std::string& text3) {
  // Rows() counts from the top of the list, while clicks count from the top of the window, so the
  // scroll position is subtracted: row 12 with the list scrolled by 5 is window row 7.
  const auto& rows = list->Rows();
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].Kind == RowKind::Item && Cp1250ToUtf8(rows[r].Text3) == text3) {
      return static_cast<int>(r) - list->Position().y();
    }
  }
  // No match gives -1. A match scrolled out above the window gives a negative value too, so
  // callers need the row to be in view.
  return -1;
}

QPoint AtRow(ListWindow* list, int row) {
  // The point lies in the middle of the line, away from the borders with its neighbours: with a
  // line height of 20, row 3 gives y = 60 + 10 = 70.
  return {100, row * list->LineHeight() + list->LineHeight() / 2};
}

TEST_F(ViewsTest, AClickSelectsTheRowAndAClickOnItAgainClearsIt) {
  window->Dispatch(Command::ShowPhonePhonebook);
  ListWindow* list = window->List();
  AppState& state = window->State();
  // The row is looked up once and reused after the views change, which relies on the phonebook
  // view coming back with the same rows and scroll position.
  const int row = RowOf(list, "Maminka");
  Press(list->viewport(), AtRow(list, row));
  ASSERT_NE(state.Entry(), nullptr);
  EXPECT_EQ(Cp1250ToUtf8(state.Entry()->Name), "Maminka");
  EXPECT_EQ(state.CurrentNumber, "+420777000111");
  EXPECT_EQ(list->SelectedRow(), row);

  // The same place in another view is selected there.
  window->Dispatch(Command::ShowCallLists);
  // The selection is kept as a height in the window, not as an entry, so it carries over to
  // another view and is matched there against whatever row lies at that height.
  EXPECT_EQ(state.SelectionY, AtRow(list, row).y());
  // The expectation is worked out from the rows actually shown, since the call lists may have a
  // header, a blank or nothing at all at this height.
  const bool item = row < static_cast<int>(list->Rows().size()) &&
                    list->Rows()[static_cast<size_t>(row)].Kind == RowKind::Item;
  EXPECT_EQ(list->SelectedRow(), item ? row : -1);
  EXPECT_EQ(state.SelectedEntry.List, item ? ItemList::CallLists : ItemList::None);
  window->Dispatch(Command::ShowPhonePhonebook);

  // Coming back has selected the same row again, so this click counts as the second one on it and
  // clears the selection.
  Press(list->viewport(), AtRow(list, row));
  EXPECT_EQ(state.Entry(), nullptr);
  EXPECT_EQ(state.SelectionY, kNoSelection);
  EXPECT_EQ(list->SelectedRow(), -1);
  // A header row highlights nothing and selects nothing.
  Press(list->viewport(), AtRow(list, 0));
  EXPECT_EQ(list->SelectedRow(), -1);
  EXPECT_FALSE(state.SelectedEntry.IsSet());
}

TEST_F(ViewsTest, ARightClickSelectsAnUnselectedRowAndOpensTheMenuWithItsCommands) {
  // The handlers do nothing, but they must be registered: a menu item without a handler is greyed
  // whatever is selected.
  for (Command command : {Command::Dial, Command::EditItem, Command::DeleteItem}) {
    window->Commands().Register(command, [] {});
  }
  std::vector<Command> ran;
  window->Commands().Register(Command::NewItem, [&] { ran.push_back(Command::NewItem); });
  std::vector<ContextMenuItem> offered;
  int menus = 0;
  // The runner takes the place of the real menu, which would wait for the user. It records the
  // items offered and answers as if NewItem had been chosen.
  window->List()->SetMenuRunner([&](const std::vector<ContextMenuItem>& items, QPoint) {
    ++menus;
    offered = items;
    return Command::NewItem;
  });
  window->Dispatch(Command::ShowPhonePhonebook);
  ListWindow* list = window->List();
  Press(list->viewport(), AtRow(list, RowOf(list, "Kredit")), Qt::RightButton);
  ASSERT_NE(window->State().Entry(), nullptr);
  // The right click has to select the row before the menu is built, otherwise the item commands
  // below would be greyed.
  EXPECT_EQ(window->State().Entry()->Number, "*100#");
  ASSERT_EQ(menus, 1);
  for (const ContextMenuItem& item : offered) {
    if (item.command == Command::Dial || item.command == Command::EditItem ||
        item.command == Command::DeleteItem) {
      EXPECT_TRUE(item.enabled) << NumberOf(*item.command);
    }
    // Without a handler an item is greyed as in the main menu.
    if (item.command == Command::SendCalendar) {
      EXPECT_FALSE(item.enabled);
    }
  }
  // The command returned by the runner must be carried out, and exactly once.
  EXPECT_EQ(ran, std::vector<Command>{Command::NewItem});

  // Without a selected item the item commands are greyed.
  Press(list->viewport(), AtRow(list, 0));
  // The left click on the header has removed the selection, so this right click opens the menu
  // with no item behind it. That is the second menu counted below.
  Press(list->viewport(), AtRow(list, 0), Qt::RightButton);
  EXPECT_FALSE(window->State().SelectedEntry.IsSet());
  for (const ContextMenuItem& item : offered) {
    if (item.command == Command::EditItem) {
      EXPECT_FALSE(item.enabled);
    }
  }

  window->Dispatch(Command::ShowDeviceInfo);
  Press(list->viewport(), AtRow(list, 3), Qt::RightButton);
  EXPECT_EQ(menus, 2);  // the information view only selects
  EXPECT_EQ(list->SelectedRow(), 3);
}

TEST_F(ViewsTest, OnlyAPreferredOperatorBecomesTheSelectedOperator) {
  window->Dispatch(Command::ShowNetworks);
  ListWindow* list = window->List();
  // The operator in this row is not a preferred one: the row is highlighted, but no operator
  // becomes selected for the commands that work on one.
  Press(list->viewport(), AtRow(list, RowOf(list, "OSKAR")));
  EXPECT_GE(list->SelectedRow(), 0);  // highlighted
  EXPECT_EQ(window->State().Operator(), nullptr);
  const auto& rows = list->Rows();
  int preferred = -1;
  for (size_t r = 0; r < rows.size(); ++r) {
    // The row is found by its list and number, because row numbers start again in each group and
    // the number alone would be ambiguous.
    if (rows[r].Item.List == ItemList::PreferredOperators && rows[r].Number == 2) {
      preferred = static_cast<int>(r);
    }
  }
  ASSERT_GE(preferred, 0);
  // The index into the rows is used directly as a window row, which holds as long as the list is
  // not scrolled.
  Press(list->viewport(), AtRow(list, preferred));
  ASSERT_NE(window->State().Operator(), nullptr);
  // Number 2 of the preferred operators is T-Mobile D with code 26201, the same row as in the
  // Networks case above.
  EXPECT_EQ(window->State().Operator()->Code, 26201);
}

TEST_F(ViewsTest, TheDeviceInformationIsReadOncePerReload) {
  window->Dispatch(Command::ShowDeviceInfo);
  EXPECT_EQ(Sent("AT+CGMI").size(), 1u);
  window->Dispatch(Command::ShowLocalPhonebook);
  window->Dispatch(Command::ShowDeviceInfo);
  // Showing another view in between must not discard what was read: the count stays at one.
  EXPECT_EQ(Sent("AT+CGMI").size(), 1u);
  window->Dispatch(Command::Reload);
  // The information view is current, so the reload fetches its data at once and not on the next
  // visit.
  EXPECT_EQ(Sent("AT+CGMI").size(), 2u);
}

TEST_F(ViewsTest, ALongMessageWithoutItsFirstPartIsShownAsIncomplete) {
  // Position 4 holds the first part of the long message. With it gone the remaining parts are
  // still joined into one row, which now gives position 3 and is marked "neúplná".
  phone.WithPhone(
      [](phonesim::Phone& p) { p.Get<phonesim::MessagesArea>()->Sm.Messages.erase(4); });
  window->Dispatch(Command::ShowMessages);
  EXPECT_TRUE(ShowsInOrder(
      Rows(),
      {"4|tbREC_READ|+420602345678|16.3.2025 20:11:30| +420602345678|(3) SM  EMS neúplná"}));
}

TEST_F(ViewsTest, WithoutAPhoneAViewShowsWhatItHas) {
  // The override replaces the simulated phone's port before anything has connected, so the first
  // view that needs the phone fails to open it.
  window->SetDeviceOverride("/dev/kavlor-no-such-port");
  window->Dispatch(Command::ShowMessages);
  EXPECT_TRUE(Rows().empty());
  ASSERT_EQ(dialogs.Boxes.size(), 1u);  // the connection's own message
  // No second attempt until the connect command.
  window->Dispatch(Command::ShowPhonePhonebook);
  // The count stays at one: the second view accepts the earlier failure without another message.
  EXPECT_EQ(dialogs.Boxes.size(), 1u);
  window->Dispatch(Command::ShowLocalPhonebook);
  // The local list needs no connection and shows its heading even when it is empty.
  EXPECT_TRUE(ShowsInOrder(Rows(), {"~Lokální seznam (0)"}));
}

TEST_F(ViewsTest, APictureOfEachViewIsSavedForReview) {
  for (Command command : {Command::ShowLocalPhonebook, Command::ShowPhonePhonebook,
                          Command::ShowCallLists, Command::ShowMessages, Command::ShowDeviceInfo,
                          Command::ShowNetworks, Command::ShowAppointments}) {
    window->Dispatch(command);
    if (command == Command::ShowPhonePhonebook) {
      // A row is pressed in this one view so that its picture shows a selected row as well.
      Press(window->List()->viewport(), AtRow(window->List(), 6));
    }
    QPixmap picture = window->grab();
    // The file name carries the command's number, so the seven views do not overwrite each other.
    // The test checks that each picture is saved, not what it looks like.
    EXPECT_TRUE(picture.save(QStringLiteral(KAVLOR_BIN_DIR "/view_%1.png").arg(NumberOf(command))));
  }
}

}  // namespace
}  // namespace kavlor
