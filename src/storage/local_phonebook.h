#pragma once
// The local phonebook: a comma-separated text file in code page 1250, one
// entry per line ("SM",12,"Jan Novák","'+420601234567"," ",145), CR LF line
// ends, and beside it the contacts table (memory AD), which holds the
// contacts that the text file never does.
#include <array>
#include <string>
#include <string_view>

#include "storage/contacts_db.h"
#include "storage/phonebook_entry.h"

namespace kavlor {

class DateTimeSource;
class ErrorSink;

struct LocalPhonebook {
  std::string FileName;  // loaded from and saved to
  EntryList Entries{EntryOrder::ByMemory};
  std::array<int, kMemoryCount> Counts{};  // entries read per memory
  ContactList Contacts;                    // the contacts table's records
  // The file exists but could not be read: it is never saved over.
  bool LoadFailed = false;
};

// The list named after the file: its entries, then the contacts of the
// table ChangeExtension(fileName, "DBF") as entries of memory AD. A missing
// file gives an empty list.
LocalPhonebook LoadLocalPhonebook(const std::string& fileName,
                                  const DateTimeSource* today = nullptr);
// Adds the entries of a local phonebook file to the list (the import);
// false when the file could not be read.
bool ReadLocalPhonebookFile(LocalPhonebook& book, const std::string& fileName);
// The reading rules on the text of a file.
void ParseLocalPhonebook(std::string_view content, EntryList& entries,
                         std::array<int, kMemoryCount>& counts);

// The file text of every entry except memory AD, in list order.
std::string RenderLocalPhonebook(const EntryList& entries);
// Writes the entries to the file (atomically) and the contacts to their
// table. A failed write is shown with text 33 (when `ui` is given), keeps
// the old file whole and returns false; so does a list whose load failed.
bool SaveLocalPhonebook(LocalPhonebook& book, ErrorSink* ui = nullptr,
                        const DateTimeSource* today = nullptr);

// One phonebook entry of memory AD per contact, in list order.
void ContactsToEntries(const ContactList& contacts, EntryList& entries);

}  // namespace kavlor
