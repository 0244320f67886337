/*
 * Saves contacts to a dBase table in a temporary folder and checks the outcome in the raw bytes of
 * the file, in the list loaded back and in the map from a contact's index to its record. A list is
 * opened on a path, loaded, changed and saved; a loaded contact remembers its record number, which
 * ties it to its place in the file. Damaged, foreign and locked tables are prepared behind the
 * list's back, to show that bad records are skipped and that files which are not ours keep their
 * bytes.
 */
#include "storage/contacts_db.h"

#include <gtest/gtest.h>

#include <functional>

#include "encoding/code_page_1250.h"
#include "storage/dbase.h"
#include "storage/utilities.h"
#include "temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

const FixedDateTime kToday(DateTime{2024, 3, 9, 12, 0, 0});

// Contacts hold their texts in code page 1250, so the tests pass UTF-8 and it is converted here.
// "Šťastný" gives the Name "Šťastný;Jan".
Contact MakeContact(int index, const std::string& displayUtf8,
                    const std::string& cell = "+420601") {
  Contact contact;
  contact.Index = static_cast<int16_t>(index);
  contact.DisplayName = Utf8ToCp1250(displayUtf8);
  contact.Name = Utf8ToCp1250(displayUtf8 + ";Jan");
  contact.TelCell = cell;
  contact.Rev = "20240309T120000";
  contact.Birthday = "19800101";
  return contact;
}

class ContactsTable : public ::testing::Test {
 protected:
  std::string Path() const { return folder_ / "KAVLORDE.DBF"; }

  // Loads before inserting, so the contacts join those already in the table. A failed ASSERT only
  // leaves this helper, and the calling test runs on.
  void Save(std::initializer_list<Contact> contacts) {
    ContactList list = OpenContactList(Path(), false, &kToday);
    ASSERT_EQ(list.Error(), 0);
    ASSERT_TRUE(LoadContacts(list));
    for (const Contact& c : contacts) list.Insert(c);
    ASSERT_TRUE(SaveContacts(list, &kToday));
  }

  ContactList Load() {
    ContactList list = OpenContactList(Path(), false, &kToday);
    LoadContacts(list);
    return list;
  }

  // Writes INDEX of record `record` directly, as another tool might.
  void SetIndexColumn(int record, const std::string& value) {
    DbfTable table;
    ASSERT_TRUE(table.Open(Path(), DbfMode::ReadWrite));
    ASSERT_TRUE(table.Seek(record) && table.ReadRecord());
    table.SetField(kColumnIndex, value);
    // The second Seek goes back to the record just read, so that the write replaces that one.
    // Records count from 1.
    ASSERT_TRUE(table.Seek(record) && table.WriteRecord());
    ASSERT_TRUE(table.Close());
  }

  testing::TempFolder folder_;
};

TEST_F(ContactsTable, OneContactMakesAFileOf1106Bytes) {
  Save({MakeContact(7, "Novák")});
  const std::string bytes = testing::ReadFile(Path());
  // The header takes 481 bytes: 32, then 32 for each of the 14 columns, and a carriage return. One
  // record takes 624, a deletion flag and 623 bytes of columns, and the end mark takes 1.
  ASSERT_EQ(bytes.size(), 1106u);
  EXPECT_EQ(bytes[0], 3);
  // Record count, header length and record length, low byte first: 1, 0x01E1 = 481 and 0x0270 =
  // 624. The literal contains zeros, so its length must be given.
  EXPECT_EQ(bytes.substr(4, 8), std::string("\x01\0\0\0\xE1\x01\x70\x02", 8));
  EXPECT_EQ(bytes[480], '\r');
  EXPECT_EQ(bytes.substr(481, 9), " 7       ");  // deletion flag, then INDEX "7" padded
  EXPECT_EQ(bytes.substr(490, 15), "20240309T120000");
  EXPECT_EQ(bytes.back(), '\x1A');
  // Descriptors: INDEX N 8 and the character columns with their lengths.
  EXPECT_EQ(bytes.substr(32, 6), std::string("INDEX\0", 6));
  EXPECT_EQ(bytes[32 + 11], 'N');
  EXPECT_EQ(bytes[32 + 16], 8);
  // Descriptor n, counted from 1, starts at n * 32, so the 13th column is described at 416. The
  // length of ADDRESS below, 128, would be negative in a signed char, hence the cast.
  EXPECT_EQ(bytes.substr(13 * 32, 10), std::string("CATEGORIE\0", 10));
  EXPECT_EQ(static_cast<unsigned char>(bytes[5 * 32 + 16]), 128);  // ADDRESS
}

TEST_F(ContactsTable, AccentedTextIsStoredInTheDbaseCodePageAndReadBack) {
  Save({MakeContact(1, "Šťastný")});
  const std::string bytes = testing::ReadFile(Path());
  // DISP starts after the flag, INDEX (8) and REV (15): code page 852 bytes.
  EXPECT_EQ(bytes.substr(481 + 24, 8), "\xE6\x9C\x61stn\xEC ");
  const ContactList list = Load();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(Cp1250ToUtf8(list[0].DisplayName), "Šťastný");
  EXPECT_EQ(Cp1250ToUtf8(list[0].Name), "Šťastný;Jan");
  EXPECT_EQ(list[0].TelCell, "+420601");
  EXPECT_EQ(list[0].Birthday, "19800101");
  EXPECT_EQ(list[0].RecordNo, 1);
}

TEST_F(ContactsTable, SaveOverwritesOwnRecordsAndAppendsNewOnes) {
  Save({MakeContact(1, "A"), MakeContact(2, "B")});
  ContactList list = Load();
  ASSERT_EQ(list.size(), 2u);
  list.At(0).TelCell = "111";
  list.At(0).Rev.clear();  // an empty revision keeps the stored one
  list.Insert(MakeContact(3, "C"));
  ASSERT_TRUE(SaveContacts(list, &kToday));
  // Three records and not five: the loaded contacts go back to the records they came from, and
  // only the new one is appended.
  EXPECT_EQ(testing::ReadFile(Path()).size(), 481u + 3 * 624 + 1);
  const ContactList back = Load();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].TelCell, "111");
  EXPECT_EQ(back[0].Rev, "20240309T120000");
  EXPECT_EQ(back[2].RecordNo, 3);
}

TEST_F(ContactsTable, ListIsSortedByDisplayNameThenIndex) {
  ContactList list;
  list.Insert(MakeContact(5, "B"));
  list.Insert(MakeContact(9, "A"));
  list.Insert(MakeContact(2, "B"));
  ASSERT_EQ(list.size(), 3u);
  // "A" comes first despite its Index 9, and the two "B" follow as 2 and 5. Positions count from
  // 0, with -1 for an Index that is not in the list.
  EXPECT_EQ(list[0].Index, 9);
  EXPECT_EQ(list[1].Index, 2);
  EXPECT_EQ(list[2].Index, 5);
  EXPECT_EQ(FindContactPosition(list, 5), 2);
  EXPECT_EQ(FindContactPosition(list, 4), -1);
}

class UnusableIndex : public ContactsTable, public ::testing::WithParamInterface<const char*> {};

// The column is spoilt after a proper save, since the 16-bit Index of a Contact could not hold
// such values. 99999 fits the eight characters of the column but is above 32767. The list and the
// map must skip the same record and keep the other.
TEST_P(UnusableIndex, RecordIsNeitherLoadedNorMapped) {
  Save({MakeContact(1, "A"), MakeContact(2, "B")});
  SetIndexColumn(1, GetParam());
  const ContactList list = Load();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Index, 2);
  const ContactFileIndex map = BuildContactFileIndex(Path());
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(FindRecordByKey(map, "2"), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnusableIndex,
                         ::testing::Values("12ab", "        ", "", "$10", "99999", "1 2"),
                         [](const auto& param) { return "Row" + std::to_string(param.index); });

TEST_F(ContactsTable, FirstOfTwoRecordsWithOneIndexWins) {
  Save({MakeContact(1, "First"), MakeContact(2, "Second")});
  // Only now do both records have INDEX 1. The list and the map must both settle on record 1, or a
  // contact could be listed from one record and its columns read from the other.
  SetIndexColumn(2, "1");
  const ContactList list = Load();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].DisplayName, "First");
  const ContactFileIndex map = BuildContactFileIndex(Path());
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(FindRecordByKey(map, "1"), 1);
}

TEST_F(ContactsTable, ColumnsAreReadThroughOneRecordCache) {
  Save({MakeContact(4, "Adámek"), MakeContact(6, "Dvořák")});
  ContactFileIndex map = BuildContactFileIndex(Path());
  const int record = FindRecordByKey(map, "6");
  ASSERT_EQ(record, 2);
  EXPECT_EQ(Cp1250ToUtf8(ReadContactColumn(map, kColumnDisplayName, record)), "Dvořák");
  EXPECT_EQ(map.CachedRecord, 2);
  // Columns count from 1 to 14, and 9 is the cell phone. Column 15 and records 3 and 0 lie outside
  // the table and give an empty text.
  EXPECT_EQ(ReadContactColumn(map, 9, record), "+420601");
  EXPECT_EQ(ReadContactColumn(map, 15, record), "");
  EXPECT_EQ(ReadContactColumn(map, 1, 3), "");
  EXPECT_EQ(ReadContactColumn(map, 1, 0), "");
}

TEST_F(ContactsTable, ReleasedRecordStaysButIsOutOfUse) {
  Save({MakeContact(1, "A"), MakeContact(2, "B")});
  ContactFileIndex map = BuildContactFileIndex(Path());
  ASSERT_TRUE(ReleaseContactRecord(map, "1", &kToday));
  // The map passed in loses the key as well, so a second release finds nothing and fails.
  EXPECT_EQ(FindRecordByKey(map, "1"), -1);
  EXPECT_FALSE(ReleaseContactRecord(map, "1", &kToday));
  EXPECT_EQ(testing::ReadFile(Path()).size(), 481u + 2 * 624 + 1);
  const ContactList list = Load();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Index, 2);
  EXPECT_EQ(BuildContactFileIndex(Path()).size(), 1u);
}

TEST_F(ContactsTable, MissingTableIsCreatedEmpty) {
  const ContactList list = OpenContactList(Path(), false, &kToday);
  EXPECT_EQ(list.Error(), 0);
  // Just the header and the end mark, 481 + 1.
  EXPECT_EQ(testing::ReadFile(Path()).size(), 482u);
}

// Files that must be left exactly as they are: not ours, or not dBase.
struct ForeignCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  int error;
};

class ForeignFile : public ContactsTable, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignFile, IsReportedAndNeverWritten) {
  // The file must exist before the first open, which would otherwise create a table of our own.
  GetParam().make(Path());
  const std::string before = testing::ReadFile(Path());
  ContactList list = OpenContactList(Path(), false, &kToday);
  EXPECT_EQ(list.Error(), GetParam().error);
  EXPECT_FALSE(LoadContacts(list));
  list.Insert(MakeContact(1, "A"));
  EXPECT_FALSE(SaveContacts(list, &kToday));
  EXPECT_EQ(testing::ReadFile(Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForeignFile,
    ::testing::Values(ForeignCase{"OtherColumns",
                                  [](const std::string& path) {
                                    // A real dBase table, even with an INDEX column like ours; the
                                    // second column is what makes it foreign.
                                    DbfBuilder builder;
                                    builder.Create(path);
                                    builder.AddField("INDEX", DbfKind::Numeric, 8);
                                    builder.AddField("OTHER", DbfKind::Character, 10);
                                    builder.Finish();
                                  },
                                  kDbfForeignTable},
                      ForeignCase{"NotDbase",
                                  [](const std::string& path) {
                                    testing::WriteFile(path, "INDEX,NAME\r\n");
                                  },
                                  kDbfNotDbase},
                      ForeignCase{"Truncated",
                                  [](const std::string& path) {
                                    ContactList list = OpenContactList(path, false, &kToday);
                                    list.Insert(MakeContact(1, "A"));
                                    SaveContacts(list, &kToday);
                                    std::string bytes = testing::ReadFile(path);
                                    // The header still counts one record, which would end at byte
                                    // 1105, so 800 cuts into it.
                                    bytes.resize(800);
                                    testing::WriteFile(path, bytes);
                                  },
                                  kDbfNotDbase}),
    CaseName());

TEST_F(ContactsTable, LockedTableIsNotWritten) {
  Save({MakeContact(1, "A")});
  const std::string before = testing::ReadFile(Path());
  DbfTable other;
  // This handle stays open during both the load and the save. It is closed before the bytes are
  // compared, so anything written on closing would show too.
  ASSERT_TRUE(other.Open(Path(), DbfMode::ReadWrite));
  ContactList list = Load();
  EXPECT_EQ(list.size(), 1u);  // readers share the table with a writer
  list.At(0).TelCell = "999";
  EXPECT_FALSE(SaveContacts(list, &kToday));
  EXPECT_EQ(list.Error(), kDbfLocked);
  other.Close();
  EXPECT_EQ(testing::ReadFile(Path()), before);
}

}  // namespace
}  // namespace kavlor
