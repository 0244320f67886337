#pragma once
// vCard text of contacts: the exact vCard 1.0 form the phone takes, and a
// tolerant reader for the phone's cards and for files of other programs
// (vCard 2.1, 3.0 and 4.0).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/text.h"
#include "storage/contact.h"

namespace kavlor {

class ContactList;

// A line of a written vCard or vCalendar, CR LF included, has at most this
// many bytes.
inline constexpr size_t kMaxContentLine = 255;

// Keyword table of vCard content lines (index = position).
enum class VcardKeyword {
  Begin,
  End,
  Version,
  Rev,
  Categories,
  Fn,
  N,
  Adr,
  Org,
  Tel,
  Email,
  Url,
  Bday,
  Other
};
// Parameter table.
enum class VcardParameter { Home, Work, Cell, Fax, Internet, Pref, Other };
// Value table for BEGIN, END and CATEGORIES.
enum class VcardValue { Vcard, Vip, Other };

// Lines of a byte buffer, ended by CR, LF, CR LF, LF CR, CR CR or LF LF.
struct LineSource {
  std::string_view Data;
  size_t Position = 0;  // next byte to read
  bool End = false;     // set once the position passed the end
};

// The next physical line; at most its first 255 bytes are kept.
Text ReadVcardLine(LineSource& source);

// A content line taken apart. Lines continued by a quoted-printable soft
// line break ("=" at the end) or folded (the next line starts with a space
// or a tab) are joined first, so values written by other programs arrive
// whole; `dropFoldSpace` (vCard 3.0/4.0) drops the space of a fold, vCard 2.1
// and vCalendar 1.0 keep it.
struct ContentLine {
  Text Head;                     // trimmed text before the first ':'
  Text Value;                    // everything after it
  bool QuotedPrintable = false;  // ENCODING=QUOTED-PRINTABLE or a bare QUOTED-PRINTABLE
  bool Utf8 = false;             // CHARSET=UTF-8
  bool Cp1250 = false;           // CHARSET=WINDOWS-1250, even in a UTF-8 file
  // TYPE= lists of vCard 3.0/4.0 (TYPE=cell,voice), upper-cased.
  std::vector<Text> Types;
};
ContentLine ReadContentLine(LineSource& source, bool dropFoldSpace);

// A value as the program's code page: quoted-printable decoded (UTF-8 too)
// and converted from UTF-8 when the line or the whole file (`utf8File`) is
// UTF-8; `decodeLegacy` applies the quoted-printable decoding of the phone's
// own cards to a value without any marking.
Text DecodeContentValue(const ContentLine& line, bool utf8File, bool decodeLegacy);

// Appends one content line "head:value" CR LF, cut so that the line keeps
// within kMaxContentLine bytes. A value that the reader would misread (a line
// break, or an "=" in a value the reader decodes) goes in the standard
// quoted-printable form; line breaks in other values become spaces.
void AppendContentLine(std::string& buffer, std::string_view head, std::string_view value,
                       bool readerDecodes);

struct VcardReader {
  LineSource Source;
  bool Started = false;  // a BEGIN:VCARD line was seen
  Contact Card;          // the values found (Index and RecordNo unused)
  // Numbers typed only as VOICE, MAIN, ... in a TYPE= list; they take free
  // number slots when the card ends.
  std::vector<Text> SpareNumbers;
  // Numbers of a vCard 2.1 card without a kind ("TEL:", "TEL;VOICE:"): the
  // phone's own cards never fill a slot with them, an import may take one.
  std::vector<Text> UntypedNumbers;
};

// Who reads the card: the phone gets its own format and bytes; a file for
// other programs says CHARSET=WINDOWS-1250 on every property with letters
// beyond ASCII, so that an address book does not take them for another set.
enum class VcardFor { Phone, OtherPrograms };
// Appends the vCard text of the contact; returns the number of bytes added.
size_t WriteVCard(const Contact& contact, std::string& buffer, VcardFor reader = VcardFor::Phone);
// Reads the first vCard of the buffer (to its END line or the buffer's end).
VcardReader ReadVCard(std::string_view data);
// The contact the reader holds, with this index; nothing without BEGIN:VCARD.
std::optional<Contact> ContactFromVCard(const VcardReader& reader, int index);
// As above, inserting the contact into the list; true when one was added
// (the callers count the contacts of a read).
bool ContactFromVCard(ContactList& list, int index, const VcardReader& reader);

// Removes the first "(0", then keeps "+", the digits, "*", "#" and the pause
// characters "p" and "w" (dial strings such as *31# or 123p45).
Text CleanPhoneNumber(std::string_view number);
// The n-th part (from 1) of a text whose parts are separated by ';'.
Text StructuredPart(std::string_view text, int n);

}  // namespace kavlor
