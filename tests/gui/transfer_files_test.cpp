// The export, import and vCard commands driven through the main window with
// the file dialogs answered, the files checked byte for byte and read back
// by Python's csv module and vobject.
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>

#include "desk/view_export.h"
#include "dialogs/file_dialogs.h"
#include "encoding/code_page_1250.h"
#include "storage/atomic_file.h"
#include "storage/vcard.h"
#include "views_fixture.h"

namespace kavlor {
namespace {

// The result of the read is not looked at, so a file that is not there compares as an empty
// string. The check that no .bak exists after Cancel relies on this; an empty file would look the
// same.
std::string FileBytes(const std::string& path) {
  std::string content;
  ReadWholeFile(path, content);
  return content;
}

// Runs a Python script with the file as its argument; its standard output.
std::string Python(const char* script, const std::string& path) {
  // The system's Python, which has the packages of the test set-up.
  const QString program = QFile::exists(QStringLiteral("/usr/bin/python3"))
                              ? QStringLiteral("/usr/bin/python3")
                              : QStringLiteral("python3");
  QProcess python;
  // The script is handed over with -c, so inside it the file is sys.argv[1]. The arguments go as a
  // list, without a shell, and need no quoting.
  python.start(program,
               {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(path)});
  // A failed start and a run over 30 seconds both end here, as waitForFinished then gives false.
  // The error text is returned in place of the output, so the caller's comparison fails and shows
  // the reason.
  if (!python.waitForFinished(30000) || python.exitCode() != 0) {
    return "python failed: " + python.readAllStandardError().toStdString();
  }
  return python.readAllStandardOutput().toStdString();
}

class TransferFilesTest : public FrameTest {
 protected:
  std::string Path(const char* name) const { return ProgramFolder() + name; }
  // The answer stays in force for later dialogs: the messages test sets it once and exports
  // through three file dialogs.
  void Answer(const std::string& path) { dialogs.NextFile = QString::fromStdString(path); }
  // The view is set before Reload so that the reload works on the local phonebook, and Local is
  // dereferenced without a check only after it. A test that was in another view is moved to this
  // one by the call.
  LocalPhonebook& Local() {
    window->State().CurrentView = ViewKind::LocalPhonebook;
    window->Reload();
    return *window->State().Local;
  }
};

TEST_F(TransferFilesTest, ExportQuotesFieldsSoASpreadsheetReadsThemBackWhole) {
  LocalPhonebook& local = Local();
  local.Entries.Insert(MakeEntry(kMemorySM, 1, "Novák, Jan", "+420601111111"));
  local.Entries.Insert(MakeEntry(kMemorySM, 2, "Řekl \"ahoj\"\nna dva řádky", "602"));
  // A name that begins with = would be taken for a formula by a spreadsheet, so it comes out as
  // '=1+1 while the other names get no apostrophe. Numbers have one in each row, plain 602 too,
  // which keeps them text and saves the plus sign. The entry goes in last and comes out first:
  // rows do not follow the order of insertion.
  PhonebookEntry formula = MakeEntry(kMemoryME, 3, "=1+1", "*31#");
  formula.Vip = true;
  formula.NumberType = 129;
  local.Entries.Insert(formula);
  window->List()->Refresh();
  const std::string out = Path("export.csv");
  Answer(out);
  window->Dispatch(Command::Export);

  EXPECT_TRUE(dialogs.Boxes.empty());
  ASSERT_EQ(dialogs.FileRequests.size(), 1u);
  EXPECT_TRUE(dialogs.FileRequests[0].Save);
  EXPECT_EQ(dialogs.FileRequests[0].Title, QStringLiteral("Adresář pro export"));
  // A record ends in CR LF, but the line break inside the name stays a bare LF between the quotes,
  // and a quote within a field is doubled. The expected text is converted because the file is in
  // code page 1250 while this source is UTF-8.
  EXPECT_EQ(FileBytes(out),
            Utf8ToCp1250("\"ME\",3,\"'=1+1\",\"'*31#\",\"!\",129\r\n"
                         "\"SM\",1,\"Novák, Jan\",\"'+420601111111\",\" \",0\r\n"
                         "\"SM\",2,\"Řekl \"\"ahoj\"\"\nna dva řádky\",\"'602\",\" \",0\r\n"));
  // With newline='' Python leaves the line ends alone, so the csv module itself must tell the LF
  // within the name from the end of a row. The apostrophes are still there after reading, since
  // they are part of the field and not of the CSV syntax.
  const char* read =
      "import csv,sys\n"
      "for row in csv.reader(open(sys.argv[1], encoding='cp1250', newline='')):\n"
      "  print(repr(row))\n";
  EXPECT_EQ(Python(read, out),
            "['ME', '3', \"'=1+1\", \"'*31#\", '!', '129']\n"
            "['SM', '1', 'Novák, Jan', \"'+420601111111\", ' ', '0']\n"
            "['SM', '2', 'Řekl \"ahoj\"\\nna dva řádky', \"'602\", ' ', '0']\n");
}

TEST_F(TransferFilesTest, MessagesAppendAfterSayingSoAndOtherViewsAskBeforeReplacing) {
  // The list of messages is optional, so it is created here by hand and no phone has to be read.
  window->State().Messages.emplace();
  ReceivedMessage message;
  message.Status = 1;
  message.Index = 4;
  message.Address = "+420603000000";
  message.TimeStampText = "15.10.2002 9:05:00";
  message.Flash = true;
  message.StatusReport = true;
  message.Body = Utf8ToCp1250("Přijď v 5, \"hned\"");
  window->State().Messages->Insert(message);
  window->State().CurrentView = ViewKind::Messages;
  const std::string out = Path("messages.csv");
  // Status 1 becomes REC_READ, the address stands in both the third and the fifth field, and the
  // two flags share the sixth, which begins with a blank.
  const Text line = Utf8ToCp1250(
      "\"REC_READ\",4,\"'+420603000000\",\"15.10.2002 9:05:00\",\"'+420603000000\","
      "\" disp potv\",\"Přijď v 5, \"\"hned\"\"\"\r\n");
  Answer(out);
  window->Dispatch(Command::Export);
  // The first export creates the file without a box; this one finds it there, raises the single
  // box and appends, so the same line stands twice.
  window->Dispatch(Command::Export);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_TRUE(dialogs.Boxes[0].text.contains(QStringLiteral("připojí")));
  EXPECT_EQ(FileBytes(out), line + line);

  // Replacing a file of another view is asked, and Cancel keeps it.
  Local().Entries.Insert(MakeEntry(kMemorySM, 1, "Jan", "601"));
  // Local() has also switched the view, so this export would replace the file instead of adding to
  // it.
  dialogs.NextButton = kButtonCancel;
  window->Dispatch(Command::Export);
  ASSERT_EQ(dialogs.Boxes.size(), 2u);
  EXPECT_TRUE(dialogs.Boxes[1].text.contains(QStringLiteral("nahradit")));
  EXPECT_EQ(FileBytes(out), line + line);

  // The device information has no lines and never empties a file.
  window->State().CurrentView = ViewKind::DeviceInfo;
  // OK is prepared so that a question, if one came, would let the file be replaced. The count of
  // three requests is the two message exports and the cancelled one, which shows that this command
  // stopped before the file dialog.
  dialogs.NextButton = kButtonOk;
  window->Dispatch(Command::Export);
  EXPECT_EQ(dialogs.FileRequests.size(), 3u);
  EXPECT_EQ(FileBytes(out), line + line);
}

TEST_F(TransferFilesTest, ExportThatCannotBeWrittenSaysSo) {
  Local().Entries.Insert(MakeEntry(kMemorySM, 1, "Jan", "601"));
  Answer(Path("no/such/folder/export.csv"));
  window->Dispatch(Command::Export);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].icon, BoxIcon::Stop);
  EXPECT_EQ(dialogs.Boxes[0].text, QStringLiteral("Soubor nelze vytvořit"));
}

TEST_F(TransferFilesTest, CardImportTakesFreeIndexesAndTheExportedCardReadsBack) {
  LocalPhonebook& local = Local();
  Contact one;
  one.Index = 1;
  one.DisplayName = "Prvni";
  one.TelCell = "601";
  // The copy keeps the number 601, so the two contacts differ only in index and name. With 1 and 3
  // taken, the free indexes are 2 and then 4.
  Contact three = one;
  three.Index = 3;
  three.DisplayName = "Treti";
  local.Contacts.Insert(one);
  local.Contacts.Insert(three);
  // Each contact has an AD entry of the same index beside it. The list shows the entries, and a
  // selected one leads to its contact by that index.
  local.Entries.Insert(MakeEntry(kMemoryAD, 1, "Prvni", "601"));
  local.Entries.Insert(MakeEntry(kMemoryAD, 3, "Treti", "601"));
  const std::string cards = Path("cards.vcf");
  // The three cards cover the three outcomes: one with a number and the VIP category, one without
  // a number, which is left out and counted, and one plain card after it, which shows that a
  // skipped card does not stop the import.
  ASSERT_TRUE(WriteFileAtomically(
      cards, Utf8ToCp1250("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Dvořák;Antonín\r\n"
                          "TEL;WORK:+420222\r\nCATEGORIES:VIP\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bez cisla\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Eva Malá\r\n"
                          "TEL;HOME:+420333\r\nEND:VCARD\r\n")));
  Answer(cards);
  window->Dispatch(Command::ImportCards);

  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].text,
            QStringLiteral("Vizitek načteno: 2, vynecháno: 1 (bez čísla 1)"));
  std::vector<std::string> ad;
  for (const PhonebookEntry& entry : window->State().Local->Entries) {
    if (entry.Memory == kMemoryAD) {
      ad.push_back(std::to_string(entry.Index) + " " + Cp1250ToUtf8(entry.Name) + " " +
                   entry.Number + (entry.Vip ? " !" : ""));
    }
  }
  // Antonín fills the gap at 2 and Eva goes to 4 because 3 is held. The list runs by name here,
  // not by index, and VIP in the card has become the mark of the entry.
  EXPECT_EQ(ad, (std::vector<std::string>{"2 Antonín Dvořák +420222 !", "4 Eva Malá +420333",
                                          "1 Prvni 601", "3 Treti 601"}));

  // The card of a selected contact goes out whole and comes back equal.
  AppState& state = window->State();
  window->List()->Refresh();
  state.SelectItem({ItemList::LocalPhonebook, 0});
  // Position 0 is Antonín in the order checked above; the state holds his index 2, not his
  // position.
  ASSERT_EQ(state.CurrentContactIndex, 2);
  const std::string out = Path("one.vcf");
  Answer(out);
  window->Dispatch(Command::ExportCards);
  const char* read =
      "import sys, vobject\n"
      "card = vobject.readOne(open(sys.argv[1], encoding='cp1250').read())\n"
      "print(card.n.value.family, card.n.value.given, card.tel.value)\n";
  // The display name is "Antonín Dvořák", yet vobject must find the family and given names apart,
  // so the card has to carry a structured N field.
  EXPECT_EQ(Python(read, out), "Dvořák Antonín +420222\n");
  // An empty phonebook takes the card, so whatever is found in it came from the file. The number
  // must return as a work number, not just as any number.
  LocalPhonebook again;
  EXPECT_EQ(ImportVCards(again, FileBytes(out)).Taken, 1);
  ASSERT_EQ(again.Contacts.size(), 1u);
  EXPECT_EQ(Cp1250ToUtf8(again.Contacts[0].DisplayName), "Antonín Dvořák");
  EXPECT_EQ(again.Contacts[0].TelWork, "+420222");
  EXPECT_EQ(again.Contacts[0].Category, "VIP");
}

// The export is greyed in a view without lines, the card export without a
// selected contact; a greyed command does nothing when it arrives anyway.
TEST_F(TransferFilesTest, ExportsAreGreyedWithNothingToExport) {
  // No menu is opened on screen, so aboutToShow is emitted by hand to let the first menu bring its
  // actions up to date before one is asked.
  auto enabled = [&](Command command) {
    emit window->menuBar()->actions()[0]->menu()->aboutToShow();
    return window->MenuAction(command)->isEnabled();
  };
  LocalPhonebook& local = Local();
  window->List()->Refresh();
  EXPECT_FALSE(enabled(Command::Export));
  EXPECT_FALSE(enabled(Command::ExportCards));
  EXPECT_TRUE(enabled(Command::ImportCards));
  Answer(Path("empty.csv"));
  // Dispatch does not pass through the greyed action, so the command has to refuse by itself. A
  // file is prepared as the answer, and the empty request list proves that no dialog was reached.
  window->Dispatch(Command::Export);
  EXPECT_TRUE(dialogs.FileRequests.empty());

  local.Entries.Insert(MakeEntry(kMemorySM, 1, "Jan", "601"));
  Contact card;
  card.Index = 2;
  card.DisplayName = "Eva";
  card.TelCell = "602";
  local.Contacts.Insert(card);
  local.Entries.Insert(MakeEntry(kMemoryAD, 2, "Eva", "602"));
  window->List()->Refresh();
  AppState& state = window->State();
  // The place of each entry depends on the order of the list, so it is looked up. With two
  // entries, 1 - eva is the other one.
  const size_t eva = state.Local->Entries[0].Memory == kMemoryAD ? 0 : 1;
  state.SelectItem({ItemList::LocalPhonebook, 1 - eva});
  EXPECT_TRUE(enabled(Command::Export));
  EXPECT_FALSE(enabled(Command::ExportCards));  // an entry of the SIM has no card
  state.SelectItem({ItemList::LocalPhonebook, eva});
  EXPECT_TRUE(enabled(Command::ExportCards));

  state.CurrentView = ViewKind::DeviceInfo;
  EXPECT_FALSE(enabled(Command::Export));
  state.CurrentView = ViewKind::Messages;
  EXPECT_FALSE(enabled(Command::Export));
  // The list now exists but holds no message, which counts as nothing to export as well.
  window->State().Messages.emplace();
  EXPECT_FALSE(enabled(Command::Export));
}

TEST_F(TransferFilesTest, ChangingToAForeignFileAsksAndKeepsTheOriginal) {
  const std::string foreign = Path("foreign.csv");
  // A heading row, semicolons and unquoted fields: not the form in which this program writes its
  // own lines, so the file is taken for a foreign one.
  const std::string text = "Jméno;Telefon\r\nJan;601\r\n";
  ASSERT_TRUE(WriteFileAtomically(foreign, text));
  const std::string before = settings.LocalPhoneDir;
  Answer(foreign);
  dialogs.NextButton = kButtonCancel;
  window->Dispatch(Command::ChangeLocalFile);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(settings.LocalPhoneDir, before);
  EXPECT_EQ(FileBytes(foreign + ".bak"), "");

  // The same file is chosen again, now with consent. The DBF path follows the new file with only
  // the extension changed, and the .bak holds the former bytes unaltered.
  dialogs.NextButton = kButtonOk;
  window->Dispatch(Command::ChangeLocalFile);
  EXPECT_EQ(settings.LocalPhoneDir, foreign);
  EXPECT_EQ(settings.DbfPath, Path("foreign.DBF"));
  EXPECT_EQ(FileBytes(foreign + ".bak"), text);
}

TEST_F(TransferFilesTest, ImportAddsTheEntriesOfAnotherFile) {
  const std::string other = Path("other.csv");
  ASSERT_TRUE(WriteFileAtomically(other, "\"SM\",7,\"Jan\",\"'601\",\" \",129\r\n"));
  Local().Entries.Insert(MakeEntry(kMemoryME, 1, "Eva", "602"));
  Answer(other);
  window->Dispatch(Command::ImportLocal);
  // Nothing is saved explicitly here: the import itself must have written the merged list to the
  // local file. The index 7 and the type 129 come over as they were, and Eva stays.
  EXPECT_EQ(FileBytes(settings.LocalPhoneDir),
            "\"ME\",1,\"Eva\",\"'602\",\" \",0\r\n\"SM\",7,\"Jan\",\"'601\",\" \",129\r\n");
  EXPECT_EQ(window->State().Local->Entries.size(), 2u);
}

TEST(FileDialogsTest, KindsGiveTheirTitlesFoldersAndPaths) {
  const FileRequest local = OpenFileRequest(FileKind::LocalPhonebooks, "/data/KAVLORDE.csv");
  EXPECT_EQ(local.Directory, QStringLiteral("/data"));
  EXPECT_EQ(local.FileName, QStringLiteral("KAVLORDE.csv"));
  EXPECT_EQ(local.Title, QStringLiteral("Adresář s tel. seznamy (KAVLORDE.csv)"));
  EXPECT_EQ(local.Filter, QStringLiteral("Tel. seznam *.csv (*.csv *.CSV)"));
  const FileRequest cards = SaveFileRequest(FileKind::Cards, "");
  EXPECT_EQ(cards.Filter, QStringLiteral("Vizitky *.VCF (*.vcf *.VCF)"));

  // Only the file answer matters in this test, and it is given through next; an empty optional
  // stands for a cancelled dialog.
  class Answering final : public UserDialogs {
   public:
    int MessageBox(QWidget*, BoxIcon, BoxButtons, const QString&, const QString&) override {
      return kButtonOk;
    }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return {}; }
    std::optional<QFont> ChooseFont(QWidget*, const QFont*) override { return {}; }
    std::optional<QString> ChooseFile(QWidget*, const FileRequest&) override { return next; }
    std::optional<QString> next;
  } answering;
  // A logo folder keeps its separator; a long path is never cut.
  const std::string deep = "/tmp/" + std::string(300, 'a') + "/logo.bmp";
  answering.next = QString::fromStdString(deep);
  std::string path = "/old";
  // The path is both input and result. For logos only the folder part of the choice is stored, and
  // its 300 letters exceed what common file systems allow for one name, so the result cannot
  // depend on the folder existing.
  ASSERT_TRUE(OpenFileDialog(answering, nullptr, FileKind::Logos, path));
  EXPECT_EQ(path, "/tmp/" + std::string(300, 'a') + "/");
  // The same choice under another kind gives the whole path, file name included.
  ASSERT_TRUE(OpenFileDialog(answering, nullptr, FileKind::Cards, path));
  EXPECT_EQ(path, deep);
  answering.next.reset();
  // After a cancelled dialog the caller's path must be as it was before.
  EXPECT_FALSE(OpenFileDialog(answering, nullptr, FileKind::Cards, path));
  EXPECT_EQ(path, deep);
}

}  // namespace
}  // namespace kavlor
