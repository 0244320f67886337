// kavlor local export and kavlor cards import|export as a program: the
// exported file read back by Python's csv module, cards taken into a
// contacts table with gaps, and files that cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/process.h"
#include "encoding/code_page_1250.h"
#include "storage/contacts_db.h"
#include "unit/storage/temp_folder.h"

namespace kavlor {
namespace {

using testing::Outcome;

// Runs the program as a separate process and checks its exit code, its output and the files it
// leaves. Each test starts with two fresh folders: home_ is handed over as KAVLOR_HOME, and
// output_ holds the files named on the command line. Successive runs share nothing but what
// earlier ones left in these folders, so a test imports or saves contacts first and then lists or
// exports them.
class ExportCommands : public ::testing::Test {
 protected:
  // The folder is a parameter so that a test can run the program against a second, separate set of
  // contacts. The program's path goes in front because callers pass only the arguments.
  Outcome Kavlor(std::vector<std::string> args, const testing::TempFolder& home) {
    args.insert(args.begin(), testing::KavlorPath());
    return testing::RunProgram(std::move(args), {.env = {{"KAVLOR_HOME", home.Path()}}});
  }
  Outcome Kavlor(std::vector<std::string> args) { return Kavlor(std::move(args), home_); }

  // The rows of a CSV file in code page 1250 as Python's csv module reads them.
  static std::string CsvRows(const std::string& path) {
    // newline='' leaves line breaks inside quoted fields to the csv module, and repr shows such a
    // break as \n, so each row stays on one printed line. A Python failure comes back as text,
    // which makes the caller's comparison fail with the reason in view.
    const Outcome python = testing::RunProgram(
        {"/usr/bin/python3", "-c",
         "import csv,sys\n"
         "for row in csv.reader(open(sys.argv[1], encoding='cp1250', newline='')):\n"
         "  print(repr(row))\n",
         path});
    return python.exit == 0 ? python.out : "python failed: " + python.err;
  }

  testing::TempFolder home_;
  testing::TempFolder output_;
};

TEST_F(ExportCommands, LocalExportReadsBackFieldForFieldAndReplacesTheFile) {
  const std::string import = output_ / "import.csv";
  // The fields hold what a CSV writer must quote or guard: a comma, doubled quotes, a line break
  // inside a field, and a name that begins like a formula.
  testing::WriteFile(import,
                     Utf8ToCp1250("\"SM\",1,\"Novák, Jan\",\"'+420601\",\" \",145\r\n"
                                  "\"SM\",2,\"Řekl \"\"ahoj\"\"\nna dva\",\"602\",\" \",129\r\n"
                                  "\"ME\",3,\"=1+1\",\"*31#\",\"!\",129\r\n"));
  ASSERT_EQ(Kavlor({"local", "import", import}).exit, 0);
  const std::string out = output_ / "export.csv";
  testing::WriteFile(out, "old content\r\n");
  // The ME row comes first although it was imported last. An apostrophe is put before =1+1, *31#
  // and the plain 602, while '+420601, which already had one, does not get a second.
  const std::string rows =
      "['ME', '3', \"'=1+1\", \"'*31#\", '!', '129']\n"
      "['SM', '1', 'Novák, Jan', \"'+420601\", ' ', '145']\n"
      "['SM', '2', 'Řekl \"ahoj\"\\nna dva', \"'602\", ' ', '129']\n";
  // The first run must replace the old content and the second the first run's export; appending
  // would show up as extra rows.
  for (int run = 0; run < 2; ++run) {
    const Outcome exported = Kavlor({"local", "export", out});
    ASSERT_EQ(exported.exit, 0) << exported.err;
    EXPECT_EQ(exported.out, "Uloženo řádků: 3 (" + out + ")\n");
    EXPECT_EQ(CsvRows(out), rows);
  }
  EXPECT_EQ(Kavlor({"--json", "local", "export", out, "--view", "local"}).out,
            "{\"file\":\"" + out + "\",\"view\":\"local\",\"lines\":3,\"appended\":false}\n");
}

// The phone's lists are read whole first; messages add to the file.
TEST_F(ExportCommands, PhoneViewsExportFromTheDemoPhoneAndMessagesAppend) {
  const std::string phone = output_ / "phone.csv";
  const Outcome exported = Kavlor({"--demo", "local", "export", phone, "--view", "phone"});
  ASSERT_EQ(exported.exit, 0) << exported.err;
  const std::string rows = CsvRows(phone);
  // rfind with position 0 matches only at the start, so this is a prefix test on the first row.
  EXPECT_EQ(rows.rfind("['ON', '1', ", 0), 0u) << rows;
  // Python's repr switches to double quotes for a string that contains an apostrophe, hence the
  // quoting expected here.
  EXPECT_NE(rows.find("\"'+420603999888\""), std::string::npos) << rows;

  const std::string sms = output_ / "sms.csv";
  ASSERT_EQ(Kavlor({"--demo", "local", "export", sms, "--view", "sms"}).exit, 0);
  const std::string once = testing::ReadFile(sms);
  ASSERT_FALSE(once.empty());
  const Outcome again = Kavlor({"--demo", "local", "export", sms, "--view", "sms"});
  ASSERT_EQ(again.exit, 0) << again.err;
  EXPECT_EQ(again.out.rfind("Připojeno řádků: ", 0), 0u) << again.out;
  // The second export adds the same bytes again and leaves the first ones untouched.
  EXPECT_EQ(testing::ReadFile(sms), once + once);

  const Outcome info = Kavlor({"local", "export", phone, "--view", "info"});
  EXPECT_EQ(info.exit, 2);
  EXPECT_NE(info.err.find("neznámý pohled info"), std::string::npos) << info.err;
}

TEST_F(ExportCommands, CardsTakeTheFreeIndexesAndRoundTripThroughAnotherProgramDir) {
  ContactList contacts = OpenContactList(home_ / "KAVLORDE.DBF", false);
  // Indexes 1 and 3 are taken, so the import has to fill 2 first and then go on with 4 and 5.
  for (int index : {1, 3}) {
    Contact card;
    card.Index = static_cast<int16_t>(index);
    card.DisplayName = "Used " + std::to_string(index);
    card.TelCell = "60" + std::to_string(index);
    contacts.Insert(card);
  }
  // The table must be on disk before the program runs, since the other process sees only the file.
  ASSERT_TRUE(SaveContacts(contacts));
  const std::string cards = output_ / "in.vcf";
  // Eva gets index 2, Petr Dvořák 4 and Hlas 5; Nikdo has no number and uses up no index. The
  // second card has no FN, so its name is built from N, with "Dvořák;Petr" turned into "Petr
  // Dvořák".
  testing::WriteFile(cards,
                     "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Eva\r\nTEL;WORK:+420602\r\nEND:VCARD\r\n"
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Dvořák;Petr\r\nTEL;HOME:777\r\nEND:VCARD\r\n"
                     "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Nikdo\r\nEND:VCARD\r\n"
                     "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Hlas\r\nTEL;VOICE:605\r\nEND:VCARD\r\n");
  const Outcome imported = Kavlor({"cards", "import", cards});
  EXPECT_EQ(imported.exit, 1);  // one card left out
  EXPECT_EQ(imported.out, "Vizitek načteno: 3, vynecháno: 1 (bez čísla 1)\n");
  // The list is ordered by name, not by index: Hlas at 5 stands before Petr Dvořák at 4.
  EXPECT_EQ(Kavlor({"local", "list"}).out,
            "AD\t2\tEva\t+420602\t0\nAD\t5\tHlas\t605\t0\nAD\t4\tPetr Dvořák\t777\t0\n"
            "AD\t1\tUsed 1\t601\t0\nAD\t3\tUsed 3\t603\t0\n");

  // Exported, taken into an empty program folder and exported again: the same cards.
  const std::string first = output_ / "first.vcf";
  const Outcome exported = Kavlor({"cards", "export", first});
  ASSERT_EQ(exported.exit, 0) << exported.err;
  EXPECT_EQ(exported.out, "Uloženo vizitek: 5 (" + first + ")\n");
  testing::TempFolder other;
  const Outcome taken = Kavlor({"--json", "cards", "import", first}, other);
  ASSERT_EQ(taken.exit, 0) << taken.err;
  EXPECT_EQ(taken.out, "{\"taken\":5,\"without_name\":0,\"without_number\":0,\"full\":0}\n");
  const std::string second = output_ / "second.vcf";
  ASSERT_EQ(Kavlor({"cards", "export", second}, other).exit, 0);
  // Compared byte for byte, so the order of the cards has to survive the trip as well as their
  // names and numbers.
  EXPECT_EQ(testing::ReadFile(second), testing::ReadFile(first));

  const std::string one = output_ / "one.vcf";
  ASSERT_EQ(Kavlor({"cards", "export", one, "--index", "4"}).exit, 0);
  const std::string card = testing::ReadFile(one);
  EXPECT_NE(card.find("TEL;HOME:777\r\n"), std::string::npos) << card;
  EXPECT_EQ(card.find("Eva"), std::string::npos) << card;
  // No contact has index 9: the command fails and the file from the export before it keeps its
  // content.
  EXPECT_EQ(Kavlor({"cards", "export", one, "--index", "9"}).exit, 1);
  EXPECT_EQ(testing::ReadFile(one), card);
}

// A file that cannot be written fails with exit 1 and its message, a view
// without lines writes nothing, and an unreadable input changes nothing.
TEST_F(ExportCommands, FilesThatCannotBeWrittenOrReadFail) {
  const std::string out = output_ / "out.csv";
  const Outcome empty = Kavlor({"local", "export", out});
  EXPECT_EQ(empty.exit, 1);
  EXPECT_EQ(empty.err, "Pohled local nemá žádné řádky; nic se nezapsalo\n");
  EXPECT_EQ(testing::ReadFile(out), "");

  // With a contact in the table, the local and cards exports below get past the empty-view check
  // and fail on the path instead.
  testing::WriteFile(output_ / "c.vcf", "BEGIN:VCARD\r\nFN:A\r\nTEL:1\r\nEND:VCARD\r\n");
  ASSERT_EQ(Kavlor({"cards", "import", output_ / "c.vcf"}).exit, 0);
  const std::string nowhere = output_ / "no/such/folder/out";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"local", "export", nowhere + ".csv"},
        std::vector<std::string>{"--demo", "local", "export", nowhere + ".csv", "--view", "calls"},
        std::vector<std::string>{"cards", "export", nowhere + ".vcf"}}) {
    SCOPED_TRACE(command.back());
    const Outcome failed = Kavlor(command);
    EXPECT_EQ(failed.exit, 1);
    const bool demo = command[0] == "--demo";
    // A demo run first prints its folder notice to the same stream. The leading --demo also moves
    // the output path from position 2 to 3 in the command.
    EXPECT_EQ(failed.err, (demo ? "Ukázka: soubory jsou ve složce " + home_ / "demo/\n" : "") +
                              "Soubor nelze vytvořit: " + command[demo ? 3 : 2] + "\n");
  }
  // Taken after the one good import, so the last check compares against a table that holds a
  // contact. A missing input file exits with 1, a malformed --index with 2.
  const std::string table = testing::ReadFile(home_ / "KAVLORDE.DBF");
  EXPECT_EQ(Kavlor({"cards", "import", output_ / "none.vcf"}).exit, 1);
  EXPECT_EQ(Kavlor({"cards", "export", out, "--index", "x"}).exit, 2);
  EXPECT_EQ(testing::ReadFile(home_ / "KAVLORDE.DBF"), table);
}

}  // namespace
}  // namespace kavlor
