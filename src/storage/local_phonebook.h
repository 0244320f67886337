#pragma once
// The local phonebook: a comma-separated text file in code page 1250, one
// entry per line ("SM",12,"Jan Novák","'+420601234567"," ",145), CR LF line
// ends, and beside it the contacts table (memory AD), which holds the
// contacts that the text file never does.
#include <array>
#include <string>
#include <string_view>
#include <vector>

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
  // The file exists but could not be read, or is no local phonebook in
  // code page 1250 (Refused says why): it is never saved over.
  bool LoadFailed = false;
  Text Refused;  // what was found instead, in code page 1250
};

// The list named after the file: its entries, then the contacts of the
// table ChangeExtension(fileName, "DBF") as entries of memory AD. A missing
// file gives an empty list.
LocalPhonebook LoadLocalPhonebook(const std::string& fileName,
                                  const DateTimeSource* today = nullptr);
// Why a text is not a local phonebook in code page 1250 (in code page 1250);
// empty when it may be one. A byte-order mark, NUL bytes, or a text that is
// valid UTF-8 as a whole with a multi-byte sequence in it is another
// encoding; a text none of whose rows is an entry is no phonebook at all
// (the first bad line is named). An empty text is an empty list.
Text ForeignPhonebookText(std::string_view content);
// The reading rules on the text of the program's own file.
void ParseLocalPhonebook(std::string_view content, EntryList& entries,
                         std::array<int, kMemoryCount>& counts);

// One row of a file in the local phonebook's format from another program,
// for the import and the send, which say what they leave out.
struct LocalPhonebookRow {
  int Line = 0;  // the row's first line, from 1
  PhonebookEntry Entry;
  Text Problem;      // why the row is left out (code page 1250); empty when taken
  bool Cut = false;  // the Problem is a name or number too long, cut in Entry
};
struct OutsidePhonebook {
  std::vector<LocalPhonebookRow> Rows;  // blank lines are none
  bool Utf8 = false;                    // the file was read as UTF-8
};
// Quoted fields may hold line breaks. A file that is well-formed UTF-8 and
// holds non-ASCII characters is read as UTF-8, any other as code page 1250
// (`forceUtf8`: as UTF-8 in any case). A name guarded for spreadsheets is
// read without its guard.
OutsidePhonebook ParseOutsidePhonebook(std::string_view content, bool forceUtf8 = false);

// How an imported file is read: as the local phonebook is (code page 1250;
// a file in another encoding is refused), as UTF-8 or UTF-16 on purpose, or
// in whichever of code page 1250 and UTF-8 the text is valid.
enum class ImportEncoding { Cp1250, Utf8, Utf16, Detect };

// The import: the taken rows of a file join the list, sorted once.
struct LocalImport {
  bool Read = false;  // the file could be read
  Text Refused;       // not read: what the file holds instead (code page 1250)
  OutsidePhonebook File;
  size_t Added = 0;
  size_t KeptOut = 0;  // taken rows the list's limit had no room for
};
LocalImport ImportLocalPhonebookFile(LocalPhonebook& book, const std::string& fileName,
                                     ImportEncoding encoding = ImportEncoding::Detect);

// The file text of every entry except memory AD, in list order. The
// program's own file keeps names as they are (the files it wrote rely on
// it); a file meant for spreadsheets guards them as SpreadsheetText does,
// and ParseOutsidePhonebook reads them back unguarded.
enum class NameForm { AsTheyAre, ForSpreadsheets };
std::string RenderLocalPhonebook(const EntryList& entries, NameForm form = NameForm::AsTheyAre);
// Writes the entries to the file (atomically) and the contacts to their
// table. A failed write is shown with text 33 (when `ui` is given), keeps
// the old file whole and returns false; so does a list whose load failed.
bool SaveLocalPhonebook(LocalPhonebook& book, ErrorSink* ui = nullptr,
                        const DateTimeSource* today = nullptr);

// The entry of memory AD that stands for a contact in the lists: named by
// its display name (else by its names), numbered by its mobile (else home,
// else work) number.
PhonebookEntry EntryOfContact(const Contact& contact);
// One phonebook entry of memory AD per contact, in list order.
void ContactsToEntries(const ContactList& contacts, EntryList& entries);

}  // namespace kavlor
