// kavlor phonebook write FILE and local import with files from other
// programs: every row is written or named with its line, against
// kavlor-phonesim, whose log records what reached the phone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

// The AT+CPBW lines the phone received.
std::vector<std::string> Writes(const std::string& log) {
  std::vector<std::string> writes;
  size_t at = 0;
  while ((at = log.find("AT+CPBW=", at)) != std::string::npos) {
    const size_t end = log.find_first_of("\r\n", at);
    writes.push_back(log.substr(at, end - at));
    at = end;
  }
  return writes;
}

TEST(PhonebookFile, EveryRowIsWrittenOrNamedWithItsLine) {
  TempFolder home;
  const std::string file = home / "contacts.csv";
  // UTF-8, as spreadsheets write it; row 2 holds a line break in its name.
  WriteFile(file,
            "\"SM\",1,\"Jürgen Novák\",\"'+420601\",\" \",145\n"
            "\"SM\",2,\"Eva\nNová\",\"'602\",\" \",129\n"
            "\"SM\",3,\"Jméno delší než paměť\",\"'603\",\" \",129\n"
            "\"SM\",4,\"" +
                std::string(300, 'x') +
                "\",\"'604\",\" \",129\n"
                "\"SM\",9,\"Poslední\",\"'609\",\" \",129\n");
  const std::string log = home / "phone.log";
  Outcome o;
  {
    // Without the memory's name length the phone itself refuses row 4.
    Phonesim sim({"--empty", "--log", log, "--error-for", "AT+CPBR=?"});
    o = RunProgram(
        {KavlorPath(), "--device", sim.Device(), "phonebook", "write", file, "--memory", "SM"},
        {.env = {{"KAVLOR_HOME", home.Path()}}});
  }
  EXPECT_EQ(o.exit, 1);
  EXPECT_NE(o.out.find("Zapsáno: 3\n"), std::string::npos) << o.out;
  EXPECT_NE(o.err.find("Řádek 5: jméno je delší než 255 znaků\n"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("Řádek 4: telefon položku nepřijal\n"), std::string::npos) << o.err;
  // The log doubles backslashes: \\7F is the GSM escape \7F. Names the GSM
  // alphabet changes (a line break reads back as a space there) go in UCS2.
  EXPECT_EQ(Writes(ReadFile(log)),
            (std::vector<std::string>{
                R"(AT+CPBW=1,"+420601",,"J~rgen Nov\\7Fk")",
                R"(AT+CPBW=2,"602",,"004500760061000A004E006F007600E1")",
                "AT+CPBW=3,\"603\",,\"004A006D00E9006E006F002000640065006C016100ED0020006E0065017E"
                "002000700061006D011B0165\"",
                R"(AT+CPBW=9,"609",,"Posledn\\07")"}));
}

TEST(PhonebookFile, ImportNamesWhatItLeavesOut) {
  TempFolder home;
  const std::string file = home / "contacts.csv";
  std::string rows =
      "\"SM\",1,\"Jan Novák\",\"'601\",\" \",129\n"
      "\"SM\",2,\"Bez čísla\",\"\",\" \",129\n";
  for (int i = 3; i <= 15002; ++i) rows += "\"ME\"," + std::to_string(i) + ",\"\",\"'1\",\" \",0\n";
  WriteFile(file, rows);
  const Outcome o =
      RunProgram({KavlorPath(), "local", "import", file, "--encoding", "utf-8"},
                 {.env = {{"KAVLOR_HOME", home.Path()}}});
  EXPECT_EQ(o.exit, 1);
  EXPECT_EQ(o.err, "Řádek 2: chybí číslo\nSeznam pojme nejvýše 15000 položek; nepřidáno: 1\n");
  EXPECT_EQ(o.out, "Přidáno položek: 15000, celkem 15000\n");
  // Read as UTF-8, kept in the program's code page.
  EXPECT_NE(
      ReadFile(home / "KAVLORDE.csv").find("\r\n\"SM\",1,\"Jan Nov\xE1k\",\"'601\",\" \",129\r\n"),
      std::string::npos);
}

}  // namespace
}  // namespace kavlor::testing
