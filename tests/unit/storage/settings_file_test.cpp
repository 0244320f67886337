/*
 * Pins the exact text the settings document reads and writes, byte for byte. The rewrite table
 * puts a file on disk, opens it, runs a case's calls, forces a save through Close and compares the
 * whole file. The value table parses text straight from memory and checks how one value converts
 * to a number or a yes/no. The closing tests cover the edges of that cycle: a missing file, a
 * document nobody changed, a save that fails and parsing with comments turned off.
 */
#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// A file's text, what reading it gives, and the file a rewrite produces.
struct RewriteCase {
  const char* name;
  std::string input;
  // Runs between Open and Close. It may be empty when a case is only about how the text is
  // normalised on the way through.
  std::function<void(SettingsFile&)> readsAndWrites;
  // Leaves out the [Z] section, which the test body adds to each case.
  std::string rewritten;
};

class SettingsRewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(SettingsRewrite, ReadsAndRewrites) {
  const RewriteCase& row = GetParam();
  testing::TempFolder folder;
  const std::string path = folder / "Kavlor.ini";
  testing::WriteFile(path, row.input);
  SettingsFile file;
  ASSERT_TRUE(file.Open(path));
  row.readsAndWrites(file);
  // Every write marks the document, so the rewrite always happens here.
  file.WriteString("Z", "end", "1");
  ASSERT_TRUE(file.Close());
  // A new section goes to the end, so the marker from above can be appended to any expected text.
  // Headers and entries are written back with a space before the comment or the line end, which is
  // why " \r\n" appears throughout.
  EXPECT_EQ(testing::ReadFile(path), row.rewritten + "[Z] \r\nend=1 \r\n");
}

// The odd results follow from the parsing rules. A repeated section merges into the first one: the
// later x=3 replaces x=1 in place, z is added, and the second header's comment ;two is lost. A
// header without its bracket takes the lines after it along, comments included, until the next
// good header. A semicolon ends the useful text of a header too, so [A;x] has no closing bracket.
// In the long line, the slash, 300 letters and "/x.csv" make 1 + 300 + 6 = 307 characters.
const RewriteCase kRewriteCases[] = {
    {"AsciiCaseIgnoredFirstSpellingKept", "[kavlordesk]\r\nport=2\r\n",
     [](SettingsFile& f) {
       EXPECT_EQ(f.ReadInteger("KavlorDesk", "Port", 1), 2);
       // A third spelling still hits the same entry, and the file keeps the spelling it had:
       // [kavlordesk] and port.
       f.WriteInteger("KAVLORDESK", "PORT", 3);
     },
     "[kavlordesk] \r\nport=3 \r\n"},
    {"AccentedLettersMustMatch", "[S]\r\n\xC8\x69slo=1\r\n",
     [](SettingsFile& f) {
       // 0xE8 and 0xC8 are the small and capital form of one letter in code page 1250. Only ASCII
       // case is folded, so this lookup falls back to the default, while ISLO below still finds
       // islo.
       EXPECT_EQ(f.ReadString("S", "\xE8\x69slo", "x"), "x");
       EXPECT_EQ(f.ReadString("s", "\xC8ISLO", "x"), "1");
     },
     "[S] \r\n\xC8\x69slo=1 \r\n"},
    {"CommentCutsValue", "[S]\r\nPath=C:\\a;b\r\n",
     [](SettingsFile& f) { EXPECT_EQ(f.ReadString("S", "Path", ""), "C:\\a"); },
     "[S] \r\nPath=C:\\a ;b\r\n"},
    {"SpacesAroundEqualsAndComment", "[S]\r\nSpeed = 9600 ; fast\r\n",
     [](SettingsFile& f) { EXPECT_EQ(f.ReadInteger("S", "Speed", 0), 9600); },
     "[S] \r\nSpeed=9600 ; fast\r\n"},
    {"CommentLinesAndHeaderCommentsKept", "  ; top\r\n[S] ; head\r\n\t;inside\r\nk=v\r\n",
     [](SettingsFile&) {}, "; top\r\n[S] ; head\r\n;inside\r\nk=v \r\n"},
    {"RepeatedSectionMerges", "[A];one\r\nx=1\r\n[B]\r\ny=2\r\n[a];two\r\nx=3\r\nz=4\r\n",
     [](SettingsFile& f) { EXPECT_EQ(f.ReadInteger("A", "x", 0), 3); },
     "[A] ;one\r\nx=3 \r\nz=4 \r\n[B] \r\ny=2 \r\n"},
    {"LinesBeforeFirstHeaderStayOnTop", "top=1\r\n[A]\r\nk=2\r\n",
     [](SettingsFile& f) { EXPECT_EQ(f.ReadString(kSystemSection, "top", ""), "1"); },
     "top=1 \r\n[A] \r\nk=2 \r\n"},
    {"BrokenHeaderDropsUpToNextHeader", "[A]\r\nx=1\r\n[Broken\r\ny=2\r\n;gone\r\n[B]\r\nz=3\r\n",
     [](SettingsFile& f) { EXPECT_EQ(f.ReadString("A", "y", "none"), "none"); },
     "[A] \r\nx=1 \r\n[B] \r\nz=3 \r\n"},
    {"SemicolonBeforeBracketBreaksHeader", "[A;x]\r\nk=1\r\n[B]junk\r\nm=2\r\n",
     [](SettingsFile&) {}, "[B] \r\nm=2 \r\n"},
    {"BlankAndEqualslessLinesDropped", "[A]\r\n\r\n   \r\nno equals\r\nk=\r\n",
     [](SettingsFile& f) { EXPECT_EQ(f.ReadString("A", "k", "dflt"), ""); }, "[A] \r\nk= \r\n"},
    {"CtrlZEndsFile", "[A]\r\nk=1\r\n\x1Am=2\r\n", [](SettingsFile&) {}, "[A] \r\nk=1 \r\n"},
    {"AnyLineEnd", "[A]\rk=1\nm=2\n\rn=3\r\n",
     [](SettingsFile& f) { EXPECT_EQ(f.ReadInteger("A", "n", 0), 3); },
     "[A] \r\nk=1 \r\nm=2 \r\nn=3 \r\n"},
    {"LongLineReadWhole", "[A]\r\nLocalPhoneDir=/" + std::string(300, 'p') + "/x.csv\r\n",
     [](SettingsFile& f) { EXPECT_EQ(f.ReadString("A", "LocalPhoneDir", "").size(), 307u); },
     "[A] \r\nLocalPhoneDir=/" + std::string(300, 'p') + "/x.csv \r\n"},
    {"WriteAppendsEntryAndSection", "[A]\r\nk=1\r\n",
     [](SettingsFile& f) {
       // A new key lands after the last entry of its section; a new section lands after the last
       // section, and a true flag is stored as yes.
       f.WriteString("A", "new", "v");
       f.WriteBool("C", "flag", true);
     },
     "[A] \r\nk=1 \r\nnew=v \r\n[C] \r\nflag=yes \r\n"},
    {"DeleteFirstKeyKeepsOthers", "[User]\r\nProfile1=Work\r\nProfile=Work\r\nProfile2=Home\r\n",
     [](SettingsFile& f) {
       EXPECT_TRUE(f.DeleteKey("user", "profile1"));
       // The second call finds nothing, although Profile and Profile2 share the beginning of the
       // name: keys match whole, not by prefix.
       EXPECT_FALSE(f.DeleteKey("User", "Profile1"));
     },
     "[User] \r\nProfile=Work \r\nProfile2=Home \r\n"},
    {"EraseSection", "top=1\r\n[A]\r\nk=1\r\n[B]\r\nm=2\r\n",
     [](SettingsFile& f) {
       EXPECT_TRUE(f.EraseSection("a"));
       EXPECT_FALSE(f.EraseSection("A"));
       // The lines above the first header cannot be erased as a section, so top=1 survives.
       EXPECT_FALSE(f.EraseSection(kSystemSection));
     },
     "top=1 \r\n[B] \r\nm=2 \r\n"},
};

INSTANTIATE_TEST_SUITE_P(Rows, SettingsRewrite, ::testing::ValuesIn(kRewriteCases), CaseName());

struct ValueCase {
  const char* name;
  const char* text;
  // No row holds 99 as its text, so an expected 99 means the text was refused.
  int32_t integer;  // ReadInteger with the default 99
  int boolean;      // ReadBool: 1, 0, or -1 for the default
};

class SettingsValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SettingsValue, Converts) {
  const ValueCase& row = GetParam();
  SettingsFile file;
  file.Parse(std::string("[S]\r\nk=") + row.text + "\r\n");
  EXPECT_EQ(file.ReadInteger("S", "k", 99), row.integer);
  // Both defaults are tried because one alone could not tell a parsed value from a fallback: text
  // that is no boolean must follow the default each time, and a real yes or no must ignore it.
  EXPECT_EQ(file.ReadBool("S", "k", true), row.boolean == -1 || row.boolean == 1);
  EXPECT_EQ(file.ReadBool("S", "k", false), row.boolean == 1);
}

// Hexadecimal takes capital digits only here. Leading zeros do not count against its length, and
// $FFFFFFFF is read as a bit pattern, giving -1. A number such as 2 converts as an integer but is
// no boolean.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsValue,
    ::testing::Values(ValueCase{"HexUpper", "$1F", 31, -1}, ValueCase{"HexLower", "$1f", 99, -1},
                      ValueCase{"HexLeadingZeros", "$00000000FF", 255, -1},
                      ValueCase{"HexTooLong", "$123456789", 99, -1},
                      ValueCase{"HexAllBits", "$FFFFFFFF", -1, -1},
                      ValueCase{"TrailingLetters", "12x", 99, -1},
                      ValueCase{"Negative", "-5", -5, -1}, ValueCase{"Plus", "+7", 7, -1},
                      ValueCase{"Overflow", "2147483648", 99, -1}, ValueCase{"Empty", "", 99, -1},
                      ValueCase{"One", "1", 1, 1}, ValueCase{"Zero", "0", 0, 0},
                      ValueCase{"Two", "2", 2, -1}, ValueCase{"On", "On", 99, 1},
                      ValueCase{"True", "true", 99, 1}, ValueCase{"Yes", "YES", 99, 1},
                      ValueCase{"Off", "off", 99, 0}, ValueCase{"False", "False", 99, 0},
                      ValueCase{"No", "no", 99, 0}, ValueCase{"LongWord", "yesyesyesyes", 99, -1}),
    CaseName());

TEST(SettingsFile, MissingFileGivesDefaultsAndIsNotCreatedUnlessWritten) {
  testing::TempFolder folder;
  SettingsFile file;
  // A failed Open leaves the object usable as an empty document: reads return their defaults, and
  // Close succeeds because there is nothing to save.
  EXPECT_FALSE(file.Open(folder / "Kavlor.ini"));
  EXPECT_NE(file.Result(), 0);
  EXPECT_EQ(file.ReadString("User", "Profile", "KavlorDesk"), "KavlorDesk");
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(std::filesystem::exists(folder / "Kavlor.ini"));
}

TEST(SettingsFile, UnchangedDocumentLeavesFileUntouched) {
  testing::TempFolder folder;
  const std::string path = folder / "Kavlor.ini";
  // Bare line feeds, a blank line and spaces around the equals sign would all be changed by a
  // rewrite, so equal bytes afterwards prove that none took place.
  testing::WriteFile(path, "[A]\n\nk = 1\n");
  SettingsFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.ReadInteger("A", "k", 0), 1);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(testing::ReadFile(path), "[A]\n\nk = 1\n");
}

TEST(SettingsFile, FailedRewriteKeepsOldFileAndReports) {
  testing::TempFolder folder;
  const std::string path = folder / "sub/Kavlor.ini";
  SettingsFile file;
  // The result is not checked because the file cannot exist; the write that follows is what gives
  // Close something to save.
  file.Open(path);
  file.WriteInteger("A", "k", 1);
  EXPECT_FALSE(file.Close());  // the folder does not exist
  EXPECT_NE(file.Result(), 0);
}

TEST(SettingsFile, NoCommentsModeKeepsSemicolonsInValues) {
  SettingsFile file;
  // With comments off, the semicolon belongs to the value, and the ;note line is dropped like any
  // other line without an equals sign.
  file.Parse("[S]\r\nPath=C:\\a;b\r\n;note\r\n", true);
  EXPECT_EQ(file.ReadString("S", "Path", ""), "C:\\a;b");
  file.WriteString("S", "x", "1");
  EXPECT_EQ(file.Render(), "[S] \r\nPath=C:\\a;b \r\nx=1 \r\n");
}

}  // namespace
}  // namespace kavlor
