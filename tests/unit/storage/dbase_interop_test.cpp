// Independent readers of dBase files read our contacts table with the same
// values and code page, and we read what a spreadsheet writes: the dBase
// reader python3-dbfread and the spreadsheet of LibreOffice (headless), both
// installed by scripts/setup.
#include <gtest/gtest.h>

#include <string>

#include "encoding/code_page_1250.h"
#include "storage/contacts_db.h"
#include "storage/utilities.h"
#include "temp_folder.h"
#include "unit/shell_output.h"

namespace kavlor {
namespace {

const FixedDateTime kToday(DateTime{2024, 3, 9, 12, 0, 0});

std::string Output(const std::string& command) {
  int status = 0;
  // Standard error joins the output, so the message of a failing tool lands in the test report.
  // ASSERT would need a function that returns nothing; with EXPECT the output goes back to the
  // caller even after a failure.
  std::string output = testing::ShellOutput(command + " 2>&1", status);
  EXPECT_EQ(status, 0) << command << "\n" << output;
  return output;
}

// The spreadsheet converts `file` with the import filter `in` to `to`.
void Spreadsheet(const testing::TempFolder& folder, const std::string& file, const std::string& in,
                 const std::string& to) {
  // A profile inside the test's folder keeps the run apart from the user's own LibreOffice. The
  // result lands in the same folder under the base name of the file with the new extension:
  // contacts.dbf becomes contacts.csv.
  Output("soffice --headless --norestore -env:UserInstallation=file://" + folder.Path() +
         "profile --infilter='" + in + "' --convert-to '" + to + "' --outdir '" + folder.Path() +
         "' '" + file + "'");
}

// LibreOffice's number of the code page 852 text encoding.
constexpr const char* kSpreadsheetCp852 = "25";

ContactList Contacts(const std::string& path) {
  ContactList list(path);
  Contact first;
  first.Index = 7;
  first.Rev = "20240309T120000";
  first.DisplayName = Utf8ToCp1250("Šťastný Jiří");
  first.Name = Utf8ToCp1250("Šťastný;Jiří");
  first.Address = Utf8ToCp1250(";;Hlavní 12;Brno;;60200;Česká republika");
  // The star and the hash show whether a phone number is carried as text.
  first.TelCell = "*31#+420601";
  first.Email = "jiri@example.cz";
  first.Category = "VIP";
  first.Birthday = "19800512";
  list.Insert(first);
  // Most fields stay empty and must come back empty. Company has 36 accented letters and a space:
  // 37 bytes in a code page but 73 in UTF-8, which would not fit the 64 of its column.
  Contact second;
  second.Index = 12;
  second.DisplayName = Utf8ToCp1250("Žluťoučký kůň úpěl ďábelské ódy");
  second.Company = Utf8ToCp1250("ĽŠČŤŽÝÁÍÉÓÚŮĎŇŘĹÔÄ ľščťžýáíéóúůďňřĺôä");
  list.Insert(second);
  return list;
}

TEST(DbaseInterop, DbaseReaderReadsOurTable) {
  testing::TempFolder folder;
  ContactList list = Contacts(folder / "KAVLORDE.DBF");
  ASSERT_TRUE(SaveContacts(list, &kToday));
  const std::string dump = Output(
      "/usr/bin/python3 '" KAVLOR_TEST_DATA "/interop/dbfread_dump.py' '" + list.Path() + "'");
  // The columns come first, then the records in the order of the list, which is sorted by display
  // name: Šťastný before Žluťoučký, so INDEX 7 before 12. The blanks that pad the fixed columns
  // must not show in the values.
  EXPECT_EQ(dump,
            "INDEX N 8\nREV C 15\nDISP C 64\nNAME C 64\nADDRESS C 128\nCOMPANY C 64\n"
            "TEL_HOME C 32\nTEL_WORK C 32\nTEL_CEL C 32\nTEL_FAX C 32\nEMAIL C 64\nURL C 64\n"
            "CATEGORIE C 16\nBDAY C 8\n"
            "\nINDEX=7\nREV=20240309T120000\nDISP=Šťastný Jiří\nNAME=Šťastný;Jiří\n"
            "ADDRESS=;;Hlavní 12;Brno;;60200;Česká republika\nCOMPANY=\nTEL_HOME=\nTEL_WORK=\n"
            "TEL_CEL=*31#+420601\nTEL_FAX=\nEMAIL=jiri@example.cz\nURL=\nCATEGORIE=VIP\n"
            "BDAY=19800512\n"
            "\nINDEX=12\nREV=\nDISP=Žluťoučký kůň úpěl ďábelské ódy\nNAME=\nADDRESS=\n"
            "COMPANY=ĽŠČŤŽÝÁÍÉÓÚŮĎŇŘĹÔÄ ľščťžýáíéóúůďňřĺôä\nTEL_HOME=\nTEL_WORK=\nTEL_CEL=\n"
            "TEL_FAX=\nEMAIL=\nURL=\nCATEGORIE=\nBDAY=\n")
      << "is python3-dbfread installed? (scripts/setup)";
}

TEST(DbaseInterop, SpreadsheetReadsOurTableAndWeReadItsTable) {
  testing::TempFolder folder;
  ContactList list = Contacts(folder / "contacts.dbf");
  ASSERT_TRUE(SaveContacts(list, &kToday));
  // dBase to a UTF-8 comma-separated file: each header cell is the field's
  // name, type and length.
  Spreadsheet(folder, list.Path(), std::string("dBase:") + kSpreadsheetCp852,
              "csv:Text - txt - csv (StarCalc):44,34,76");
  const std::string csv = testing::ReadFile(folder / "contacts.csv");
  EXPECT_EQ(csv,
            "\"INDEX,N,8,0\",\"REV,C,15\",\"DISP,C,64\",\"NAME,C,64\",\"ADDRESS,C,128\","
            "\"COMPANY,C,64\",\"TEL_HOME,C,32\",\"TEL_WORK,C,32\",\"TEL_CEL,C,32\","
            "\"TEL_FAX,C,32\",\"EMAIL,C,64\",\"URL,C,64\",\"CATEGORIE,C,16\",\"BDAY,C,8\"\n"
            "7,20240309T120000,Šťastný Jiří,Šťastný;Jiří,;;Hlavní 12;Brno;;60200;Česká "
            "republika,,,,*31#+420601,,jiri@example.cz,,VIP,19800512\n"
            "12,,Žluťoučký kůň úpěl ďábelské ódy,,,ĽŠČŤŽÝÁÍÉÓÚŮĎŇŘĹÔÄ ľščťžýáíéóúůďňřĺôä,,,,,,,,\n")
      << "is libreoffice-calc-nogui installed? (scripts/setup)";

  // Back to dBase, written by the spreadsheet, and read by us.
  const std::string back = folder / "back.csv";
  // The header cells still carry the type and length of each column, such as INDEX,N,8,0, and the
  // spreadsheet builds the dBase columns from them. With other columns, OpenContactList would
  // report a foreign table.
  testing::WriteFile(back, csv);
  // The filter options are those of the export, now used for reading, so the file is taken as
  // UTF-8 with commas again.
  Spreadsheet(folder, back, "Text - txt - csv (StarCalc):44,34,76",
              std::string("dbf:dBase:") + kSpreadsheetCp852);
  ContactList theirs = OpenContactList(folder / "back.dbf", false, &kToday);
  ASSERT_EQ(theirs.Error(), 0);
  ASSERT_TRUE(LoadContacts(theirs));
  ASSERT_EQ(theirs.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    Contact expected = list[i];
    // The rows kept their order on the way there and back, so position 0 is record 1 and position
    // 1 is record 2.
    expected.RecordNo = static_cast<int32_t>(i) + 1;
    const Contact& got = theirs[i];
    EXPECT_EQ(got.Index, expected.Index);
    EXPECT_EQ(got.RecordNo, expected.RecordNo);
    // A pointer to member visits the text fields in turn; the two numbers were compared above.
    for (Text Contact::*field :
         {&Contact::Rev, &Contact::DisplayName, &Contact::Name, &Contact::Address,
          &Contact::Company, &Contact::TelHome, &Contact::TelWork, &Contact::TelCell,
          &Contact::TelFax, &Contact::Email, &Contact::Url, &Contact::Category,
          &Contact::Birthday}) {
      // Both sides are turned into UTF-8 so that a failure prints readable letters.
      EXPECT_EQ(Cp1250ToUtf8(got.*field), Cp1250ToUtf8(expected.*field)) << "contact " << i;
    }
  }
}

}  // namespace
}  // namespace kavlor
