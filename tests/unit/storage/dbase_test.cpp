/*
 * Builds small dBase III tables in a temporary folder and checks them both as raw bytes and
 * through DbfTable. MakeTable runs the whole writing path: the builder creates the file, takes the
 * fields and finishes the header, then a table opened for appending adds the records and is
 * closed. The tests read that file back, change it in place or damage its bytes before opening it
 * again. Byte positions in them follow from one layout: a header of 97 bytes for two fields,
 * records of 11 bytes and one end byte. The clock is passed in, so the date in the header is known
 * in advance.
 */
#include "storage/dbase.h"

#include <gtest/gtest.h>

#include <functional>

#include "storage/utilities.h"
#include "temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// The header keeps the year as two digits, so this date is stored as the bytes 24, 3, 9 (0x18,
// 0x03, 0x09).
const FixedDateTime kToday(DateTime{2024, 3, 9, 12, 0, 0});

class DbaseTest : public ::testing::Test {
 protected:
  // A table of a numeric and a character field with `records` records.
  std::string MakeTable(int records = 2) {
    // The lower-case extension matters: the test of added extensions relies on no t.DBF being in
    // the folder.
    std::string path = folder_ / "t.dbf";
    DbfBuilder builder(&kToday);
    EXPECT_TRUE(builder.Create(path));
    EXPECT_TRUE(builder.AddField("num", DbfKind::Numeric, 4));
    EXPECT_TRUE(builder.AddField("text", DbfKind::Character, 6));
    // The header has to be finished before DbfTable can open the file, since opening checks the
    // header against the file length.
    EXPECT_TRUE(builder.Finish());
    DbfTable table(&kToday);
    EXPECT_TRUE(table.Open(path, DbfMode::Append));
    for (int r = 1; r <= records; ++r) {
      // Starts each record blank, so nothing of the previous one stays in the buffer.
      table.ClearRecord();
      table.SetField(1, std::to_string(r));
      table.SetField(2, "rec" + std::to_string(r));
      EXPECT_TRUE(table.AppendRecord());
    }
    EXPECT_TRUE(table.Close());
    return path;
  }

  testing::TempFolder folder_;
};

TEST_F(DbaseTest, BuilderWritesTheDbaseThreeLayout) {
  // With no records the file is the header and the end byte: 32 bytes of fixed header, two
  // descriptors of 32, the '\r' and 0x1A, 98 bytes in all.
  const std::string bytes = testing::ReadFile(MakeTable(0));
  ASSERT_EQ(bytes.size(), 32u * 3 + 1 + 1);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\x18\x03\x09", 4));
  // Record count 0 in four bytes, then header length 0x61 = 97 and record length 0x0B = 11, low
  // byte first. The 11 is one flag byte plus fields of 4 and 6.
  EXPECT_EQ(bytes.substr(4, 8), std::string("\0\0\0\0\x61\0\x0B\0", 8));
  EXPECT_EQ(bytes.substr(12, 20), std::string(20, '\0'));
  // Descriptor: name padded with zeros, type, length, decimals, work area 1.
  EXPECT_EQ(bytes.substr(32, 32),
            std::string("NUM\0\0\0\0\0\0\0\0N\0\0\0\0\x04\0\0\0\x01", 21) + std::string(11, '\0'));
  EXPECT_EQ(bytes.substr(64, 12), std::string("TEXT\0\0\0\0\0\0\0C", 12));
  EXPECT_EQ(bytes[96], '\r');
  EXPECT_EQ(bytes[97], '\x1A');
}

TEST_F(DbaseTest, RecordsReadBackPaddedAndTrimmed) {
  const std::string path = MakeTable(2);
  const std::string bytes = testing::ReadFile(path);
  ASSERT_EQ(bytes.size(), 97u + 2 * 11 + 1);
  // Each record is a blank flag byte and the fields padded on the right, the numeric one too: " 1
  // rec1  " is 1 + 4 + 6 bytes.
  EXPECT_EQ(bytes.substr(97, 22), " 1   rec1   2   rec2  ");
  EXPECT_EQ(bytes.back(), '\x1A');
  DbfTable table;
  ASSERT_TRUE(table.Open(path, DbfMode::ReadOnly));
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.FieldCount(), 2);
  EXPECT_EQ(table.RecordLength(), 11);
  ASSERT_TRUE(table.Seek(2));
  ASSERT_TRUE(table.ReadRecord());
  EXPECT_EQ(table.GetField(2), "rec2  ");
  EXPECT_EQ(table.GetFieldTrimmed(1), "2");
  // Reading record 2 moves the position on by one, past the last record.
  EXPECT_EQ(table.CurrentRecord(), 3);
  // Offsets count from the flag byte, so the second field starts at 1 + 4 = 5.
  EXPECT_EQ(table.Fields()[1].Offset, 5);
}

TEST_F(DbaseTest, WriteRecordChangesInPlaceAndDatesHeader) {
  const std::string path = MakeTable(2);
  std::string before = testing::ReadFile(path);
  const FixedDateTime later(DateTime{2025, 12, 31, 0, 0, 0});
  DbfTable table(&later);
  ASSERT_TRUE(table.Open(path, DbfMode::ReadWrite));
  ASSERT_TRUE(table.Seek(1) && table.ReadRecord());
  // Text longer than the field is cut to its 6 bytes and does not spill into the next record.
  table.SetField(2, "changed-too-long");
  // ReadRecord moved on to record 2, so the position must go back before record 1 can be
  // overwritten.
  ASSERT_TRUE(table.Seek(1) && table.WriteRecord());
  // ReadWrite mode changes existing records only; adding one needs Append mode.
  EXPECT_FALSE(table.AppendRecord());
  EXPECT_EQ(table.Error(), kDbfNotAllowed);
  ASSERT_TRUE(table.Close());
  // The only differences expected are the date, 25-12-31 in bytes 1 to 3, and the field at 97 + 5
  // in record 1. The record count and the file length stay.
  before.replace(1, 3, "\x19\x0C\x1F");
  before.replace(97 + 5, 6, "change");
  EXPECT_EQ(testing::ReadFile(path), before);
}

TEST_F(DbaseTest, ReadingLeavesFileUntouched) {
  const std::string path = MakeTable(1);
  const std::string before = testing::ReadFile(path);
  // A clock far from the creation date would show up in the header if closing wrote the date
  // without any record having been written.
  const FixedDateTime later(DateTime{2030, 1, 1, 0, 0, 0});
  DbfTable table(&later);
  ASSERT_TRUE(table.Open(path, DbfMode::Append));
  ASSERT_TRUE(table.Seek(1) && table.ReadRecord());
  ASSERT_TRUE(table.Close());
  EXPECT_EQ(testing::ReadFile(path), before);
}

TEST_F(DbaseTest, ModesAndNumbersAreChecked) {
  const std::string path = MakeTable(1);
  DbfTable table;
  ASSERT_TRUE(table.Open(path, DbfMode::ReadOnly));
  EXPECT_FALSE(table.WriteRecord());
  EXPECT_EQ(table.Error(), kDbfNotAllowed);
  // The table has one record and numbering starts at 1, so both 2 and 0 are outside.
  EXPECT_FALSE(table.Seek(2));
  EXPECT_EQ(table.Error(), kDbfBadRecordNumber);
  EXPECT_FALSE(table.Seek(0));
  // Fields are numbered from 1 as well: with two fields, 3 and 0 are refused. A bad number gives
  // an empty text, so only Error tells it from an empty field.
  EXPECT_EQ(table.GetField(3), "");
  EXPECT_EQ(table.Error(), kDbfBadFieldNumber);
  EXPECT_FALSE(table.SetField(0, "x"));
  ASSERT_TRUE(table.Seek(1) && table.ReadRecord());
  // The read before this one left the position at record 2. That is reported as a short read, not
  // as a bad record number.
  EXPECT_FALSE(table.ReadRecord());  // past the last record
  EXPECT_EQ(table.Error(), kDbfShortRead);
}

TEST_F(DbaseTest, SecondWriterIsLockedOutButReadersAreNot) {
  const std::string path = MakeTable(1);
  DbfTable writer;
  ASSERT_TRUE(writer.Open(path, DbfMode::ReadWrite));
  DbfTable second;
  EXPECT_FALSE(second.Open(path, DbfMode::Append));
  EXPECT_EQ(second.Error(), kDbfLocked);
  DbfTable reader;
  EXPECT_TRUE(reader.Open(path, DbfMode::ReadOnly));
  ASSERT_TRUE(writer.Close());
  // The same object that was refused can open the file once the writer has closed it.
  EXPECT_TRUE(second.Open(path, DbfMode::Append));
}

TEST_F(DbaseTest, ExtensionAddedOnlyWhenFileNameHasNone) {
  MakeTable(0);
  DbfTable table;
  EXPECT_FALSE(table.Open(folder_ / "t", DbfMode::ReadOnly));  // t.DBF: names are case-sensitive
  EXPECT_EQ(table.Error(), kDbfFileNotFound);
  // Only a dot in the last path part counts as an extension; the one in the folder name does not.
  EXPECT_EQ(DbfPathWithExtension("/a.b/c"), "/a.b/c.DBF");
  EXPECT_EQ(DbfPathWithExtension("/a/c.dbf"), "/a/c.dbf");
}

// A header byte or a file length changed, and what opening then says.
struct DamageCase {
  const char* name;
  // Edits the bytes of a good two-record table in place.
  std::function<void(std::string&)> damage;
  int error;
};

// DbaseTest already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class DbaseDamage : public DbaseTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DbaseDamage, OpenChecksHeaderAgainstFile) {
  const std::string path = MakeTable(2);
  std::string bytes = testing::ReadFile(path);
  GetParam().damage(bytes);
  testing::WriteFile(path, bytes);
  DbfTable table;
  EXPECT_EQ(table.Open(path, DbfMode::ReadOnly), GetParam().error == kDbfOk);
  EXPECT_EQ(table.Error(), GetParam().error);
  if (GetParam().error != kDbfOk) {
    // A failed open leaves no half-read header behind: the count is -1, there are no fields and no
    // record can be reached.
    EXPECT_EQ(table.RecordCount(), -1);
    EXPECT_EQ(table.FieldCount(), 0);
    EXPECT_FALSE(table.Seek(1));
  }
}

// The undamaged file has 97 + 2 * 11 + 1 = 120 bytes. Three records would need 97 + 33 = 130. Byte
// 7 is the top byte of the count, so 0x7F makes it 2130706434, and that times 11 no longer fits in
// 32 bits. Byte 9 turns the header length into 0x7F61 = 32609. A header of 33 bytes has room for
// no descriptor, and a record length of 12 contradicts the fields, which add up to 11. Losing only
// the end byte is accepted, as both records are still whole.
INSTANTIATE_TEST_SUITE_P(
    Rows, DbaseDamage,
    ::testing::Values(
        DamageCase{"MemoVersionByte", [](std::string& b) { b[0] = '\x83'; }, kDbfOk},
        DamageCase{"NoEndOfFileByte", [](std::string& b) { b.pop_back(); }, kDbfOk},
        DamageCase{"VersionFour", [](std::string& b) { b[0] = 4; }, kDbfNotDbase},
        DamageCase{"ShortHeader", [](std::string& b) { b.resize(20); }, kDbfNotDbase},
        DamageCase{"EmptyFile", [](std::string& b) { b.clear(); }, kDbfNotDbase},
        DamageCase{"MoreRecordsThanFileHolds", [](std::string& b) { b[4] = 3; }, kDbfNotDbase},
        DamageCase{"HugeRecordCount", [](std::string& b) { b[7] = '\x7F'; }, kDbfNotDbase},
        DamageCase{"HeaderLongerThanFile", [](std::string& b) { b[9] = '\x7F'; }, kDbfNotDbase},
        DamageCase{"NoFields", [](std::string& b) { b[8] = 33; }, kDbfNotDbase},
        DamageCase{"LengthsDisagree", [](std::string& b) { b[10] = 12; }, kDbfNotDbase},
        DamageCase{"ZeroRecordLength", [](std::string& b) { b[10] = 0; }, kDbfNotDbase}),
    CaseName());

TEST_F(DbaseTest, MissingFileAndFolder) {
  DbfTable table;
  EXPECT_FALSE(table.Open(folder_ / "none.dbf", DbfMode::ReadOnly));
  EXPECT_EQ(table.Error(), kDbfFileNotFound);
  // A missing folder is told apart from a missing file in an existing folder.
  EXPECT_FALSE(table.Open(folder_ / "no/none.dbf", DbfMode::ReadWrite));
  EXPECT_EQ(table.Error(), kDbfPathNotFound);
}

struct FieldCase {
  const char* name;
  const char* field;
  DbfKind kind;
  int length;
  int decimals;
  int error;  // of AddField after a field "NAME" C 10
  // The stored values are compared only for accepted fields, so rejected cases leave them at 0.
  int storedLength = 0;
  int storedDecimals = 0;
};

class DbaseFieldRules : public ::testing::TestWithParam<FieldCase> {};

TEST_P(DbaseFieldRules, AddField) {
  testing::TempFolder folder;
  const FieldCase& row = GetParam();
  DbfBuilder builder(&kToday);
  ASSERT_TRUE(builder.Create(folder / "f.dbf"));
  ASSERT_TRUE(builder.AddField("NAME", DbfKind::Character, 10));
  EXPECT_EQ(builder.AddField(row.field, row.kind, row.length, row.decimals), row.error == kDbfOk);
  EXPECT_EQ(builder.Error(), row.error);
  // A rejected field leaves the builder usable.
  ASSERT_TRUE(builder.AddField("LAST", DbfKind::Character, 1));
  ASSERT_TRUE(builder.Finish());
  DbfTable table;
  ASSERT_TRUE(table.Open(folder / "f.dbf", DbfMode::ReadOnly));
  // The tested field sits between NAME and LAST. If it was rejected it must leave no descriptor,
  // so the count is 2.
  ASSERT_EQ(table.FieldCount(), row.error == kDbfOk ? 3 : 2);
  if (row.error == kDbfOk) {
    EXPECT_EQ(table.Fields()[1].Length, row.storedLength);
    EXPECT_EQ(table.Fields()[1].Decimals, row.storedDecimals);
  }
}

// Names are cut to ten characters and trimmed before they are compared without regard to case, so
// "NAME      X" becomes NAME and is a duplicate. Date and logical fields ignore the given length
// and take 8 and 1. Numeric decimals are limited to the length less 2, for the sign or digit and
// the point: length 5 with 9 decimals stores 3, and length 1 stores 0. Character fields store no
// decimals. A length of 256 does not fit in its one byte and is refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, DbaseFieldRules,
    ::testing::Values(
        FieldCase{"LeadingDigit", "1NAME", DbfKind::Character, 5, 0, kDbfBadFieldName},
        FieldCase{"InnerSpace", "NA ME", DbfKind::Character, 5, 0, kDbfBadFieldName},
        FieldCase{"Empty", "   ", DbfKind::Character, 5, 0, kDbfBadFieldName},
        FieldCase{"Accent", "N\xC1ZEV", DbfKind::Character, 5, 0, kDbfBadFieldName},
        FieldCase{"DuplicateInOtherCase", "name", DbfKind::Character, 5, 0, kDbfDuplicateField},
        FieldCase{"CutToTenThenDuplicate", "NAME      X", DbfKind::Character, 5, 0,
                  kDbfDuplicateField},
        FieldCase{"CutToTen", "ABCDEFGHIJKLM", DbfKind::Character, 5, 3, kDbfOk, 5, 0},
        FieldCase{"DateIsEight", "BORN", DbfKind::Date, 3, 2, kDbfOk, 8, 0},
        FieldCase{"LogicalIsOne", "OK_", DbfKind::Logical, 3, 0, kDbfOk, 1, 0},
        FieldCase{"NumericDecimalsReduced", "N2", DbfKind::Numeric, 5, 9, kDbfOk, 5, 3},
        FieldCase{"NumericTooShortForDecimals", "N1", DbfKind::Numeric, 1, 4, kDbfOk, 1, 0},
        FieldCase{"LengthOverOneByte", "BIG", DbfKind::Character, 256, 0, kDbfBadFieldName}),
    CaseName());

TEST(DbaseBuilder, FieldLimitAndEmptyTable) {
  testing::TempFolder folder;
  DbfBuilder builder;
  ASSERT_TRUE(builder.Create(folder / "many.dbf"));
  for (int i = 0; i < 255; ++i)
    ASSERT_TRUE(builder.AddField("F" + std::to_string(i), DbfKind::Logical, 1));
  // The refused 256th field does not spoil the 255 before it, so Finish still succeeds.
  EXPECT_FALSE(builder.AddField("ONEMORE", DbfKind::Logical, 1));
  EXPECT_EQ(builder.Error(), kDbfTooManyFields);
  EXPECT_TRUE(builder.Finish());
  DbfTable table;
  ASSERT_TRUE(table.Open(folder / "many.dbf", DbfMode::ReadOnly));
  EXPECT_EQ(table.FieldCount(), 255);

  // Create leaves an existing file as it is; when Finish fails for want of fields, the old content
  // is still there.
  testing::WriteFile(folder / "old.dbf", "keep");
  DbfBuilder empty;
  ASSERT_TRUE(empty.Create(folder / "old.dbf"));
  EXPECT_FALSE(empty.Finish());
  EXPECT_EQ(empty.Error(), kDbfNoFields);
  EXPECT_EQ(testing::ReadFile(folder / "old.dbf"), "keep");

  DbfBuilder nowhere;
  // A missing folder is found out at Create already, before any field is given.
  EXPECT_FALSE(nowhere.Create(folder / "no/such.dbf"));
  EXPECT_EQ(nowhere.Error(), kDbfCannotCreate);
}

}  // namespace
}  // namespace kavlor
