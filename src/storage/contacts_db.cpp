/*
 * Keeps contacts in a dBase table and in a sorted list, tied together by the INDEX column and the
 * record number. OpenContactList makes sure a table exists, LoadContacts fills the list and notes
 * each contact's record, and SaveContacts overwrites those records or appends new ones.
 * ContactFileIndex is a second route, from an index text straight to its record, for reading
 * single columns or releasing a record without a list. Both routes take a record only when
 * ParseIndex accepts it, and the first record of an index wins.
 */
#include "storage/contacts_db.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "encoding/conversion.h"
#include "storage/dbase.h"
#include "storage/phonebook_entry.h"
#include "storage/utilities.h"

namespace kavlor {
namespace {

constexpr size_t kMaxKeyLength = 32;

// Columns 2..14 in Contact's fields.
Text Contact::*const kTextColumns[kContactColumnCount - 1] = {
    &Contact::Rev,      &Contact::DisplayName, &Contact::Name,    &Contact::Address,
    &Contact::Company,  &Contact::TelHome,     &Contact::TelWork, &Contact::TelCell,
    &Contact::TelFax,   &Contact::Email,       &Contact::Url,     &Contact::Category,
    &Contact::Birthday,
};

// The INDEX column as a contact index: decimal digits with an optional
// sign, within the 16 bits of Contact::Index; anything else marks a record
// out of use.
std::optional<int16_t> ParseIndex(const Text& column) {
  Text text = Trim(column);
  if (text.size() > 8) text.resize(8);
  std::string_view digits = text;
  // from_chars does not accept a plus sign, so it is taken off here.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty() || digits[0] == '+') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be a number in range: "12" gives 12, while "12a" stops before its end and
  // "40000" exceeds INT16_MAX, so both give nullopt.
  if (error != std::errc() || end != digits.data() + digits.size() || value < INT16_MIN ||
      value > INT16_MAX) {
    return std::nullopt;
  }
  return static_cast<int16_t>(value);
}

// Opens the table and checks that it is ours: the 14 columns by name, in order.
bool OpenContactsTable(DbfTable& table, const std::string& path, DbfMode mode) {
  if (!table.Open(path, mode)) return false;
  // Further columns after the 14 are accepted; fewer are not.
  bool ours = table.FieldCount() >= kContactColumnCount;
  for (int i = 0; ours && i < kContactColumnCount; ++i) {
    ours = table.Fields()[static_cast<size_t>(i)].Name ==
           ContactColumns()[static_cast<size_t>(i)].Name;
  }
  if (!ours) {
    table.Close();
    return false;
  }
  return true;
}

// For use after OpenContactsTable has failed: when the table itself reports no error, the file did
// open and its columns were the reason.
int ForeignOrError(const DbfTable& table) {
  return table.Error() != kDbfOk ? table.Error() : kDbfForeignTable;
}

bool CreateContactsTable(const std::string& path, const DateTimeSource* today) {
  DbfBuilder builder(today);
  if (!builder.Create(path)) return false;
  for (const ContactColumn& column : ContactColumns()) {
    builder.AddField(
        column.Name,
        column.Name == ContactColumns()[0].Name ? DbfKind::Numeric : DbfKind::Character,
        column.Length);
  }
  return builder.Finish();
}

bool FileExists(const std::string& path) {
  DbfTable table;
  // Any error but kDbfFileNotFound counts as an existing file, which keeps the callers from
  // creating a table over one that merely failed to open.
  return table.Open(path, DbfMode::ReadOnly) || table.Error() != kDbfFileNotFound;
}

// Gives record `record` to every contact with this index that has none yet.
void AssignRecord(ContactList& list, int index, int record) {
  for (size_t i = 0; i < list.size(); ++i) {
    Contact& contact = list.At(i);
    // A record number already set is kept, so of several records with one index the first one
    // visited is used.
    if (contact.Index == index && contact.RecordNo < 0) contact.RecordNo = record;
  }
}

Text Cut(Text text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

}  // namespace

const std::array<ContactColumn, kContactColumnCount>& ContactColumns() {
  static const std::array<ContactColumn, kContactColumnCount> kColumns = {{
      {"INDEX", 8},
      {"REV", 15},
      {"DISP", 64},
      {"NAME", 64},
      {"ADDRESS", 128},
      {"COMPANY", 64},
      {"TEL_HOME", 32},
      {"TEL_WORK", 32},
      {"TEL_CEL", 32},
      {"TEL_FAX", 32},
      {"EMAIL", 64},
      {"URL", 64},
      {"CATEGORIE", 16},
      {"BDAY", 8},
  }};
  return kColumns;
}

int ContactList::Insert(Contact contact) {
  if (contacts_.size() >= kMaxListItems) return -1;
  // The binary search relies on the list being in this order already. A contact whose DisplayName
  // or Index changes therefore has to be removed and inserted again, not edited through At.
  const auto at = std::upper_bound(contacts_.begin(), contacts_.end(), contact,
                                   [](const Contact& a, const Contact& b) {
                                     if (a.DisplayName != b.DisplayName) {
                                       return a.DisplayName < b.DisplayName;
                                     }
                                     return a.Index < b.Index;
                                   });
  // Inserted first: begin() read before the insertion would be stale after
  // a reallocation (the operands of - are evaluated in either order).
  const auto inserted = contacts_.insert(at, std::move(contact));
  return static_cast<int>(inserted - contacts_.begin());
}

void ContactList::Remove(size_t position) {
  if (position < contacts_.size()) {
    contacts_.erase(contacts_.begin() + static_cast<std::ptrdiff_t>(position));
  }
}

ContactList OpenContactList(const std::string& path, bool forceCreate,
                            const DateTimeSource* today) {
  ContactList list(path);
  // Only a missing table is created: a locked, unreadable or foreign file
  // must not be emptied.
  if (forceCreate || !FileExists(path)) {
    if (!CreateContactsTable(path, today)) list.SetError(kDbfCannotCreate);
    return list;
  }
  DbfTable table;
  if (!OpenContactsTable(table, path, DbfMode::ReadOnly)) list.SetError(ForeignOrError(table));
  return list;
}

bool LoadContacts(ContactList& list) {
  DbfTable table;
  if (!OpenContactsTable(table, list.Path(), DbfMode::ReadOnly)) {
    list.SetError(ForeignOrError(table));
    return false;
  }
  for (int record = 1; record <= table.RecordCount(); ++record) {
    if (!table.Seek(record) || !table.ReadRecord()) continue;
    const std::optional<int16_t> index = ParseIndex(table.GetFieldTrimmed(kColumnIndex));
    if (!index) continue;
    // Done before the duplicate check, so that a contact already in the list without a record gets
    // this one even though its columns are not loaded.
    AssignRecord(list, *index, record);
    if (FindContactPosition(list, *index) >= 0) continue;  // the first record wins
    Contact contact;
    contact.Index = *index;
    contact.RecordNo = record;  // so that an edit overwrites this record
    for (int column = 2; column <= kContactColumnCount; ++column) {
      // Columns count from 1 and the member table begins at column 2: ADDRESS, column 5, is
      // kTextColumns[3] and ContactColumns()[4].
      contact.*kTextColumns[column - 2] =
          Cut(DbfToAnsi(Trim(table.GetFieldTrimmed(column))),
              static_cast<size_t>(ContactColumns()[static_cast<size_t>(column - 1)].Length));
    }
    list.Insert(std::move(contact));
  }
  list.SetError(table.Error());
  table.Close();
  return true;
}

// Works in two passes: the first matches contacts without a record to existing records by index,
// the second writes. Without the first pass such a contact would be appended as a duplicate, and
// the next load would take the older record instead.
bool SaveContacts(ContactList& list, const DateTimeSource* today) {
  if (!FileExists(list.Path()) && !CreateContactsTable(list.Path(), today)) {
    list.SetError(kDbfCannotCreate);
    return false;
  }
  DbfTable table(today);
  if (!OpenContactsTable(table, list.Path(), DbfMode::Append)) {
    list.SetError(ForeignOrError(table));
    return false;
  }
  for (int record = 1; record <= table.RecordCount(); ++record) {
    if (!table.Seek(record) || !table.ReadRecord()) continue;
    if (const auto index = ParseIndex(table.GetFieldTrimmed(kColumnIndex))) {
      AssignRecord(list, *index, record);
    }
  }
  for (size_t i = 0; i < list.size(); ++i) {
    Contact& contact = list.At(i);
    // A record number from elsewhere (another table) gets a new record.
    if (contact.RecordNo == 0 || contact.RecordNo > table.RecordCount()) contact.RecordNo = -1;
    // A new record starts blank, while an existing one is read first, so that a column not set
    // below keeps its stored value.
    if (contact.RecordNo < 0) {
      table.ClearRecord();
    } else if (!table.Seek(contact.RecordNo) || !table.ReadRecord()) {
      continue;
    }
    table.SetField(kColumnIndex, IntToText(contact.Index));
    // An empty Rev leaves the stamp in an existing record as it is.
    if (!contact.Rev.empty()) table.SetField(kColumnRev, contact.Rev);
    for (int column = kColumnDisplayName; column <= kContactColumnCount; ++column) {
      table.SetField(column, AnsiToDbf(Trim(contact.*kTextColumns[column - 2])));
    }
    if (contact.RecordNo < 0) {
      // The appended record is the last one, so the count is its number; the next save then
      // overwrites it instead of appending again.
      if (table.AppendRecord()) contact.RecordNo = table.RecordCount();
    } else if (table.Seek(contact.RecordNo)) {
      table.WriteRecord();
    }
  }
  // Read before Close so that an error from the records is kept apart from one of closing. If
  // closing fails, its error is the one reported; either makes the save false.
  const int error = table.Error();
  const bool closed = table.Close();
  list.SetError(closed ? error : table.Error());
  return closed && error == kDbfOk;
}

Text ContactColumnText(const Contact& contact, int column) {
  if (column == kColumnIndex) return IntToText(contact.Index);
  if (column < 2 || column > kContactColumnCount) return {};
  return contact.*kTextColumns[column - 2];
}

// The list is ordered by name, not by Index, so this has to be a linear search.
int FindContactPosition(const ContactList& list, int index) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].Index == index) return static_cast<int>(i);
  }
  return -1;
}

// For "Doe;Ann" part 2 starts after the first ';' and gives "Ann"; part 3 finds no second ';' and
// is empty.
Text ContactPart(const Text& value, int part) {
  size_t start = 0;
  for (int i = 1; i < part; ++i) {
    start = value.find(';', start);
    if (start == Text::npos) return {};
    ++start;
  }
  // Without a further ';' the length becomes larger than the rest of the text, and substr stops at
  // its end.
  return value.substr(start, value.find(';', start) - start);
}

// Splits, replaces and joins again: "Doe" with part 3 set to "X" becomes "Doe;;X". `part` must be
// at least 1, because part - 1 is used as a position.
Text WithContactPart(const Text& value, int part, const Text& text) {
  std::vector<Text> parts;
  for (size_t start = 0;;) {
    const size_t end = value.find(';', start);
    parts.push_back(value.substr(start, end - start));
    if (end == Text::npos) break;
    start = end + 1;
  }
  if (parts.size() < static_cast<size_t>(part)) parts.resize(static_cast<size_t>(part));
  parts[static_cast<size_t>(part - 1)] = text;
  // Clearing the last filled part gives an empty text rather than a row of bare separators.
  if (std::all_of(parts.begin(), parts.end(), [](const Text& p) { return p.empty(); })) return {};
  Text joined = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) joined += ";" + parts[i];
  return joined;
}

namespace {

// vCard 2.1 separates categories with ';', vCard 3.0 with ','.
std::vector<Text> Categories(const Text& category) {
  std::vector<Text> out;
  Text current;
  // The added comma closes the last category, which would otherwise never be pushed. Blank
  // categories are dropped.
  for (char c : category + ",") {
    if (c == ',' || c == ';') {
      if (!Trim(current).empty()) out.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  return out;
}

bool IsVip(const Text& category) {
  return UpperCaseAscii(category) == "VIP";
}

}  // namespace

bool CategoryHasVip(const Text& category) {
  const std::vector<Text> all = Categories(category);
  return std::any_of(all.begin(), all.end(), IsVip);
}

Text CategoryWithVip(const Text& category, bool vip) {
  // When nothing has to change, the text is returned untouched, with its spacing and blank
  // categories; otherwise it is rebuilt from the trimmed names.
  if (CategoryHasVip(category) == vip) return category;
  // Keeps the separator in use: adding VIP to "A;B" gives "VIP;A;B". A text without ';' is joined
  // with commas.
  const char separator = category.find(';') != Text::npos ? ';' : ',';
  std::vector<Text> all = Categories(category);
  std::erase_if(all, IsVip);
  if (vip) all.insert(all.begin(), "VIP");
  Text joined;
  for (const Text& one : all) joined += (joined.empty() ? "" : Text(1, separator)) + one;
  return joined;
}

bool ContactFileIndex::Insert(const Text& key, int record) {
  // Insert, Find and Erase all cut the key alike, so keys that agree in their first 32 characters
  // are the same key.
  const Text cut = Cut(key, kMaxKeyLength);
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), cut,
                                   [](const auto& pair, const Text& k) { return pair.first < k; });
  if (at != keys_.end() && at->first == cut) return false;
  keys_.insert(at, {cut, record});
  return true;
}

int ContactFileIndex::Find(const Text& key) const {
  const Text cut = Cut(key, kMaxKeyLength);
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), cut,
                                   [](const auto& pair, const Text& k) { return pair.first < k; });
  return at != keys_.end() && at->first == cut ? at->second : -1;
}

void ContactFileIndex::Erase(const Text& key) {
  const Text cut = Cut(key, kMaxKeyLength);
  std::erase_if(keys_, [&](const auto& pair) { return pair.first == cut; });
}

// A table that cannot be opened gives an empty map, in which every lookup returns -1.
ContactFileIndex BuildContactFileIndex(const std::string& path) {
  ContactFileIndex map(path);
  DbfTable table;
  if (!OpenContactsTable(table, path, DbfMode::ReadOnly)) return map;
  for (int record = 1; record <= table.RecordCount(); ++record) {
    if (!table.Seek(record) || !table.ReadRecord()) continue;
    // Keys are the numbers the loader accepts, so the map and the list agree.
    if (const auto index = ParseIndex(table.GetFieldTrimmed(kColumnIndex))) {
      // IntToText brings the column to one spelling, so "+12" and "12" share a key. Records are
      // visited in ascending order, and Insert refuses the later duplicate.
      map.Insert(IntToText(*index), record);
    }
  }
  return map;
}

int FindRecordByKey(const ContactFileIndex& map, const Text& key) {
  return map.Find(key);
}

Text ReadContactColumn(ContactFileIndex& map, int column, int record) {
  if (record < 1 || column < 1 || column > kContactColumnCount) return {};
  // The whole record is cached at once, so reading its other columns next does not open the table
  // again. A failed read returns before the cache is touched.
  if (record != map.CachedRecord) {
    DbfTable table;
    if (!OpenContactsTable(table, map.Path(), DbfMode::ReadOnly) || record > table.RecordCount() ||
        !table.Seek(record) || !table.ReadRecord()) {
      return {};
    }
    for (int c = 1; c <= kContactColumnCount; ++c) {
      map.CachedColumns[static_cast<size_t>(c - 1)] = DbfToAnsi(Trim(table.GetFieldTrimmed(c)));
    }
    map.CachedRecord = record;
  }
  return map.CachedColumns[static_cast<size_t>(column - 1)];
}

bool ReleaseContactRecord(ContactFileIndex& map, const Text& key, const DateTimeSource* today) {
  const int record = FindRecordByKey(map, key);
  DbfTable table(today);
  // Find gives -1 for an unknown key, which the test for record < 1 catches before the table is
  // opened.
  if (record < 1 || !OpenContactsTable(table, map.Path(), DbfMode::ReadWrite) ||
      record > table.RecordCount() || !table.Seek(record) || !table.ReadRecord()) {
    return false;
  }
  table.SetField(kColumnIndex, "");
  if (!table.Seek(record) || !table.WriteRecord() || !table.Close()) return false;
  // The map changes only after the write and the close have succeeded, so after a failure the key
  // still leads to its record.
  map.Erase(key);
  // The cached columns still hold the old INDEX, so they are dropped.
  if (map.CachedRecord == record) map.CachedRecord = -1;
  return true;
}

}  // namespace kavlor
