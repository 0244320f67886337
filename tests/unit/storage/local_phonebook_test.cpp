/*
 * Checks how the local phonebook is read from text, written back, kept on disk and filled from
 * other files. Parsed entries are flattened by Describe into one string each, so that whole lists
 * can be compared and a failure shows every field. The store tests work in a temporary folder with
 * two files, a CSV for the phone memories and a DBF table for contacts, which loading joins into
 * one list and saving separates again. The last group reads files from outside, where each row
 * must come back either as an entry or as a named problem with its line.
 */
#include "storage/local_phonebook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "encoding/code_page_1250.h"
#include "link/link_ui.h"
#include "storage/utilities.h"
#include "temp_folder.h"
#include "texts/message_texts.h"
#include "unit/exact_bytes.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// "SM|12|Jan|+420601|!|145": memory, index, name, number, VIP mark, type.
std::string Describe(const PhonebookEntry& e) {
  // A missing VIP mark leaves its field empty, so an ordinary entry shows two bars in a row before
  // the type. The name goes in as it is, in code page 1250.
  return std::string(MemoryCode(e.Memory)) + "|" + std::to_string(e.Index) + "|" + e.Name + "|" +
         e.Number + "|" + (e.Vip ? "!" : "") + "|" + std::to_string(e.NumberType);
}

// Parses into a fresh list and drops the counts; used to read back what was rendered.
std::vector<std::string> Parsed(std::string_view content) {
  EntryList entries;
  std::array<int, kMemoryCount> counts{};
  const ExactBytes bytes(content);
  ParseLocalPhonebook(bytes.View(), entries, counts);
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(Describe(e));
  return out;
}

// One file with the entries it must give and the text those entries are written back as. The two
// texts differ wherever the reader accepts more than the writer produces.
struct FileCase {
  const char* name;
  std::string file;
  std::vector<std::string> entries;
  std::string rewritten;
};

class LocalPhonebookFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(LocalPhonebookFile, ReadsAndRewrites) {
  const FileCase& row = GetParam();
  EntryList entries;
  std::array<int, kMemoryCount> counts{};
  // The buffer is a temporary that is gone after this statement, so the entries compared below
  // have to hold their own text.
  ParseLocalPhonebook(ExactBytes(row.file).View(), entries, counts);
  std::vector<std::string> got;
  for (const auto& e : entries) got.push_back(Describe(e));
  EXPECT_EQ(got, row.entries);
  // Rendering starts from the parsed entries, not from the file, so skipped lines disappear and
  // every kept one takes the standard form.
  const std::string rewritten = RenderLocalPhonebook(entries);
  EXPECT_EQ(rewritten, row.rewritten);
  // What we write reads back to the same entries, however often.
  EXPECT_EQ(Parsed(rewritten), row.entries);
}

// Defined ahead of the table, which uses it while being initialised; within one source file that
// runs from top to bottom.
const Text kNovak = Utf8ToCp1250("Jan Novák");

// The written form is quoted, separated by commas, ends in CR LF and puts an apostrophe before the
// number; a blank stands for no VIP mark. Reading is looser: semicolons, bare fields and other
// line ends are accepted. An unknown memory code becomes FD, while AD rows are dropped. Rows with
// a negative position, position 40000 or no number are skipped, but a position that is no number
// counts as 0. A doubled quote is one quote in the name; a single stray one costs its own row and
// leaves the next intact.
const FileCase kFileCases[] = {
    {"Plain",
     "\"SM\",12,\"" + kNovak + "\",\"'+420601234567\",\" \",145\r\n",
     {"SM|12|" + kNovak + "|+420601234567||145"},
     "\"SM\",12,\"" + kNovak + "\",\"'+420601234567\",\" \",145\r\n"},
    {"NumberWithoutApostropheAndVip",
     "\"ME\",1,\"A\",\"123\",\"!\",129\n",
     {"ME|1|A|123|!|129"},
     "\"ME\",1,\"A\",\"'123\",\"!\",129\r\n"},
    {"Semicolons",
     "\"SM\";3;\"B\";\"'555\";\" \";129\r\n",
     {"SM|3|B|555||129"},
     "\"SM\",3,\"B\",\"'555\",\" \",129\r\n"},
    {"LowerCaseCode",
     "\"on\",1,\"Me\",\"'1\",\" \",0\r\n",
     {"ON|1|Me|1||0"},
     "\"ON\",1,\"Me\",\"'1\",\" \",0\r\n"},
    {"UnknownCodeIsFd",
     "\"XY\",4,\"C\",\"'9\",\" \",0\r\n\"SMSM\",5,\"D\",\"'8\",\" \",0\r\n",
     {"FD|4|C|9||0", "FD|5|D|8||0"},
     "\"FD\",4,\"C\",\"'9\",\" \",0\r\n\"FD\",5,\"D\",\"'8\",\" \",0\r\n"},
    {"ContactsNeverInTextFile",
     "\"AD\",1,\"Card\",\"'1\",\" \",0\r\n\"ad\",2,\"Card\",\"'2\",\" \",0\r\n",
     {},
     ""},
    {"SkippedLines",
     "\"SM\",-1,\"Neg\",\"'1\",\" \",0\r\n\"SM\",2,\"NoNumber\",\"\",\" \",0\r\n"
     "\"SM\",40000,\"Big\",\"'1\",\" \",0\r\n\r\n\n",
     {},
     ""},
    {"MissingNumbersGiveZero",
     "\"SM\",x,\"A\",\"'1\"\r\n",
     {"SM|0|A|1||0"},
     "\"SM\",0,\"A\",\"'1\",\" \",0\r\n"},
    {"EntryWithoutNameIsKept",
     "\"SM\",5,\"\",\"'123\",\" \",129\r\n",
     {"SM|5||123||129"},
     "\"SM\",5,\"\",\"'123\",\" \",129\r\n"},
    {"SpecialCharacters",
     "\"SM\",1,\"a_[b]{c}\\d\\41\",\"'1\",\" \",0\r\n",
     {"SM|1|a_[b]{c}\\d\\41|1||0"},
     "\"SM\",1,\"a_[b]{c}\\d\\41\",\"'1\",\" \",0\r\n"},
    {"QuoteCommaSemicolonInName",
     Utf8ToCp1250("\"SM\",1,\"Jan \"\"Honza\"\", Novák; st.\",\"'1\",\" \",0\r\n"),
     {Utf8ToCp1250("SM|1|Jan \"Honza\", Novák; st.|1||0")},
     Utf8ToCp1250("\"SM\",1,\"Jan \"\"Honza\"\", Novák; st.\",\"'1\",\" \",0\r\n")},
    {"OnlyAQuote",
     "\"SM\",1,\"\"\"\",\"'1\",\" \",0\r\n",
     {"SM|1|\"|1||0"},
     "\"SM\",1,\"\"\"\",\"'1\",\" \",0\r\n"},
    {"SpacesInsideQuotesKept",
     "\"SM\",1,\" a \",\"'1\",\" \",0\r\n",
     {"SM|1| a |1||0"},
     "\"SM\",1,\" a \",\"'1\",\" \",0\r\n"},
    {"EarlierUnquotedForm",
     "SM, 7 ,Jan,'+420,!,145\r\n",
     {"SM|7|Jan|+420|!|145"},
     "\"SM\",7,\"Jan\",\"'+420\",\"!\",145\r\n"},
    {"AnyLineEnd",
     "\"SM\",1,\"A\",\"'1\",\" \",0\r\"SM\",2,\"B\",\"'2\",\" \",0\n\r\"SM\",3,\"C\",\"'3\",\" "
     "\",0",
     {"SM|1|A|1||0", "SM|2|B|2||0", "SM|3|C|3||0"},
     "\"SM\",1,\"A\",\"'1\",\" \",0\r\n\"SM\",2,\"B\",\"'2\",\" \",0\r\n\"SM\",3,\"C\",\"'3\",\" "
     "\",0\r\n"},
    {"LineBreakInQuotedName",
     "\"SM\",1,\"A\r\nB\",\"'1\",\" \",0\r\n\"SM\",2,\"C\",\"'2\",\" \",0\r\n",
     {"SM|1|A\r\nB|1||0", "SM|2|C|2||0"},
     "\"SM\",1,\"A\r\nB\",\"'1\",\" \",0\r\n\"SM\",2,\"C\",\"'2\",\" \",0\r\n"},
    {"LoneQuoteEndsItsRow",
     "\"SM\",1,\"5\" disk\",\"'1\"\r\n\"SM\",2,\"C\",\"'2\",\" \",0\r\n",
     {"SM|2|C|2||0"},
     "\"SM\",2,\"C\",\"'2\",\" \",0\r\n"},
    {"LongLineReadWhole",
     "\"SM\",1,\"" + std::string(200, 'n') + "\",\"'" + std::string(200, '5') + "\",\" \",0\r\n",
     {"SM|1|" + std::string(200, 'n') + "|" + std::string(200, '5') + "||0"},
     "\"SM\",1,\"" + std::string(200, 'n') + "\",\"'" + std::string(200, '5') + "\",\" \",0\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Rows, LocalPhonebookFile, ::testing::ValuesIn(kFileCases), CaseName());

TEST(LocalPhonebookCounts, CountPerMemory) {
  EntryList entries;
  std::array<int, kMemoryCount> counts{};
  // A count left from before must not survive: no ME row follows, so parsing has to bring this 9
  // down to 0.
  counts[kMemoryME] = 9;
  ParseLocalPhonebook(
      "\"SM\",1,\"A\",\"'1\",\" \",0\r\n\"SM\",2,\"B\",\"'2\",\" \",0\r\n"
      "\"FD\",1,\"C\",\"'3\",\" \",0\r\n",
      entries, counts);
  EXPECT_EQ(counts[kMemorySM], 2);
  EXPECT_EQ(counts[kMemoryFD], 1);
  EXPECT_EQ(counts[kMemoryME], 0);
}

// Stands in for the user interface and keeps the errors it is shown, so a test can tell a reported
// failure from a silent one. Notices and progress are dropped.
class RecordingUi : public LinkUi {
 public:
  void ShowError(const Text& text) override { errors.push_back(text); }
  void ShowNotice(const Text&) override {}
  void ShowProgress(const Text&) override {}
  std::vector<Text> errors;
};

// A fixed moment for the calls that take a date, so results do not depend on the day the tests
// run.
const FixedDateTime kToday(DateTime{2024, 3, 9, 12, 0, 0});

// Each test gets a new folder and an empty error list, so no file or message carries over.
class LocalPhonebookStore : public ::testing::Test {
 protected:
  std::string Csv() const { return folder_ / "KAVLORDE.csv"; }
  // Loading and saving are given just the CSV path, so this table has to lie beside it for the
  // contacts to be found.
  std::string Dbf() const { return folder_ / "KAVLORDE.DBF"; }

  testing::TempFolder folder_;
  RecordingUi ui_;
};

// Follows a contact from the table into the list, then checks that saving keeps it out of the CSV.
TEST_F(LocalPhonebookStore, ContactsComeFromTheTableAsMemoryAd) {
  testing::WriteFile(Csv(), "\"SM\",1,\"Jan\",\"'601\",\" \",129\r\n");
  ContactList contacts = OpenContactList(Dbf(), false, &kToday);
  Contact card;
  card.Index = 4;
  // The parts of the name are split by a semicolon in the table and joined by a space in the list.
  card.Name = "Novak;Petr";
  card.TelHome = "222";
  card.Category = "VIP";
  contacts.Insert(card);
  ASSERT_TRUE(SaveContacts(contacts, &kToday));

  LocalPhonebook book = LoadLocalPhonebook(Csv(), &kToday);
  // One entry from the CSV and one from the table.
  ASSERT_EQ(book.Entries.size(), 2u);
  EXPECT_EQ(book.Counts[kMemoryAD], 1);
  const int ad = book.Entries.FindEntry(kMemoryAD, 4);
  // FindEntry gives a negative number when nothing matches, which the cast below would turn into a
  // huge index.
  ASSERT_GE(ad, 0);
  EXPECT_EQ(Describe(book.Entries[static_cast<size_t>(ad)]), "AD|4|Novak Petr|222|!|0");

  ASSERT_TRUE(SaveLocalPhonebook(book, &ui_, &kToday));
  // The contact must not slip into the text file; the CSV is the same as before, and a second load
  // still gives two entries.
  EXPECT_EQ(testing::ReadFile(Csv()), "\"SM\",1,\"Jan\",\"'601\",\" \",129\r\n");
  EXPECT_EQ(LoadLocalPhonebook(Csv(), &kToday).Entries.size(), 2u);
  EXPECT_TRUE(ui_.errors.empty());
}

struct VipCase {
  const char* name;
  const char* category;  // UTF-8
  bool vip;
};

// The store fixture is already a gtest Test, so just the parameter interface is added;
// TestWithParam would bring in Test a second time.
class ContactVipMark : public LocalPhonebookStore, public ::testing::WithParamInterface<VipCase> {};

// The list marks a contact VIP when VIP is one of its categories, as the
// contact dialog does; the table keeps the categories as they were.
TEST_P(ContactVipMark, IsOneOfTheCategories) {
  // Converted once, because the table must give back these same bytes at the end.
  const Text category = Utf8ToCp1250(GetParam().category);
  ContactList contacts = OpenContactList(Dbf(), false, &kToday);
  Contact card;
  card.Index = 1;
  card.Name = "Novak;Petr";
  card.Category = category;
  contacts.Insert(card);
  ASSERT_TRUE(SaveContacts(contacts, &kToday));

  LocalPhonebook book = LoadLocalPhonebook(Csv(), &kToday);
  // There is no CSV in this test, so the contact is the only entry.
  ASSERT_EQ(book.Entries.size(), 1u);
  EXPECT_EQ(book.Entries[0].Vip, GetParam().vip);
  ASSERT_TRUE(SaveLocalPhonebook(book, &ui_, &kToday));
  // The table is opened anew after the save, so the comparison sees what is on disk and not the
  // list still in memory.
  ContactList table = OpenContactList(Dbf(), false, &kToday);
  ASSERT_TRUE(LoadContacts(table));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].Category, category);
}

// Both comma and semicolon divide categories and letter case does not matter, but the whole word
// must match: VIPka is no VIP.
INSTANTIATE_TEST_SUITE_P(Categories, ContactVipMark,
                         ::testing::Values(VipCase{"VipAlone", "VIP", true},
                                           VipCase{"VipFirst", "VIP,Práce", true},
                                           VipCase{"VipLastAnyCase", "Rodina;vip", true},
                                           VipCase{"WithoutVip", "Práce", false},
                                           VipCase{"VipInAWord", "VIPka,Rodina", false}),
                         CaseName());

TEST_F(LocalPhonebookStore, MissingFileGivesEmptyListAndSaveCreatesIt) {
  LocalPhonebook book = LoadLocalPhonebook(Csv(), &kToday);
  // A missing file is an ordinary first start, not a failed load, and therefore does not block the
  // save below.
  EXPECT_FALSE(book.LoadFailed);
  EXPECT_TRUE(book.Entries.empty());
  PhonebookEntry entry;
  entry.Memory = kMemoryME;
  entry.Index = 3;
  entry.Number = "777";
  book.Entries.Insert(entry);
  ASSERT_TRUE(SaveLocalPhonebook(book, &ui_, &kToday));
  // What was not set is written as an empty name, a blank VIP field and type 0.
  EXPECT_EQ(testing::ReadFile(Csv()), "\"ME\",3,\"\",\"'777\",\" \",0\r\n");
}

TEST_F(LocalPhonebookStore, UnreadableFileIsNeverSavedOver) {
  // A folder in place of the file fails to read even for root, whom permission bits would not
  // stop.
  ASSERT_EQ(mkdir(Csv().c_str(), 0755), 0);  // a folder cannot be read as a file
  LocalPhonebook book = LoadLocalPhonebook(Csv(), &kToday);
  EXPECT_TRUE(book.LoadFailed);
  // The failed load is remembered in the book and makes the save refuse, since writing the empty
  // list would wipe out contents that could not be read.
  EXPECT_FALSE(SaveLocalPhonebook(book, &ui_, &kToday));
  ASSERT_EQ(ui_.errors.size(), 1u);
  EXPECT_EQ(ui_.errors[0], MessageText(33));
  // The refusal must also leave the path as it was, still a folder.
  struct stat status {};
  ASSERT_EQ(stat(Csv().c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST_F(LocalPhonebookStore, FailedSaveIsReportedAndListKept) {
  // The parent folder does not exist, so there is nothing to load and no place to create the file
  // later.
  LocalPhonebook book = LoadLocalPhonebook(folder_ / "no/list.csv", &kToday);
  PhonebookEntry entry;
  entry.Number = "1";
  book.Entries.Insert(entry);
  EXPECT_FALSE(SaveLocalPhonebook(book, &ui_, &kToday));
  EXPECT_EQ(ui_.errors, std::vector<Text>{MessageText(33)});
  // The entry stays in memory after the failure, so it is not lost and can be saved again.
  EXPECT_EQ(book.Entries.size(), 1u);
}

TEST_F(LocalPhonebookStore, ImportAddsEntries) {
  testing::WriteFile(Csv(), "\"SM\",1,\"A\",\"'1\",\" \",0\r\n");
  const std::string other = folder_ / "other.csv";
  // The second row has no number, so it is read but not added.
  testing::WriteFile(other, "\"ME\",2,\"B\",\"'2\",\" \",0\r\n\"ME\",3,\"C\",\"\",\" \",0\r\n");
  LocalPhonebook book = LoadLocalPhonebook(Csv(), &kToday);
  const LocalImport import = ImportLocalPhonebookFile(book, other);
  ASSERT_TRUE(import.Read);
  EXPECT_EQ(import.Added, 1u);
  // The report keeps refused rows too: two rows read, one added.
  EXPECT_EQ(import.File.Rows.size(), 2u);
  // A file that is not there leaves the list as it was, which the size below confirms.
  EXPECT_FALSE(ImportLocalPhonebookFile(book, folder_ / "none.csv").Read);
  EXPECT_EQ(book.Entries.size(), 2u);
  // Importing updates the count of the memory as well as the list.
  EXPECT_EQ(book.Counts[kMemoryME], 1);
}

TEST_F(LocalPhonebookStore, ImportSaysWhatTheListLimitKeptOut) {
  LocalPhonebook book = LoadLocalPhonebook(Csv(), &kToday);
  std::string file;
  // Names count down while positions count up, so cutting the list after sorting by name would
  // keep other rows than cutting it in file order.
  for (size_t i = 0; i < kMaxListItems + 3; ++i) {
    file += "\"SM\"," + std::to_string(i) + ",\"N" + std::to_string(kMaxListItems + 3 - i) +
            "\",\"'1\",\" \",0\r\n";
  }
  const std::string other = folder_ / "big.csv";
  testing::WriteFile(other, file);
  const LocalImport import = ImportLocalPhonebookFile(book, other);
  EXPECT_EQ(import.Added, kMaxListItems);
  // Three rows over the limit are reported, not dropped in silence.
  EXPECT_EQ(import.KeptOut, 3u);
  // The first rows of the file are the ones kept.
  EXPECT_EQ(book.Entries.size(), kMaxListItems);
  // Positions start at 0, so the last row kept is the limit minus one, and the next must be
  // absent.
  EXPECT_GE(book.Entries.FindEntry(kMemorySM, kMaxListItems - 1), 0);
  EXPECT_LT(book.Entries.FindEntry(kMemorySM, kMaxListItems), 0);
}

// A file from another program with the encoding it must be recognised as and the outcome of each
// row.
struct OutsideCase {
  const char* name;
  std::string file;
  bool utf8;
  std::vector<std::string> rows;  // "line:entry" or "line:problem"
};

class OutsidePhonebookFile : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(OutsidePhonebookFile, TakesOrNamesEveryRow) {
  const OutsidePhonebook file = ParseOutsidePhonebook(ExactBytes(GetParam().file).View());
  EXPECT_EQ(file.Utf8, GetParam().utf8);
  std::vector<std::string> rows;
  for (const LocalPhonebookRow& row : file.Rows) {
    // An empty problem means the row was taken. Both kinds of text are turned into UTF-8 to match
    // the literals in the table.
    rows.push_back(std::to_string(row.Line) + ":" +
                   Cp1250ToUtf8(row.Problem.empty() ? Describe(row.Entry) : row.Problem));
  }
  EXPECT_EQ(rows, GetParam().rows);
}

// One character over the limit, to reach the problem for a name that is too long.
const std::string kLongName(kMaxEntryText + 1, 'n');

INSTANTIATE_TEST_SUITE_P(
    Rows, OutsidePhonebookFile,
    ::testing::Values(
        OutsideCase{"Utf8",
                    "\xEF\xBB\xBF\"SM\",1,\"Jan Novák\",\"'601\",\" \",129\n",
                    true,
                    {"1:SM|1|Jan Novák|601||129"}},
        OutsideCase{"CodePage1250",
                    Utf8ToCp1250("\"SM\",1,\"Jan Novák\",\"'601\",\" \",129\n"),
                    false,
                    {"1:SM|1|Jan Novák|601||129"}},
        OutsideCase{"Utf8OutsideTheCodePage",
                    "\"SM\",1,\"Иван\",\"'601\",\" \",129\n\"SM\",2,\"Eva\",\"'602\",\" \",129\n",
                    true,
                    // The name goes on as the phone's text beside "????".
                    {"1:SM|1|????|601||129", "2:SM|2|Eva|602||129"}},
        OutsideCase{"EveryProblemByLine",
                    "\"SM\",1,\"A\nB\",\"'1\",\" \",0\n\n\"SM\",2,\"C\",\"\",\" \",0\n"
                    "\"SM\",-4,\"D\",\"'4\",\" \",0\n\"AD\",5,\"E\",\"'5\",\" \",0\n"
                    "\"SM\",6,\"" +
                        kLongName + "\",\"'6\",\" \",0\n\"SM\",7,\"F\",\"'7\",\" \",0\n",
                    false,
                    {"1:SM|1|A\nB|1||0", "4:chybí číslo", "5:chybná pozice -4",
                     "6:kontakty (paměť AD) jsou v tabulce kontaktů, ne v tomto souboru",
                     "7:jméno je delší než 255 znaků", "8:SM|7|F|7||0"}}),
    CaseName());

}  // namespace
}  // namespace kavlor
