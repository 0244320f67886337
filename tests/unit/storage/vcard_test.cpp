/*
 * Writes contacts as vCards, reads them back, and reads cards in the forms of versions 2.1, 3.0
 * and 4.0. WriteVCard appends a card to a buffer; ReadVCard collects the values in a VcardReader,
 * and ContactFromVCard makes a contact of it only if a BEGIN line was seen. Contacts hold their
 * texts in code page 1250, so expected values written in UTF-8 are converted before they are
 * compared. The line reader, the phone number cleaning and the splitting of structured values are
 * also tested on their own.
 */
#include "storage/vcard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "encoding/code_page_1250.h"
#include "unit/exact_bytes.h"
#include "unit/storage/contact_samples.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

Text Cp(std::string_view utf8) {
  return Utf8ToCp1250(utf8);
}

// Reads from an exact-size heap copy, so that AddressSanitizer sees any
// read past the end.
VcardReader Read(std::string_view text) {
  // Each call replaces the copy, so a reader from an earlier call must not be read from any more.
  static std::unique_ptr<ExactBytes> copy;  // lives while the reader is used
  copy = std::make_unique<ExactBytes>(text);
  return ReadVCard(copy->View());
}

using testing::FullContact;

TEST(WriteVCard, WritesTheSixLinesOfANameAndAMobileNumber) {
  Contact c;
  c.Name = Cp("Novák;Jan");
  c.TelCell = "+420000000001";
  // The text already in the buffer must survive, and the returned size counts only the bytes added
  // after it.
  std::string buffer = "x";
  const size_t written = WriteVCard(c, buffer);
  EXPECT_EQ(written, buffer.size() - 1);
  // The REV line is written even when empty, while the other empty fields get no line at all.
  EXPECT_EQ(buffer, "x" + Cp("BEGIN:VCARD\r\nVERSION:1.0\r\nREV:\r\nN:Novák;Jan\r\n"
                             "TEL;CELL:+420000000001\r\nEND:VCARD\r\n"));
}

TEST(WriteVCard, EveryFieldReadsBackUnchanged) {
  Contact c = FullContact();
  std::string buffer;
  WriteVCard(c, buffer);
  // The index is not part of the card; it comes from the argument. RecordNo is not in it either
  // and reads as -1.
  auto read = ContactFromVCard(Read(buffer), 7);
  ASSERT_TRUE(read.has_value());
  c.Index = 7;
  EXPECT_EQ(read->Name, c.Name);
  EXPECT_EQ(read->Address, c.Address);
  EXPECT_EQ(read->Company, c.Company);
  EXPECT_EQ(read->Category, c.Category);
  EXPECT_EQ(read->Rev, c.Rev);
  EXPECT_EQ(read->TelHome, c.TelHome);
  EXPECT_EQ(read->TelWork, c.TelWork);
  EXPECT_EQ(read->TelCell, c.TelCell);
  EXPECT_EQ(read->TelFax, c.TelFax);
  EXPECT_EQ(read->Email, c.Email);
  EXPECT_EQ(read->Url, c.Url);
  EXPECT_EQ(read->Birthday, c.Birthday);
  EXPECT_EQ(read->Index, 7);
  EXPECT_EQ(read->RecordNo, -1);
}

// Outside text must not add lines to the file, nor read back differently.
TEST(WriteVCard, LineBreaksAndEqualSignsCannotChangeTheCard) {
  Contact c;
  c.Name = "Evil;Jan\r\nTEL;CELL:666";
  c.Company = "A=B";
  c.Email = "a@b.cz\r\nURL:http://x";
  std::string buffer;
  WriteVCard(c, buffer);
  EXPECT_NE(buffer.find("N;ENCODING=QUOTED-PRINTABLE:Evil;Jan=0D=0ATEL;CELL:666\r\n"),
            std::string::npos);
  EXPECT_NE(buffer.find("ORG;ENCODING=QUOTED-PRINTABLE:A=3DB\r\n"), std::string::npos);
  // The e-mail is not encoded: its line break becomes a single space, so the URL text stays within
  // the e-mail line.
  EXPECT_NE(buffer.find("EMAIL;INTERNET:a@b.cz URL:http://x\r\n"), std::string::npos);
  auto read = ContactFromVCard(Read(buffer), 1);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Name, c.Name);
  EXPECT_EQ(read->Company, "A=B");
  // TEL and URL were only text inside other values, so reading the card back must leave both
  // fields empty.
  EXPECT_EQ(read->TelCell, "");
  EXPECT_EQ(read->Url, "");
}

TEST(WriteVCard, ALongValueIsCutToTheLineLimit) {
  Contact c;
  c.Name = std::string(300, 'a');
  // Each '=' takes three bytes as =3D, so the full value would need 900 bytes. The cut therefore
  // falls among escapes.
  c.Company = std::string(300, '=');
  std::string buffer;
  WriteVCard(c, buffer);
  size_t start = 0;
  while (start < buffer.size()) {
    size_t end = buffer.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    // The limit includes the CR LF, hence the 2 added to the position where the line break starts.
    EXPECT_LE(end + 2 - start, kMaxContentLine);
    start = end + 2;
  }
  // No escape is cut in half.
  auto read = ContactFromVCard(Read(buffer), 1);
  // Half an escape would leave something other than '=' in the company. How many of them survive
  // the cut is left open.
  EXPECT_EQ(read->Company, std::string(read->Company.size(), '='));
}

TEST(ReadVcardLine, EachLineEndFormEndsOneLine) {
  // Two different line end characters, or two CR, count as one line end, so no empty line may
  // appear between A and B.
  for (std::string end : {"\r\n", "\n\r", "\r\r", "\r", "\n"}) {
    std::string text = "A" + end + "B" + end;
    LineSource source{text};
    EXPECT_EQ(ReadVcardLine(source), "A") << ::testing::PrintToString(end);
    EXPECT_FALSE(source.End);
    EXPECT_EQ(ReadVcardLine(source), "B");
    // End becomes true together with the last line, not through one more read that finds nothing.
    EXPECT_TRUE(source.End);
  }
  std::string longLine = std::string(300, 'x') + "\r\nN:y";
  LineSource source{longLine};
  // The line gives its first 255 characters; the other 45 are dropped and do not come back as a
  // line of their own.
  EXPECT_EQ(ReadVcardLine(source), std::string(255, 'x'));
  EXPECT_EQ(ReadVcardLine(source), "N:y");
}

struct ReadCase {
  std::string name;
  std::string text;  // UTF-8 here; the reader gets it as it stands
  Contact expected;  // in UTF-8, converted for the comparison
  // False only for the card without a BEGIN line, whose values are collected all the same.
  bool started = true;
};

// Lets a table row set just the fields it expects; the others stay empty and are compared as
// empty. The parameter is a function pointer, so the lambdas cannot capture anything.
Contact With(void (*fill)(Contact&)) {
  Contact c;
  fill(c);
  return c;
}

class ReadVCardTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadVCardTest, TakesTheValuesAnImportKeeps) {
  const ReadCase& row = GetParam();
  VcardReader reader = Read(row.text);
  EXPECT_EQ(reader.Started, row.started);
  // Looks at the reader's card directly, since ContactFromVCard would refuse the row without
  // BEGIN.
  const Contact& got = reader.Card;
  const Contact& want = row.expected;
  EXPECT_EQ(got.DisplayName, Cp(want.DisplayName));
  EXPECT_EQ(got.Name, Cp(want.Name));
  EXPECT_EQ(got.Address, Cp(want.Address));
  EXPECT_EQ(got.Company, Cp(want.Company));
  EXPECT_EQ(got.Category, Cp(want.Category));
  EXPECT_EQ(got.TelHome, want.TelHome);
  EXPECT_EQ(got.TelWork, want.TelWork);
  EXPECT_EQ(got.TelCell, want.TelCell);
  EXPECT_EQ(got.TelFax, want.TelFax);
  EXPECT_EQ(got.Email, want.Email);
  EXPECT_EQ(got.Birthday, want.Birthday);
}

// Under this version a value without CHARSET is taken as code page 1250, which is why =E1 reads as
// á. Rows for other versions bring their own header.
const std::string kBegin = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
const std::string kEnd = "END:VCARD\r\n";

// In the first row "+420 (0)000-000 001" loses the "(0)", the spaces and the hyphen and becomes
// +420000000001. In the second, PREF before CELL does not hide the kind, and the later TEL:456,
// which names no kind, fills no field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadVCardTest,
    ::testing::Values(
        // The phone's own cards.
        ReadCase{"CellPrefWithTrunkZero", kBegin + "TEL;CELL;PREF:+420 (0)000-000 001\r\n" + kEnd,
                 With([](Contact& c) { c.TelCell = "+420000000001"; })},
        ReadCase{"PrefFirstStillNamesTheKind", kBegin + "TEL;PREF;CELL:123\r\nTEL:456\r\n" + kEnd,
                 With([](Contact& c) { c.TelCell = "123"; })},
        ReadCase{"AnEmptyLaterLineWipesNothing",
                 kBegin + "EMAIL:a@b.cz\r\nEMAIL:\r\nN:A;B\r\nN:\r\n" + kEnd, With([](Contact& c) {
                   c.Email = "a@b.cz";
                   c.Name = "A;B";
                 })},
        ReadCase{"EmptyLineEndsASoftBreakWithLfLineEnds",
                 "BEGIN:VCARD\nVERSION:2.1\nFN;ENCODING=QUOTED-PRINTABLE:Jan=\n\nN:Nov=E1k;Jan\n"
                 "END:VCARD\n",
                 With([](Contact& c) {
                   // The soft break joins the empty line to "Jan", and the value ends there. The
                   // two LF must count as two line ends, or the N line would be swallowed by the
                   // name.
                   c.DisplayName = "Jan";
                   c.Name = "Novák;Jan";
                 })},
        ReadCase{"WorkFaxIsFax", kBegin + "TEL;WORK;FAX:123\r\nTEL;FAX:9\r\nTEL;HOME:5\r\n" + kEnd,
                 With([](Contact& c) {
                   // A number marked both WORK and FAX is a fax, so TelWork stays empty. The later
                   // TEL;FAX:9 then replaces 123.
                   c.TelFax = "9";
                   c.TelHome = "5";
                 })},
        ReadCase{"DialStringsKeepStarHashAndPauses",
                 kBegin + "TEL;CELL:*31#+420 601 p 22\r\nTEL;HOME:123W45\r\n" + kEnd,
                 With([](Contact& c) {
                   // Spaces go, while the star, the hash and the pause letter stay; in the next
                   // value the capital W becomes a small one.
                   c.TelCell = "*31#+420601p22";
                   c.TelHome = "123w45";
                 })},
        ReadCase{
            "WorkAddressIsIgnored", kBegin + "ADR;WORK:;;Main 1;Town;;12345;CZ\r\n" + kEnd, {}},
        ReadCase{"PlainAddressIsTaken", kBegin + "ADR:;;Main 1;Town;;12345;CZ\r\n" + kEnd,
                 With([](Contact& c) { c.Address = ";;Main 1;Town;;12345;CZ"; })},
        ReadCase{"QuotedPrintableNameAndPlainEmail",
                 kBegin + "N;ENCODING=QUOTED-PRINTABLE:Nov=E1k;Jan\r\nEMAIL:a=b\r\n" + kEnd,
                 With([](Contact& c) {
                   c.Name = "Novák;Jan";
                   // The e-mail line declares no encoding, so its '=' is an ordinary character.
                   c.Email = "a=b";
                 })},
        ReadCase{"LowerCaseKeywords", "begin:vcard\r\nfn:Jan\r\nend:vcard\r\n",
                 With([](Contact& c) { c.DisplayName = "Jan"; })},
        ReadCase{"NoBirthdayStaysAbsent", kBegin + "N:A;B\r\n" + kEnd,
                 With([](Contact& c) { c.Name = "A;B"; })},
        ReadCase{"WithoutBeginNoCard", "N:A;B\r\nEND:VCARD\r\n",
                 With([](Contact& c) { c.Name = "A;B"; }), false},
        ReadCase{"StopsAtEnd", kBegin + "N:A\r\n" + kEnd + "N:B\r\n",
                 With([](Contact& c) { c.Name = "A"; })},
        ReadCase{"WithoutEndReadsToTheBufferEnd", kBegin + "N:A\r\nORG:X", With([](Contact& c) {
                   c.Name = "A";
                   // The last line has no line break and still counts.
                   c.Company = "X";
                 })},
        // Address books of today: quoted-printable UTF-8 with soft line breaks.
        ReadCase{
            "SoftLineBreaksAreJoined",
            kBegin +
                "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C5=A0=C5=A5astn=C3=BD;Ji=C5=99=\r\n"
                "=C3=AD\r\n"
                "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Dlouh=C3=A1 ulice=\r\n"
                " 1;Brno;;60200;CZ\r\n" +
                kEnd,
            With([](Contact& c) {
              c.Name = "Šťastný;Jiří";
              // After a soft line break the leading space of the next line is part of the value.
              // This differs from a folded version 3.0 line, where that space only marks the fold
              // and is dropped.
              c.Address = ";;Dlouhá ulice 1;Brno;;60200;CZ";
            })},
        ReadCase{
            "Utf8CharsetWithoutEncoding",
            kBegin + "FN;CHARSET=UTF-8:Jiří Šťastný\r\nORG;CHARSET=UTF-8:Kůň – a.s.\r\n" + kEnd,
            With([](Contact& c) {
              c.DisplayName = "Jiří Šťastný";
              c.Company = "Kůň – a.s.";
            })},
        ReadCase{"Version3IsUtf8WithTypeLists",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Šťastný;Jiří;;;\r\nFN:Jiří Šťastný\r\n"
                 "ORG:Kůň\\, spol.\r\nTEL;TYPE=CELL:+420 601 000 001\r\n"
                 "TEL;TYPE=WORK,FAX:+420 5 1\r\nTEL;TYPE=HOME,VOICE:+420 5 2\r\n"
                 "item1.EMAIL;TYPE=INTERNET:jiri@example.cz\r\nBDAY:1980-05-12\r\n"
                 "ADR;TYPE=WORK:;;Práce 1;Brno;;;\r\nADR;TYPE=HOME:;;Doma 2;Brno;;;\r\n"
                 "NOTE:Dlouhá po\r\n známka\r\nEND:VCARD\r\n",
                 With([](Contact& c) {
                   // The empty parts at the end are kept, not trimmed.
                   c.Name = "Šťastný;Jiří;;;";
                   c.DisplayName = "Jiří Šťastný";
                   // The backslash before the comma is an escape and goes away.
                   c.Company = "Kůň, spol.";
                   c.TelCell = "+420601000001";
                   // The list WORK,FAX gives a fax, as the two separate parameters do in version
                   // 2.1.
                   c.TelFax = "+42051";
                   c.TelHome = "+42052";
                   // The group prefix "item1." in front of the keyword is ignored.
                   c.Email = "jiri@example.cz";
                   // The hyphens of 1980-05-12 are removed.
                   c.Birthday = "19800512";
                   // The work address comes first in the card but is passed over for the home one.
                   c.Address = ";;Doma 2;Brno;;;";
                 })},
        ReadCase{"Version4LowerCaseTypesAndUris",
                 "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jan\r\n"
                 "TEL;VALUE=uri;TYPE=\"cell,voice\";PREF=1:tel:+420-601-000-001\r\n"
                 "TEL;TYPE=voice:+420 5 9\r\nTEL:+420 5 8\r\nEND:VCARD\r\n",
                 With([](Contact& c) {
                   c.DisplayName = "Jan";
                   // The type list is in quotes and lower case, and the value is a URI whose
                   // "tel:" is cut off before the number is cleaned.
                   c.TelCell = "+420601000001";
                   // A number marked only as voice goes to the home field, and the next one, with
                   // no type, to the work field.
                   c.TelHome = "+42059";
                   c.TelWork = "+42058";
                 })},
        ReadCase{"FoldedVersion3LineDropsTheFoldSpace",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jiří Šťa\r\n stný\r\nEND:VCARD\r\n",
                 With([](Contact& c) { c.DisplayName = "Jiří Šťastný"; })}),
    CaseName());

TEST(WriteVCard, AFormattedNameIsWrittenBack) {
  Contact c;
  c.DisplayName = Cp("Jan Novák");
  std::string buffer;
  WriteVCard(c, buffer);
  EXPECT_NE(buffer.find(Cp("\r\nFN:Jan Novák\r\n")), std::string::npos) << buffer;
  EXPECT_EQ(Read(buffer).Card.DisplayName, c.DisplayName);
}

// A BEGIN line is all it takes: a card with no values and no END still gives a contact.
TEST(ContactFromVCard, NeedsABeginLine) {
  EXPECT_FALSE(ContactFromVCard(Read("N:A\r\n"), 1).has_value());
  EXPECT_FALSE(ContactFromVCard(Read(""), 1).has_value());
  EXPECT_TRUE(ContactFromVCard(Read("BEGIN:VCARD\r\n"), 1).has_value());
}

TEST(CleanPhoneNumber, DropsTheTrunkZeroAndDecorations) {
  EXPECT_EQ(CleanPhoneNumber("+420 (0)601-000/001"), "+420601000001");
  EXPECT_EQ(CleanPhoneNumber("*31#601"), "*31#601");
  EXPECT_EQ(CleanPhoneNumber("601 000 001 p 123 w 4"), "601000001p123w4");
  // The second "(0)" loses only its parentheses, so its zero stays in front of the 6.
  EXPECT_EQ(CleanPhoneNumber("+44 (0)20 (0)6"), "+442006");  // only the first "(0)" goes
  // Without a country code before it the zero is dialled.
  EXPECT_EQ(CleanPhoneNumber("(07) 3899-5174"), "0738995174");
  EXPECT_EQ(CleanPhoneNumber("(0)5"), "05");
}

// The two leading semicolons make parts 1 and 2 empty, so the street is part 3 and the country
// part 7. Part 8, past the end, and part 0 both give an empty text. A value without semicolons is
// its own part 1.
TEST(StructuredPart, CountsPartsFromOne) {
  EXPECT_EQ(StructuredPart(";;Street 1;Town;;12345;CZ", 3), "Street 1");
  EXPECT_EQ(StructuredPart(";;Street 1;Town;;12345;CZ", 7), "CZ");
  EXPECT_EQ(StructuredPart(";;Street 1;Town;;12345;CZ", 8), "");
  EXPECT_EQ(StructuredPart("Novák", 1), "Novák");
  EXPECT_EQ(StructuredPart("Novák", 0), "");
}

}  // namespace
}  // namespace kavlor
