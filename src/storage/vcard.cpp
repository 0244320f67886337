/*
 * Turns a contact into vCard text and a card back into a contact. Reading goes in layers:
 * ReadVcardLine takes one physical line, ReadContentLine joins continued lines and takes them
 * apart into head, value and flags, DecodeContentValue makes code-page text of the value, and
 * ReadVCard picks the contact field by keyword. The layers share one LineSource, whose Position
 * moves on with each line read. ContactFromVCard comes last and gives nothing when ReadVCard saw
 * no BEGIN:VCARD. WriteVCard builds its property lines with AppendContentLine, and both directions
 * must agree on which fields are quoted-printable decoded.
 */
#include "storage/vcard.h"

#include <algorithm>
#include <array>

#include "encoding/code_page_1250.h"
#include "encoding/conversion.h"
#include "encoding/phone_text.h"
#include "encoding/text.h"
#include "storage/contacts_db.h"
#include "storage/utilities.h"

namespace kavlor {

namespace {

// A joined logical line never grows beyond this (quoted-printable UTF-8 takes
// six bytes per Czech letter, and a value keeps at most 255 characters).
constexpr size_t kMaxJoinedLine = 4096;
// Applies twice: to the bytes kept of one physical line in ReadVcardLine, and to the decoded
// characters of a value in DecodeContentValue.
constexpr size_t kMaxValue = 255;
// Only this much of a vCard head counts for the keyword and its parameters.
constexpr size_t kVcardHeadLength = 20;

Text Cut(std::string_view text, size_t length) {
  return Text(text.substr(0, length));
}

// The parts are views into the text, so the text must outlive them. There is at least one part,
// even for an empty text, which is why callers may use parts[0] unchecked. Empty parts are kept:
// "a;;b" gives "a", "" and "b", so positions stay countable for StructuredPart.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::string_view StripQuotes(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return text.substr(1, text.size() - 2);
  return text;
}

// Reads the parameters of a head: encoding, character set and TYPE= lists.
void ReadParameters(ContentLine& line) {
  auto parts = Split(line.Head, ';');
  // Part 0 is the keyword itself, so the parameters start at 1. Unknown parameters are passed
  // over.
  for (size_t i = 1; i < parts.size(); ++i) {
    Text parameter = UpperCaseAscii(Trim(parts[i]));
    if (parameter == "QUOTED-PRINTABLE" || parameter == "ENCODING=QUOTED-PRINTABLE") {
      line.QuotedPrintable = true;
    } else if (parameter == "CHARSET=UTF-8" || parameter == "CHARSET=\"UTF-8\"") {
      line.Utf8 = true;
    } else if (parameter == "CHARSET=WINDOWS-1250" || parameter == "CHARSET=\"WINDOWS-1250\"") {
      line.Cp1250 = true;
    } else if (parameter.starts_with("TYPE=")) {
      // Quotes come off before the split, so TYPE="cell,voice" gives CELL and VOICE just as
      // TYPE=cell,voice does. The parameter is already upper-cased here, which lets HasType
      // compare exactly.
      for (auto type : Split(StripQuotes(std::string_view(parameter).substr(5)), ','))
        if (!type.empty()) line.Types.emplace_back(StripQuotes(type));
    }
  }
}

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// Quoted-printable to raw bytes (RFC 2045); a "=" not followed by two
// hexadecimal digits stays as it is.
std::string QuotedPrintableBytes(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "=41" becomes "A", while a "=4" at the end fails the
    // length test and is copied as it stands.
    if (text[i] == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// The escapes of vCard 3.0/4.0 text values (RFC 6350 3.4); a line break
// becomes a space, as every field of a contact is one line.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      // Stepping over the escaped character keeps it from being read as the start of another
      // escape: two backslashes and an "n" give one backslash and "n", not a space. A lone
      // backslash at the end of the text is kept.
      char next = text[++i];
      out += (next == 'n' || next == 'N') ? ' ' : next;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "1980-05-12" (and longer ISO 8601 forms) as "19800512", the form the
// contacts table keeps in its eight characters.
Text NormalisedBirthday(Text value) {
  // The length test comes first because the others index up to position 9. "1980-05-12T00:00:00Z"
  // gives "19800512"; a value of another shape, such as "19800512", is returned unchanged.
  if (value.size() >= 10 && value[4] == '-' && value[7] == '-' &&
      std::all_of(value.begin(), value.begin() + 4, IsDigit) && IsDigit(value[5]) &&
      IsDigit(value[6]) && IsDigit(value[8]) && IsDigit(value[9]))
    return value.substr(0, 4) + value.substr(5, 2) + value.substr(8, 2);
  return value;
}

// The position in the table is cast straight to the enum, so the names must stand in the order of
// VcardKeyword. A new keyword goes into both at the same place, before Other, which has no name
// here. The comparison is exact, so the caller passes upper case.
VcardKeyword KeywordOf(std::string_view keyword) {
  static constexpr std::array<std::string_view, 13> kKeywords = {
      "BEGIN", "END", "VERSION", "REV",   "CATEGORIES", "FN",  "N",
      "ADR",   "ORG", "TEL",     "EMAIL", "URL",        "BDAY"};
  for (size_t i = 0; i < kKeywords.size(); ++i)
    if (keyword == kKeywords[i]) return static_cast<VcardKeyword>(i);
  return VcardKeyword::Other;
}

// Works by position like KeywordOf: the names must keep the order of VcardParameter.
VcardParameter ParameterOf(std::string_view parameter) {
  static constexpr std::array<std::string_view, 6> kParameters = {"HOME", "WORK",     "CELL",
                                                                  "FAX",  "INTERNET", "PREF"};
  for (size_t i = 0; i < kParameters.size(); ++i)
    if (parameter == kParameters[i]) return static_cast<VcardParameter>(i);
  return VcardParameter::Other;
}

VcardValue ValueOf(std::string_view value) {
  Text key = Cut(UpperCaseAscii(Trim(value)), 20);
  if (key == "VCARD") return VcardValue::Vcard;
  if (key == "VIP") return VcardValue::Vip;
  return VcardValue::Other;
}

bool HasType(const ContentLine& line, std::string_view type) {
  return std::find(line.Types.begin(), line.Types.end(), type) != line.Types.end();
}

// The number slot of a TEL line: the parameter rules of the phone's cards,
// then the TYPE= lists of newer cards. nullptr: the number is not taken;
// `spare` is set for a typed number that fits no slot.
Text* NumberSlot(Contact& card, const ContentLine& line, VcardParameter first,
                 VcardParameter second, bool modernFile, bool& spare) {
  // Bare parameters are tried first. FAX right after a place wins over the place, so
  // "TEL;WORK;FAX" fills TelFax and not TelWork.
  switch (first) {
    case VcardParameter::Home:
    case VcardParameter::Work:
    case VcardParameter::Cell:
      if (second == VcardParameter::Fax) return &card.TelFax;
      return first == VcardParameter::Home   ? &card.TelHome
             : first == VcardParameter::Work ? &card.TelWork
                                             : &card.TelCell;
    case VcardParameter::Fax:
      return &card.TelFax;
    default:
      break;
  }
  // Without a TYPE= list, a number of a 2.1 card ends here with `spare` still false, and ReadVCard
  // puts it among the untyped numbers. In a 3.0 or 4.0 card it goes on and becomes a spare one.
  if (line.Types.empty() && !modernFile) return nullptr;
  // The order of these tests decides for lists with several types: TYPE=work,fax is a fax and
  // TYPE=home,cell a mobile number.
  if (HasType(line, "FAX")) return &card.TelFax;
  if (HasType(line, "CELL")) return &card.TelCell;
  if (HasType(line, "HOME")) return &card.TelHome;
  if (HasType(line, "WORK")) return &card.TelWork;
  spare = true;
  return nullptr;
}

Text NumberValue(Text value) {
  // vCard 4.0 numbers are URIs: "tel:+420-601-000-001;ext=2".
  if (value.size() >= 4 && UpperCaseAscii(value.substr(0, 4)) == "TEL:") {
    value = value.substr(4);
    // The URI parameters must go before the cleaning, which would otherwise append their digits:
    // the "2" of ";ext=2" would end up in the number. Without a ';' the whole rest is kept. The
    // example gives "+420601000001".
    value = value.substr(0, value.find(';'));
  }
  return CleanPhoneNumber(value);
}

// A later line of a kind replaces an earlier one, but an empty one wipes nothing.
void Take(Text& slot, Text value) {
  if (!value.empty()) slot = std::move(value);
}

void AppendEncodedByte(std::string& out, unsigned char byte) {
  out += '=';
  out += ByteToHex(byte);
}

}  // namespace

// Bytes past the limit are skipped, not left for the next call: the position still moves to the
// end of the line.
Text ReadVcardLine(LineSource& source) {
  Text line;
  const std::string_view data = source.Data;
  size_t at = source.Position;
  while (at < data.size() && !IsLineEnd(data[at])) {
    if (line.size() < kMaxValue) line += data[at];
    ++at;
  }
  if (at < data.size()) {
    const char end = data[at++];
    // CR LF, LF CR and CR CR end one line; LF LF leaves an empty line, which
    // ends a quoted-printable value broken softly before it.
    if (at < data.size() && IsLineEnd(data[at]) && !(end == '\n' && data[at] == '\n')) ++at;
  }
  source.Position = at;
  // End is set together with the last line, not on a further call, even when that line has its own
  // line end. A caller therefore has to use the returned line before it looks at End.
  if (at >= data.size()) source.End = true;
  return line;
}

namespace {

ContentLine SplitContentLine(const Text& text) {
  ContentLine line;
  size_t colon = text.find(':');
  line.Head = text.substr(0, colon);
  // A line without a colon is all head and has an empty value.
  if (colon != Text::npos) line.Value = text.substr(colon + 1);
  ReadParameters(line);
  return line;
}

}  // namespace

ContentLine ReadContentLine(LineSource& source, bool dropFoldSpace) {
  Text text = ReadVcardLine(source);
  // After the last line End is set, so nothing is joined past the end of the data. The length is
  // checked before each join.
  while (!source.End && text.size() < kMaxJoinedLine) {
    // The colon test comes first: it proves that the text is not empty, as back() needs, and that
    // the head with its encoding is complete. A final "=" in a line not marked quoted-printable
    // belongs to the value. This case goes before folding, so a space that opens the line after a
    // soft break is kept as part of the value.
    if (text.find(':') != Text::npos && text.back() == '=' &&
        SplitContentLine(text).QuotedPrintable) {
      // A quoted-printable soft line break: the value goes on.
      text.pop_back();
      text += ReadVcardLine(source);
    } else if (source.Position < source.Data.size() &&
               (source.Data[source.Position] == ' ' || source.Data[source.Position] == '\t')) {
      // Folding: a line that starts with white space continues the previous
      // one; vCard 3.0/4.0 (RFC 6350) drop that one white-space character.
      Text next = ReadVcardLine(source);
      // The next byte was seen to be a space or a tab, so `next` has at least one character and
      // substr(1) is valid.
      text += dropFoldSpace ? next.substr(1) : next;
    } else {
      break;
    }
  }
  return SplitContentLine(text);
}

Text DecodeContentValue(const ContentLine& line, bool utf8File, bool decodeLegacy) {
  // The character set of the line goes before that of the file: a line marked WINDOWS-1250 is not
  // converted even in a 3.0 or 4.0 card.
  const bool utf8 = !line.Cp1250 && (line.Utf8 || utf8File);
  Text value;
  if (line.QuotedPrintable && utf8) {
    // Bytes first, letters second: "=C5=A1" is one UTF-8 letter in two bytes, which can be
    // converted only once both are put together.
    value = Utf8ToCp1250(QuotedPrintableBytes(line.Value));
  } else if (line.QuotedPrintable) {
    value = DecodeQuotedPrintable(line.Value);
  } else if (utf8) {
    value = Utf8ToCp1250(utf8File ? Unescape(line.Value) : line.Value);
  } else {
    value = decodeLegacy ? DecodeQuotedPrintable(line.Value) : line.Value;
  }
  // Cut last, so that the limit counts finished characters and not the longer encoded form.
  return Cut(value, kMaxValue);
}

// The value of a UTF-8 line as the phone's text, when the code page cannot
// hold it.
PhoneText ContentBeyondCodePage(const ContentLine& line, bool utf8File) {
  if (line.Cp1250 || (!line.Utf8 && !utf8File)) return {};
  // Takes the same steps as DecodeContentValue up to the conversion, so that both texts come from
  // the same bytes. A change to the decoding there belongs here as well.
  const std::string utf8 = line.QuotedPrintable ? std::string(QuotedPrintableBytes(line.Value))
                           : utf8File           ? std::string(Unescape(line.Value))
                                                : std::string(line.Value);
  return PhoneTextBeside(Utf8ToPhoneText(utf8));
}

void AppendContentLine(std::string& buffer, std::string_view head, std::string_view value,
                       bool readerDecodes) {
  const bool hasBreak = value.find_first_of("\r\n") != std::string_view::npos;
  // An "=" needs quoting only where the reader decodes unmarked values. In a phone number or a URL
  // it goes out as it is.
  const bool quoted = readerDecodes && (hasBreak || value.find('=') != std::string_view::npos);
  std::string line(head);
  if (quoted) line += ";ENCODING=QUOTED-PRINTABLE";
  line += ':';
  // Two bytes are held back for the CR LF. With the head "TEL;HOME" and its colon, 9 bytes, 244
  // bytes are left for the value. The head itself is not cut.
  const size_t limit = kMaxContentLine - 2;
  for (size_t i = 0; i < value.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    std::string piece;
    // In the quoted form "a=b" becomes "a=3Db" and a line feed "=0A". Bytes from 0x80 up go out
    // unencoded.
    if (quoted && (byte == '=' || byte < 32)) {
      AppendEncodedByte(piece, byte);
    } else if (byte == '\r' || byte == '\n') {
      if (byte == '\n' && i > 0 && value[i - 1] == '\r') continue;  // CR LF: one space
      piece = " ";
    } else {
      piece = static_cast<char>(byte);
    }
    // A piece is added whole or not at all, so the cut never leaves half of an "=3D" at the end of
    // the line.
    if (line.size() + piece.size() > limit) break;
    line += piece;
  }
  buffer += line;
  buffer += "\r\n";
}

// Appends to what the buffer already holds, so several cards can go into one buffer; the result
// counts only the bytes of this card. REV is written even when empty, the other contact fields
// only when they have a value.
size_t WriteVCard(const Contact& contact, std::string& buffer, VcardFor reader) {
  const size_t before = buffer.size();
  auto optional = [&](std::string_view head, const Text& value, bool readerDecodes) {
    if (value.empty()) return;
    const bool beyondAscii = std::any_of(value.begin(), value.end(),
                                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (reader == VcardFor::OtherPrograms && beyondAscii) {
      // The character set goes into the head, before any encoding parameter that AppendContentLine
      // adds. ReadParameters finds it there and sets Cp1250, so such a file reads back without a
      // conversion from UTF-8.
      AppendContentLine(buffer, std::string(head) + ";CHARSET=WINDOWS-1250", value, readerDecodes);
    } else {
      AppendContentLine(buffer, head, value, readerDecodes);
    }
  };
  buffer += "BEGIN:VCARD\r\nVERSION:1.0\r\n";
  AppendContentLine(buffer, "REV", contact.Rev, false);
  // The last argument must match what ReadVCard passes to `decoded` for the same keyword: true
  // from CATEGORIES to ORG, false for the numbers and the fields after them. If the two differ, a
  // value with an "=" comes back changed.
  optional("CATEGORIES", contact.Category, true);
  optional("N", contact.Name, true);
  optional("FN", contact.DisplayName, true);
  optional("ADR", contact.Address, true);
  optional("ORG", contact.Company, true);
  optional("TEL;HOME", contact.TelHome, false);
  optional("TEL;WORK", contact.TelWork, false);
  optional("TEL;CELL", contact.TelCell, false);
  optional("TEL;FAX", contact.TelFax, false);
  optional("EMAIL;INTERNET", contact.Email, false);
  optional("URL", contact.Url, false);
  optional("BDAY", contact.Birthday, false);
  buffer += "END:VCARD\r\n";
  return buffer.size() - before;
}

VcardReader ReadVCard(std::string_view data) {
  VcardReader reader;
  reader.Source.Data = data;
  Contact& card = reader.Card;
  bool modernFile = false;  // vCard 3.0 or 4.0: UTF-8 throughout, escapes
  while (true) {
    ContentLine line = ReadContentLine(reader.Source, modernFile);
    std::string_view head = line.Head;
    // Apple's group prefixes: "item1.TEL".
    size_t dot = head.substr(0, head.find(';')).rfind('.');
    if (dot != std::string_view::npos) head.remove_prefix(dot + 1);
    // Only this copy is shortened. The encoding, character set and TYPE= lists were read from the
    // full head by ReadParameters, so a long head does not lose them.
    const Text upperHead = UpperCaseAscii(Trim(head.substr(0, kVcardHeadLength)));
    auto parts = Split(upperHead, ';');
    const VcardKeyword keyword = KeywordOf(parts[0]);
    const VcardParameter first = parts.size() > 1 ? ParameterOf(parts[1]) : VcardParameter::Other;
    const VcardParameter second = parts.size() > 2 ? ParameterOf(parts[2]) : VcardParameter::Other;
    // TEL;PREF;CELL: the kind of a number may follow PREF or another parameter.
    VcardParameter kind = first;
    VcardParameter kindAfter = second;
    // Moves on until a kind is found or the parts run out, with kindAfter one part ahead for the
    // FAX rule of NumberSlot. "TEL;PREF;WORK;FAX" gives Work and Fax and so the fax slot.
    for (size_t i = 1; kind == VcardParameter::Pref || kind == VcardParameter::Other; ++i) {
      if (i + 1 >= parts.size()) break;
      kind = ParameterOf(parts[i + 1]);
      kindAfter = i + 2 < parts.size() ? ParameterOf(parts[i + 2]) : VcardParameter::Other;
    }
    auto decoded = [&](bool legacy) { return DecodeContentValue(line, modernFile, legacy); };
    bool stop = false;
    switch (keyword) {
      case VcardKeyword::Begin:
        if (ValueOf(line.Value) == VcardValue::Vcard) reader.Started = true;
        break;
      case VcardKeyword::End:
        stop = true;
        break;
      case VcardKeyword::Version: {
        Text version = Trim(line.Value);
        // Takes effect from the next line on: lines before VERSION are read by the 2.1 rules.
        modernFile = version.starts_with('3') || version.starts_with('4');
        break;
      }
      case VcardKeyword::Rev:
        card.Rev = Cut(line.Value, 20);
        break;
      case VcardKeyword::Categories:
        Take(card.Category, decoded(true));
        break;
      case VcardKeyword::Fn:
        if (card.DisplayName.empty()) card.PhoneDisplayName = ContentBeyondCodePage(line, modernFile);
        Take(card.DisplayName, decoded(true));
        break;
      case VcardKeyword::N:
        if (card.Name.empty()) card.PhoneName = ContentBeyondCodePage(line, modernFile);
        Take(card.Name, decoded(true));
        break;
      case VcardKeyword::Adr:
        // The contact has a single address, so one marked only as WORK is left out, both as
        // "ADR;WORK" and as TYPE=work. An address marked home and work is taken.
        if ((first == VcardParameter::Home || first == VcardParameter::Other) &&
            !(HasType(line, "WORK") && !HasType(line, "HOME")))
          Take(card.Address, decoded(true));
        break;
      case VcardKeyword::Org:
        Take(card.Company, decoded(true));
        break;
      case VcardKeyword::Tel: {
        // Each number goes exactly one way: into a slot, to the spare numbers or to the untyped
        // ones.
        bool spare = false;
        Text* slot = NumberSlot(card, line, kind, kindAfter, modernFile, spare);
        if (slot != nullptr) Take(*slot, NumberValue(decoded(false)));
        if (spare) reader.SpareNumbers.push_back(NumberValue(decoded(false)));
        if (slot == nullptr && !spare) reader.UntypedNumbers.push_back(NumberValue(decoded(false)));
        break;
      }
      case VcardKeyword::Email:
        Take(card.Email, decoded(false));
        break;
      case VcardKeyword::Url:
        Take(card.Url, decoded(false));
        break;
      case VcardKeyword::Bday:
        card.Birthday = NormalisedBirthday(decoded(false));
        break;
      case VcardKeyword::Other:
        break;
    }
    // Tested after the line was handled, because the last line of the data arrives with End
    // already set. A card without an END line keeps the values read so far.
    if (stop || reader.Source.End) break;
  }
  // Done only after the whole card is read, so that a typed number further down still gets its own
  // slot first. With TelCell taken, two spare numbers go to TelHome and TelWork; a third finds no
  // slot and stays only in SpareNumbers.
  for (const Text& number : reader.SpareNumbers) {
    for (Text* slot : {&card.TelCell, &card.TelHome, &card.TelWork}) {
      if (slot->empty()) {
        *slot = number;
        break;
      }
    }
  }
  return reader;
}

std::optional<Contact> ContactFromVCard(const VcardReader& reader, int index) {
  if (!reader.Started) return std::nullopt;
  Contact contact = reader.Card;
  // The index is narrowed to 16 bits, so the caller must keep it within that range.
  contact.Index = static_cast<int16_t>(index);
  contact.RecordNo = -1;
  return contact;
}

bool ContactFromVCard(ContactList& list, int index, const VcardReader& reader) {
  auto contact = ContactFromVCard(reader, index);
  // Without a started card the list is not touched; a negative result of Insert counts as not
  // added.
  return contact && list.Insert(std::move(*contact)) >= 0;
}

Text CleanPhoneNumber(std::string_view number) {
  Text text(number);
  // "+420 (0)601": the trunk prefix in brackets after a country code is not
  // dialled; "(07) 3899" is an area code and keeps its digits.
  if (size_t at = text.find("(0)"); at != Text::npos) {
    const Text before = Trim(text.substr(0, at));
    // Only "+" and digits may stand before the bracket. "+420 (0)601" becomes "+420601", while
    // "(0)601" has no country code and gives "0601".
    const bool countryCode = before.size() >= 2 && before[0] == '+' &&
                             std::all_of(before.begin() + 1, before.end(), IsDigit);
    if (countryCode) text.erase(at, 3);
  }
  Text clean;
  for (char ch : text) {
    if (IsDigit(ch) || ch == '+' || ch == '*' || ch == '#') {
      clean += ch;
    } else if (ch == 'p' || ch == 'w' || ch == 'P' || ch == 'W') {
      // Setting bit 0x20 makes an ASCII letter lower case, so "P" and "W" are stored as "p" and
      // "w".
      clean += static_cast<char>(ch | 0x20);
    }
  }
  return clean;
}

Text StructuredPart(std::string_view text, int n) {
  // Rejects zero and negative positions before the cast to size_t, which would make huge numbers
  // of negative ones. A position past the last part gives an empty text: part 3 of "a;b" is empty.
  if (n < 1) return {};
  auto parts = Split(text, ';');
  return static_cast<size_t>(n) <= parts.size() ? Text(parts[n - 1]) : Text();
}

}  // namespace kavlor
