#pragma once
// A small dBase III table engine: DbfTable reads and changes the records of
// an existing file, DbfBuilder creates a new empty one. The byte layout is
// the dBase III one (little-endian header of 32 bytes, 32-byte field
// descriptors, CR, fixed-length records led by a deletion flag, Ctrl-Z), so
// other dBase readers and spreadsheets read our files and we read theirs.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/text.h"
#include "storage/table_file.h"

namespace kavlor {

class DateTimeSource;

// Error codes kept by DbfTable and DbfBuilder.
inline constexpr int kDbfOk = 0;
inline constexpr int kDbfFileNotFound = 31;
inline constexpr int kDbfNotDbase = 32;  // also: counts that the file's size cannot hold
inline constexpr int kDbfSeekFailed = 33;
inline constexpr int kDbfBadRecordNumber = 34;
inline constexpr int kDbfShortRead = 35;
inline constexpr int kDbfShortWrite = 36;
inline constexpr int kDbfNotAllowed = 37;
inline constexpr int kDbfCannotCreate = 38;
inline constexpr int kDbfDuplicateField = 39;
inline constexpr int kDbfTooManyFields = 41;
inline constexpr int kDbfNoFields = 42;
inline constexpr int kDbfBadFieldNumber = 43;
inline constexpr int kDbfBadFieldName = 44;
inline constexpr int kDbfNoMemory = 45;
inline constexpr int kDbfPathNotFound = 46;
inline constexpr int kDbfForeignTable = 47;  // a dBase file, but not the contacts table
// Other open failures are the negated errno; another writer's lock is this:
inline constexpr int kDbfLocked = -11;

enum class DbfMode {
  ReadOnly = 0,   // shared with other readers and writers
  ReadWrite = 1,  // other writers excluded
  Append = 2,     // as ReadWrite, and records may be appended
};

enum class DbfKind { Character = 0, Numeric = 1, Logical = 2, Date = 3 };

struct DbfField {
  std::string Name;
  char Type = 'C';
  int Length = 0;
  int Decimals = 0;
  int Offset = 0;  // of its first byte in the record; the deletion flag is byte 0
};

class DbfTable {
 public:
  // `today` dates the header on Close; the computer's clock when null.
  explicit DbfTable(const DateTimeSource* today = nullptr);
  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Appends ".DBF" when the file name has no '.'. Writers change a private
  // copy that Close puts in place.
  bool Open(const std::string& path, DbfMode mode);
  bool IsOpen() const { return file_.IsOpen(); }
  int RecordCount() const { return IsOpen() ? static_cast<int>(recordCount_) : -1; }
  int FieldCount() const { return IsOpen() ? static_cast<int>(fields_.size()) : 0; }
  int RecordLength() const { return IsOpen() ? recordLength_ : 0; }
  int Language() const { return language_; }
  const std::vector<DbfField>& Fields() const { return fields_; }
  int CurrentRecord() const { return current_; }

  bool Seek(int record);
  // Reads the current record into the buffer and moves to the next one.
  bool ReadRecord();
  // Writes the buffer over the current record and moves to the next one.
  bool WriteRecord();
  // Adds the buffer as a new last record; the current record becomes none.
  bool AppendRecord();
  // The whole buffer, deletion flag included, becomes spaces.
  void ClearRecord();
  // The field's bytes, padded as stored; empty for a bad number (error 43).
  Text GetField(int number);
  Text GetFieldTrimmed(int number);
  // Padded with spaces and cut to the field's length; the type is not considered.
  bool SetField(int number, std::string_view text);
  // Dates the header when records changed and puts the changes in place;
  // false when that failed (the file is then as it was before Open).
  bool Close();

  int Error() const { return error_; }

 private:
  bool Fail(int error);
  int64_t RecordOffset(int record) const;

  const DateTimeSource* today_;
  TableFile file_;
  DbfMode mode_ = DbfMode::ReadOnly;
  uint32_t recordCount_ = 0;
  int headerLength_ = 0;
  int recordLength_ = 0;
  int language_ = 0;
  std::vector<DbfField> fields_;
  std::string buffer_;
  int current_ = -1;
  bool headerChanged_ = false;
  int error_ = kDbfOk;
};

class DbfBuilder {
 public:
  explicit DbfBuilder(const DateTimeSource* today = nullptr);
  ~DbfBuilder();
  DbfBuilder(const DbfBuilder&) = delete;
  DbfBuilder& operator=(const DbfBuilder&) = delete;

  // Appends ".DBF" when the file name has no '.'. The new file replaces an
  // old one only when Finish succeeds.
  bool Create(const std::string& path);
  // A date field gets length 8, a logical one 1; decimals only for numeric
  // fields. A rejected field is not added; the builder stays usable.
  bool AddField(std::string_view name, DbfKind kind, int length, int decimals = 0);
  bool Finish();

  int Error() const { return error_; }

 private:
  const DateTimeSource* today_;
  std::unique_ptr<AtomicFile> file_;
  std::vector<DbfField> fields_;
  int error_ = kDbfOk;
};

// ".DBF" appended to a path whose file name has no '.'.
std::string DbfPathWithExtension(const std::string& path);

}  // namespace kavlor
