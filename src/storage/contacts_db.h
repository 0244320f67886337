#pragma once
// The contacts table: a dBase III file of 14 columns (header 481 bytes,
// records 624) beside the local phonebook file, the sorted contacts list
// loaded from it, and the map from a contact's index to its record.
// Records are never removed: a contact given up keeps its record with an
// empty INDEX.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "encoding/text.h"
#include "storage/contact.h"

namespace kavlor {

class DateTimeSource;

inline constexpr int kContactColumnCount = 14;
// Column numbers, from 1.
inline constexpr int kColumnIndex = 1;
inline constexpr int kColumnRev = 2;
inline constexpr int kColumnDisplayName = 3;

struct ContactColumn {
  const char* Name;
  int Length;
};
// INDEX (numeric 8), then the character columns REV .. BDAY.
const std::array<ContactColumn, kContactColumnCount>& ContactColumns();

// Contacts ordered by DisplayName (byte order), then Index; equal keys are
// allowed and at most 15000 are held.
class ContactList {
 public:
  ContactList() = default;
  explicit ContactList(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  size_t size() const { return contacts_.size(); }
  bool empty() const { return contacts_.empty(); }
  const Contact& operator[](size_t position) const { return contacts_[position]; }
  // For changes that keep the order (RecordNo, say).
  Contact& At(size_t position) { return contacts_[position]; }
  auto begin() const { return contacts_.begin(); }
  auto end() const { return contacts_.end(); }

  // Position of the inserted contact (after those equal to it), or -1 when full.
  int Insert(Contact contact);
  void Remove(size_t position);
  void Clear() { contacts_.clear(); }

  // 0, or the table error of the last open, load or save.
  int Error() const { return error_; }
  void SetError(int error) { error_ = error; }

 private:
  std::string path_;
  std::vector<Contact> contacts_;
  int error_ = 0;
};

// An empty list for the table at `path`. The table is created (empty) when
// the file does not exist or `forceCreate` is set; a file that exists but
// cannot be opened or is not a contacts table is left as it is and the
// list's Error() says why.
ContactList OpenContactList(const std::string& path, bool forceCreate,
                            const DateTimeSource* today = nullptr);
// Adds the contacts of the table (opened read-only); the first record of an
// index wins. False when the table could not be read (Error() says why).
bool LoadContacts(ContactList& list);
// Writes every contact of the list into its record, or appends a record for
// a contact without one. Never writes into a table without our columns.
bool SaveContacts(ContactList& list, const DateTimeSource* today = nullptr);
// Column 1..14 of a contact as its record holds it; empty for others.
Text ContactColumnText(const Contact& contact, int column);
// Position of the first contact with this Index in list order, or -1.
int FindContactPosition(const ContactList& list, int index);

// Part `part` (from 1) of a column whose parts are separated by ';' (NAME,
// ADDRESS); empty when the value has fewer parts.
Text ContactPart(const Text& value, int part);
// The value with part `part` replaced and every other part kept; parts
// missing before it are added empty. A value of empty parts only is empty.
Text WithContactPart(const Text& value, int part, const Text& text);
// Whether the categories name VIP, in any letter case.
bool CategoryHasVip(const Text& category);
// The categories with VIP put first or taken out; the others stay.
Text CategoryWithVip(const Text& category, bool vip);

// Index text -> record number, for reading single columns of a contact.
class ContactFileIndex {
 public:
  ContactFileIndex() = default;
  explicit ContactFileIndex(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }
  size_t size() const { return keys_.size(); }

  // False when the key is present already (the first record wins).
  bool Insert(const Text& key, int record);
  // The record of the key (cut to 32 characters), or -1.
  int Find(const Text& key) const;
  void Erase(const Text& key);

  // The one cached record: its number and its columns.
  int CachedRecord = -1;
  std::array<Text, kContactColumnCount> CachedColumns{};

 private:
  std::string path_;
  std::vector<std::pair<Text, int>> keys_;  // sorted by key bytes
};

ContactFileIndex BuildContactFileIndex(const std::string& path);
int FindRecordByKey(const ContactFileIndex& map, const Text& key);
// Column 1..14 of a record, trimmed and in code page 1250; empty when there
// is none.
Text ReadContactColumn(ContactFileIndex& map, int column, int record);
// Empties the INDEX column of the key's record, so the record is free.
bool ReleaseContactRecord(ContactFileIndex& map, const Text& key,
                          const DateTimeSource* today = nullptr);

}  // namespace kavlor
