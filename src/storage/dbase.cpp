/*
 * Moves fixed-length records between a table file and one in-memory buffer. Open checks the header
 * and builds the field list, whose offsets let GetField and SetField address pieces of that
 * buffer; the record methods then transfer the buffer as a whole at the current record number.
 * Changes take effect when Close dates the header and commits. A new table goes through Create,
 * AddField and Finish in that order; its bytes are composed in memory and written in one go.
 */
#include "storage/dbase.h"

#include <cerrno>

#include "storage/atomic_file.h"
#include "storage/utilities.h"

namespace kavlor {
namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kMaxFields = 255;
constexpr char kHeaderEnd = 13;
constexpr char kFileEnd = 26;

// Starts at the last byte because the first one is the lowest: 0x61 0x01 gives 1, then 1 * 256 +
// 97 = 353.
uint32_t Little(const unsigned char* bytes, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// Overwrites bytes in place, so `out` must already reach to at + size. 353 in two bytes is stored
// as 0x61 0x01.
void PutLittle(std::string& out, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Bytes 1..3 of the header: year modulo 100, month, day.
std::string DateBytes(const DateTimeSource* today) {
  const DateTime now = (today != nullptr ? *today : SystemDateTime()).Now();
  return {static_cast<char>(now.year % 100), static_cast<char>(now.month),
          static_cast<char>(now.day)};
}

// Negating the remaining errno values keeps them apart from the positive kDbf codes.
int OpenError(int error) {
  if (error == ENOENT) return kDbfFileNotFound;
  if (error == ENOTDIR) return kDbfPathNotFound;
  if (error == EWOULDBLOCK) return kDbfLocked;
  return -error;
}

}  // namespace

std::string DbfPathWithExtension(const std::string& path) {
  // Looking for both characters at once finds whichever comes last, so a dot in a directory does
  // not count: "a.b/list" gets the extension, "a/list.db" stays as it is.
  const size_t cut = path.find_last_of("./");
  return cut != std::string::npos && path[cut] == '.' ? path : path + ".DBF";
}

DbfTable::DbfTable(const DateTimeSource* today) : today_(today) {}
// Pending changes are committed here too, but the result is lost; call Close directly to learn
// whether it worked.
DbfTable::~DbfTable() {
  Close();
}

// The code stays until the next failure or Open; a later success does not clear it.
bool DbfTable::Fail(int error) {
  error_ = error;
  return false;
}

int64_t DbfTable::RecordOffset(int record) const {
  // Records count from 1 and the product is taken in 64 bits. With a header of 97 bytes and
  // records of 16, record 3 starts at 97 + 2 * 16 = 129.
  return headerLength_ + static_cast<int64_t>(record - 1) * recordLength_;
}

bool DbfTable::Open(const std::string& path, DbfMode mode) {
  Close();
  error_ = kDbfOk;
  const int opened =
      file_.Open(DbfPathWithExtension(path),
                 mode == DbfMode::ReadOnly ? TableFile::Access::Read : TableFile::Access::Write);
  if (opened != 0) return Fail(OpenError(opened));
  mode_ = mode;
  // The header's counts are checked against the file before anything is
  // read through them: a damaged or foreign file must not steer the reads.
  unsigned char header[kHeaderSize];
  const int64_t size = file_.Size();
  const bool headerRead =
      file_.ReadAt(0, reinterpret_cast<char*>(header), kHeaderSize) == kHeaderSize;
  // Stays 0 when the header is short or has another signature, which the check below then rejects.
  int fieldCount = 0;
  if (headerRead && (header[0] & 0x0F) == 3) {
    recordCount_ = Little(header + 4, 4);
    headerLength_ = static_cast<int>(Little(header + 8, 2));
    recordLength_ = static_cast<int>(Little(header + 10, 2));
    language_ = header[29];
    // The division drops the terminator byte: a header of 97 bytes gives 97 / 32 - 1 = 2 fields.
    // Padding can make this too high, so it is only an upper bound for the loop.
    fieldCount = headerLength_ / kDescriptorSize - 1;
  }
  if (fieldCount <= 0 || recordLength_ <= 0 || headerLength_ > size ||
      headerLength_ + static_cast<int64_t>(recordCount_) * recordLength_ > size) {
    file_.Close();
    return Fail(kDbfNotDbase);
  }
  // Byte 0 of a record is the deletion flag, so the first field starts at 1. Lengths 10 and 5 give
  // offsets 1 and 11 and end at 16.
  int offset = 1;
  for (int i = 1; i <= fieldCount; ++i) {
    unsigned char descriptor[18];
    if (file_.ReadAt(static_cast<int64_t>(i) * kDescriptorSize, reinterpret_cast<char*>(descriptor),
                     sizeof descriptor) != sizeof descriptor) {
      break;
    }
    // Some writers pad the header after the terminator.
    if (descriptor[0] == kHeaderEnd) break;
    DbfField field;
    for (int c = 0; c < 11 && descriptor[c] != 0; ++c)
      field.Name += static_cast<char>(descriptor[c]);
    field.Type = static_cast<char>(descriptor[11]);
    field.Length = descriptor[16];
    field.Decimals = descriptor[17];
    field.Offset = offset;
    offset += field.Length;
    fields_.push_back(field);
  }
  // Field lengths plus the flag must add up to the record length exactly. GetField and SetField
  // rely on this to stay inside the buffer.
  if (fields_.empty() || offset != recordLength_) {
    fields_.clear();
    file_.Close();
    return Fail(kDbfNotDbase);
  }
  buffer_.assign(static_cast<size_t>(recordLength_), ' ');
  current_ = 1;
  headerChanged_ = false;
  return true;
}

bool DbfTable::Seek(int record) {
  if (!IsOpen()) return false;
  if (record < 1 || static_cast<uint32_t>(record) > recordCount_) return Fail(kDbfBadRecordNumber);
  current_ = record;
  return true;
}

bool DbfTable::ReadRecord() {
  if (!IsOpen()) return false;
  // The current record is -1 after an append, so a Seek must come before the next read or write. A
  // failed read does not advance.
  if (current_ < 1 ||
      file_.ReadAt(RecordOffset(current_), buffer_.data(), buffer_.size()) != buffer_.size()) {
    return Fail(kDbfShortRead);
  }
  ++current_;
  return true;
}

bool DbfTable::WriteRecord() {
  if (!IsOpen()) return false;
  if (mode_ == DbfMode::ReadOnly) return Fail(kDbfNotAllowed);
  // Writing past the last record would grow the file behind the header's count.
  if (current_ < 1 || static_cast<uint32_t>(current_) > recordCount_) {
    return Fail(kDbfBadRecordNumber);
  }
  if (!file_.WriteAt(RecordOffset(current_), buffer_)) return Fail(kDbfShortWrite);
  headerChanged_ = true;
  ++current_;
  return true;
}

bool DbfTable::AppendRecord() {
  if (!IsOpen()) return false;
  if (mode_ != DbfMode::Append) return Fail(kDbfNotAllowed);
  if (recordCount_ == UINT32_MAX) return Fail(kDbfShortWrite);
  std::string count(4, '\0');
  PutLittle(count, 0, recordCount_ + 1, 4);
  // The record goes in before the count that makes it visible, and a new end mark follows it. If
  // either write fails, recordCount_ keeps its value and a retry uses the same position.
  if (!file_.WriteAt(RecordOffset(static_cast<int>(recordCount_) + 1), buffer_ + kFileEnd) ||
      !file_.WriteAt(4, count)) {
    return Fail(kDbfShortWrite);
  }
  ++recordCount_;
  headerChanged_ = true;
  current_ = -1;
  return true;
}

void DbfTable::ClearRecord() {
  if (IsOpen()) buffer_.assign(buffer_.size(), ' ');
}

Text DbfTable::GetField(int number) {
  if (!IsOpen()) return {};
  if (number < 1 || number > FieldCount()) {
    error_ = kDbfBadFieldNumber;
    return {};
  }
  const DbfField& field = fields_[static_cast<size_t>(number - 1)];
  return buffer_.substr(static_cast<size_t>(field.Offset), static_cast<size_t>(field.Length));
}

Text DbfTable::GetFieldTrimmed(int number) {
  Text value = GetField(number);
  // For an all-blank field the search returns npos, and npos + 1 wraps to 0, so the whole value is
  // erased.
  value.erase(value.find_last_not_of(' ') + 1);
  return value;
}

bool DbfTable::SetField(int number, std::string_view text) {
  if (!IsOpen()) return false;
  if (number < 1 || number > FieldCount()) return Fail(kDbfBadFieldNumber);
  const DbfField& field = fields_[static_cast<size_t>(number - 1)];
  // Cutting and then padding makes the value exactly as long as the field, so the buffer never
  // changes size. With length 5, "Roberta" becomes "Rober" and "Ann" gets two spaces. The file is
  // untouched until WriteRecord or AppendRecord.
  Text value(text.substr(0, static_cast<size_t>(field.Length)));
  value.resize(static_cast<size_t>(field.Length), ' ');
  buffer_.replace(static_cast<size_t>(field.Offset), value.size(), value);
  return true;
}

bool DbfTable::Close() {
  if (!IsOpen()) return true;
  bool committed = true;
  if (headerChanged_ && !file_.WriteAt(1, DateBytes(today_))) {
    error_ = kDbfShortWrite;
    file_.Close();  // drops the copy: the file stays as it was
    committed = false;
  } else if (!file_.Commit()) {
    error_ = kDbfShortWrite;
    committed = false;
  }
  file_.Close();
  fields_.clear();
  buffer_.clear();
  recordCount_ = 0;
  current_ = -1;
  headerChanged_ = false;
  return committed;
}

DbfBuilder::DbfBuilder(const DateTimeSource* today) : today_(today) {}
DbfBuilder::~DbfBuilder() = default;

bool DbfBuilder::Create(const std::string& path) {
  error_ = kDbfOk;
  fields_.clear();
  fields_.reserve(kMaxFields);
  file_ = std::make_unique<AtomicFile>();
  if (!file_->Create(DbfPathWithExtension(path))) {
    file_.reset();
    error_ = kDbfCannotCreate;
    return false;
  }
  return true;
}

bool DbfBuilder::AddField(std::string_view name, DbfKind kind, int length, int decimals) {
  if (!file_) return false;
  if (fields_.size() >= kMaxFields) {
    error_ = kDbfTooManyFields;
    return false;
  }
  // Ten characters leave a zero byte in the descriptor's 11-byte name. The cut comes before the
  // duplicate check, so "Telephone_1" and "Telephone_2" collide as TELEPHONE_.
  Text upper = UpperCaseAscii(name.substr(0, 10));
  upper.erase(upper.find_last_not_of(' ') + 1);
  bool valid = !upper.empty() && !(upper[0] >= '0' && upper[0] <= '9');
  for (const char c : upper) {
    valid = valid && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
  }
  static constexpr char kTypes[] = {'C', 'N', 'L', 'D'};
  const int kindIndex = static_cast<int>(kind);
  // Set before the range check, so the caller's length is ignored for these two kinds.
  if (kind == DbfKind::Date) length = 8;
  if (kind == DbfKind::Logical) length = 1;
  // The descriptor holds the length in one byte.
  if (!valid || kindIndex < 0 || kindIndex > 3 || length < 1 || length > 255) {
    error_ = kDbfBadFieldName;
    return false;
  }
  for (const DbfField& field : fields_) {
    if (field.Name == upper) {
      error_ = kDbfDuplicateField;
      return false;
    }
  }
  if (kind != DbfKind::Numeric) {
    decimals = 0;
  } else if (decimals > length - 2) {
    // Leaves room for a digit and the point: length 8 with 7 decimals is reduced to 6.
    decimals = length < 2 ? 0 : length - 2;
  }
  if (decimals < 0) decimals = 0;
  DbfField field;
  field.Name = upper;
  field.Type = kTypes[kindIndex];
  field.Length = length;
  field.Decimals = decimals;
  fields_.push_back(field);
  return true;
}

bool DbfBuilder::Finish() {
  if (!file_) return false;
  if (fields_.empty()) {
    error_ = kDbfNoFields;
    file_.reset();  // nothing replaces the old file
    return false;
  }
  error_ = kDbfOk;
  // One 32-byte block for the header, one per field, and the terminator: two fields give 32 * 3 +
  // 1 = 97.
  const size_t headerLength = kHeaderSize * (fields_.size() + 1) + 1;
  uint32_t recordLength = 1;
  for (const DbfField& field : fields_) recordLength += static_cast<uint32_t>(field.Length);
  std::string bytes(headerLength, '\0');
  bytes[0] = 3;
  bytes.replace(1, 3, DateBytes(today_));
  PutLittle(bytes, 8, static_cast<uint32_t>(headerLength), 2);
  // 255 fields of 255 bytes give 65026, which still fits the two bytes. The record count at byte 4
  // stays zero.
  PutLittle(bytes, 10, recordLength, 2);
  for (size_t i = 0; i < fields_.size(); ++i) {
    const size_t at = kDescriptorSize * (i + 1);
    bytes.replace(at, fields_[i].Name.size(), fields_[i].Name);
    bytes[at + 11] = fields_[i].Type;
    bytes[at + 16] = static_cast<char>(fields_[i].Length);
    bytes[at + 17] = static_cast<char>(fields_[i].Decimals);
    bytes[at + 20] = 1;  // work area
  }
  bytes[headerLength - 1] = kHeaderEnd;
  bytes += kFileEnd;
  const bool written = file_->Write(bytes) && file_->Commit();
  if (!written) error_ = kDbfShortWrite;
  // The builder lets go of the file on success and failure alike; AddField and Finish then return
  // false until the next Create.
  file_.reset();
  return written;
}

}  // namespace kavlor
