// kavlor local | settings | profile as a program, each run with its own
// ProgramDir (KAVLOR_HOME).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/process.h"
#include "encoding/code_page_1250.h"
#include "storage/contacts_db.h"
#include "unit/storage/temp_folder.h"

namespace kavlor {
namespace {

using testing::Outcome;

// Runs the settings, profile and local commands as separate processes and checks exit codes,
// output and the files left behind. Nothing but the files in home_ carries state from one call to
// the next, so the steps of a test depend on their order. The tests expect exit 2 for a malformed
// command or value and exit 1 for a well-formed request that is turned down. Files are compared in
// code page 1250 and output in UTF-8. ForeignLocalPhonebook reuses the fixture with a table of
// phonebooks in other encodings.
class LocalCommands : public ::testing::Test {
 protected:
  Outcome Kavlor(std::vector<std::string> args) {
    args.insert(args.begin(), testing::KavlorPath());
    return testing::RunProgram(std::move(args), {.env = {{"KAVLOR_HOME", home_.Path()}}});
  }

  std::string Home(const std::string& name) const { return home_ / name; }

  // GoogleTest builds a new fixture for each test, so each one starts with an empty program
  // folder. Import files go to output_, apart from the program's own files.
  testing::TempFolder home_;
  testing::TempFolder output_;
};

TEST_F(LocalCommands, SettingsOnAFreshProgramDir) {
  const Outcome all = Kavlor({"settings"});
  ASSERT_EQ(all.exit, 0) << all.err;
  // rfind with position 0 can match only at the start, so this checks the first two lines and
  // their order.
  EXPECT_EQ(all.out.rfind("Port=1\nSpeed=19200\n", 0), 0u) << all.out;
  // The line end before the key ties the match to a whole line, here and for Device, whose value
  // is empty.
  EXPECT_NE(all.out.find("\nLocalPhoneDir=" + Home("KAVLORDE.csv") + "\n"), std::string::npos);
  EXPECT_NE(all.out.find("\nDevice=\n"), std::string::npos);

  // Keys are found whatever their case: "port" is stored and read back as "Port".
  EXPECT_EQ(Kavlor({"settings", "port", "3"}).exit, 0);
  EXPECT_EQ(Kavlor({"settings", "Port"}).out, "3\n");
  EXPECT_NE(testing::ReadFile(Home("Kavlor.ini")).find("[KavlorDesk] \r\nPort=3 \r\n"),
            std::string::npos);
  EXPECT_EQ(Kavlor({"settings", "Device", "/dev/ttyUSB0"}).exit, 0);
  EXPECT_EQ(Kavlor({"--json", "settings", "Device"}).out, "{\"Device\":\"/dev/ttyUSB0\"}\n");

  EXPECT_EQ(Kavlor({"settings", "NoSuchKey"}).exit, 2);
  EXPECT_EQ(Kavlor({"settings", "Speed", "fast"}).exit, 2);
  // The refused "fast" has left the earlier value in place.
  EXPECT_EQ(Kavlor({"settings", "Speed"}).out, "19200\n");
}

TEST_F(LocalCommands, ProfilesNewSwitchDelete) {
  EXPECT_EQ(Kavlor({"profile"}).out, "* KavlorDesk\n");
  ASSERT_EQ(Kavlor({"settings", "Speed", "38400"}).exit, 0);
  // The spaces around the name are dropped, and the new profile becomes the current one, which the
  // star marks.
  ASSERT_EQ(Kavlor({"profile", "new", "  Práce 2 "}).exit, 0);
  EXPECT_EQ(Kavlor({"profile", "list"}).out, "  KavlorDesk\n* Práce 2\n");
  // The new profile starts as a copy, with its own local phonebook file.
  EXPECT_EQ(Kavlor({"settings", "Speed"}).out, "38400\n");
  // The file name is made from the profile's name: "Práce 2" loses its "á", the space becomes an
  // underscore and the letters go to upper case.
  EXPECT_EQ(Kavlor({"settings", "LocalPhoneDir"}).out, Home("PRCE_2.CSV") + "\n");
  // From here the two profiles differ, 9600 in the new one and 38400 in the first, so the speed
  // tells below which one is in use.
  ASSERT_EQ(Kavlor({"settings", "Speed", "9600"}).exit, 0);

  EXPECT_EQ(Kavlor({"profile", "switch", "kavlordesk"}).exit, 0);
  EXPECT_EQ(Kavlor({"settings", "Speed"}).out, "38400\n");
  EXPECT_EQ(Kavlor({"profile", "new", "PRáCE 2"}).exit, 0);  // ASCII case only: a switch
  EXPECT_EQ(Kavlor({"settings", "Speed"}).out, "9600\n");
  EXPECT_EQ(Kavlor({"--json", "profile"}).out,
            "{\"current\":\"Práce 2\",\"profiles\":[\"KavlorDesk\",\"Práce 2\"]}\n");

  EXPECT_EQ(Kavlor({"profile", "delete", "Práce 2"}).exit, 1);  // the current one
  // KavlorDesk is not the current profile here, and is refused all the same.
  EXPECT_EQ(Kavlor({"profile", "delete", "KavlorDesk"}).exit, 1);
  EXPECT_EQ(Kavlor({"profile", "switch", "Nikdo"}).exit, 1);
  ASSERT_EQ(Kavlor({"profile", "switch", "KavlorDesk"}).exit, 0);
  ASSERT_EQ(Kavlor({"profile", "delete", "Práce 2"}).exit, 0);
  EXPECT_EQ(Kavlor({"profile"}).out, "* KavlorDesk\n");
  const std::string ini = testing::ReadFile(Home("Kavlor.ini"));
  // Deleting takes away both the profile's entry in the list and its section. The section is
  // searched for in code page 1250, as the file holds it.
  EXPECT_EQ(ini.find("Profile1"), std::string::npos) << ini;
  EXPECT_EQ(ini.find(Utf8ToCp1250("[Práce 2]")), std::string::npos) << ini;

  // Once trimmed, this name is empty.
  EXPECT_EQ(Kavlor({"profile", "new", " "}).exit, 2);
  EXPECT_EQ(Kavlor({"profile", "rename", "x"}).exit, 2);
}

// Names the settings file or the phonebook files cannot hold are refused
// before anything is written.
TEST_F(LocalCommands, ProfileNamesThatWouldLoseDataAreRefused) {
  ASSERT_EQ(Kavlor({"profile", "new", "Můj profil 1"}).exit, 0);
  const std::string ini = testing::ReadFile(Home("Kavlor.ini"));
  // The last name has only letters with diacritics, the kind dropped from file names, so nothing
  // would be left to name its files.
  for (const char* name : {"Práce;2", "Práce]2", "=", "ěščř"}) {
    const Outcome refused = Kavlor({"profile", "new", name});
    EXPECT_EQ(refused.exit, 1) << name;
    EXPECT_NE(refused.err.find("Jméno profilu"), std::string::npos) << refused.err;
  }
  // "Můj profil 2" differs from the first name only in its last character, which is past the eight
  // that the file name keeps: both give MJ_PROFI.
  const Outcome shared = Kavlor({"profile", "new", "Můj profil 2"});
  EXPECT_EQ(shared.exit, 1);
  EXPECT_EQ(shared.err,
            "Profil Můj profil 1 už má soubory MJ_PROFI.CSV a .DBF; zvolte jiné jméno\n");
  const Outcome path = Kavlor({"settings", "LocalPhoneDir", "/data/x;y.csv"});
  EXPECT_EQ(path.exit, 2);
  EXPECT_NE(path.err.find("středníkem"), std::string::npos) << path.err;
  // Compared byte for byte after all the refusals, so a partly written profile or path would show.
  EXPECT_EQ(testing::ReadFile(Home("Kavlor.ini")), ini);
  EXPECT_EQ(Kavlor({"profile"}).out, "  KavlorDesk\n* Můj profil 1\n");
}

TEST_F(LocalCommands, SeventeenthProfileIsRefused) {
  // KavlorDesk does not count towards the limit: sixteen more fit beside it. Each new profile
  // becomes the current one, so the last check finds P16 still in use after the refusal.
  for (int n = 1; n <= 16; ++n)
    ASSERT_EQ(Kavlor({"profile", "new", "P" + std::to_string(n)}).exit, 0);
  const Outcome full = Kavlor({"profile", "new", "Another"});
  EXPECT_EQ(full.exit, 1);
  EXPECT_NE(full.err.find("16"), std::string::npos);
  EXPECT_EQ(Kavlor({"settings", "LocalPhoneDir"}).out, Home("P16.CSV") + "\n");
}

TEST_F(LocalCommands, LocalListAndImport) {
  const Outcome empty = Kavlor({"local", "list"});
  ASSERT_EQ(empty.exit, 0) << empty.err;
  EXPECT_EQ(empty.out, "");

  // A contact in the table shows as memory AD.
  ContactList contacts = OpenContactList(Home("KAVLORDE.DBF"), false);
  Contact card;
  card.Index = 2;
  card.DisplayName = Utf8ToCp1250("Žofie");
  card.TelCell = "+420777";
  contacts.Insert(card);
  // The table must be on disk before the next run, since the program is another process.
  ASSERT_TRUE(SaveContacts(contacts));

  const std::string import = output_ / "import.csv";
  // The rows differ on purpose: commas against semicolons, "SM" against a lower-case "me", a
  // number with "+" against one without. Both are written back with commas, upper case and ME
  // before SM.
  testing::WriteFile(import, Utf8ToCp1250("\"SM\",1,\"Jan Novák\",\"'+420601\",\"!\",145\r\n"
                                          "\"me\";4;\"Eva\";\"'602\";\" \";129\r\n"));
  const Outcome imported = Kavlor({"local", "import", import});
  ASSERT_EQ(imported.exit, 0) << imported.err;
  // The total counts the contact too: two imported rows and one card make 3. The file checked next
  // holds only the two rows.
  EXPECT_EQ(imported.out, "Přidáno položek: 2, celkem 3\n");
  EXPECT_EQ(testing::ReadFile(Home("KAVLORDE.csv")),
            Utf8ToCp1250("\"ME\",4,\"Eva\",\"'602\",\" \",129\r\n"
                         "\"SM\",1,\"Jan Novák\",\"'+420601\",\"!\",145\r\n"));

  // The apostrophe before a number stays in the file and is left out of the listing. The "!" mark
  // shows as a sixth column here and as vip in JSON.
  EXPECT_EQ(Kavlor({"local", "list"}).out,
            "ME\t4\tEva\t602\t129\nSM\t1\tJan Novák\t+420601\t145\t!\nAD\t2\tŽofie\t+420777\t0\n");
  EXPECT_EQ(Kavlor({"local", "list", "--json"}).out,
            "{\"file\":\"" + Home("KAVLORDE.csv") +
                "\",\"entries\":["
                "{\"memory\":\"ME\",\"index\":4,\"name\":\"Eva\",\"number\":\"602\",\"vip\":false,"
                "\"type\":129},"
                "{\"memory\":\"SM\",\"index\":1,\"name\":\"Jan Novák\",\"number\":\"+420601\","
                "\"vip\":true,\"type\":145},"
                "{\"memory\":\"AD\",\"index\":2,\"name\":\"Žofie\",\"number\":\"+420777\","
                "\"vip\":false,\"type\":0}]}\n");

  EXPECT_EQ(Kavlor({"local", "import", output_ / "none.csv"}).exit, 1);
  EXPECT_EQ(Kavlor({"local"}).exit, 2);
}

struct Foreign {
  const char* name;
  std::string bytes;
  const char* found;
};

// The local phonebook in code page 1250, and the same saved again by an
// editor in another encoding, or no phonebook at all.
const std::string kRows = Utf8ToCp1250(
    "\"SM\",1,\"Jan Novák\",\"'+420601\",\" \",145\r\n\"ME\",4,\"Eva\",\"'602\",\" \",129\r\n");

std::string Utf16(const std::string& cp1250) {
  // The byte order mark FF FE, for little-endian: each character below is written low byte first.
  std::string out = "\xFF\xFE";
  const std::string utf8 = Cp1250ToUtf8(cp1250);
  for (const char c : utf8) {
    // Enough for the rows above: ASCII, and "á" as U+00E1.
    if (c == '\xC3') continue;
    // In UTF-8 "á" is C3 A1; the C3 was skipped, so A1 alone stands for the letter and becomes E1
    // 00. The explicit length keeps the NUL.
    out += c == '\xA1' ? std::string("\xE1\0", 2) : std::string{c, '\0'};
  }
  return out;
}

const Foreign kForeign[] = {
    {"Utf8", Cp1250ToUtf8(kRows), "text v kódování UTF-8"},
    {"Utf8Bom", "\xEF\xBB\xBF" + Cp1250ToUtf8(kRows), "značka pořadí bajtů UTF-8"},
    {"Utf16", Utf16(kRows), "značka pořadí bajtů UTF-16"},
    {"Utf16WithoutMark", Utf16(kRows).substr(2), "bajty NUL"},
    {"NoRowIsAnEntry", "\n\x8f\x13\xa7garbage,\n\"SM\",\"x\"\n",
     "žádný řádek není záznam seznamu; první chybný řádek: 2"},
};

// LocalCommands is a plain fixture; WithParamInterface adds GetParam to it.
class ForeignLocalPhonebook : public LocalCommands,
                              public ::testing::WithParamInterface<Foreign> {};

// `local list` and `local import` refuse a local phonebook that is not in
// code page 1250, naming what they found, and leave it as it was; the import
// takes such a file only when its encoding is named.
TEST_P(ForeignLocalPhonebook, IsRefusedAndLeftAsItWas) {
  const Foreign& foreign = GetParam();
  testing::WriteFile(Home("KAVLORDE.csv"), foreign.bytes);
  const Outcome list = Kavlor({"local", "list"});
  EXPECT_EQ(list.exit, 1);
  EXPECT_EQ(list.out, "");
  EXPECT_EQ(list.err, "Soubor " + Home("KAVLORDE.csv") +
                          " není místní seznam v kódové stránce 1250: " + foreign.found + "\n");
  // The import file itself is good, so only the foreign phonebook already in place can cause the
  // refusal.
  const std::string import = output_ / "import.csv";
  testing::WriteFile(import, kRows);
  EXPECT_EQ(Kavlor({"local", "import", import}).exit, 1);
  EXPECT_EQ(testing::ReadFile(Home("KAVLORDE.csv")), foreign.bytes);

  // The same file to be imported into an empty list.
  std::filesystem::remove(Home("KAVLORDE.csv"));
  testing::WriteFile(import, foreign.bytes);
  const Outcome refused = Kavlor({"local", "import", import});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(
      refused.err.find(std::string(" není místní seznam v kódové stránce 1250: ") + foreign.found),
      std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(Home("KAVLORDE.csv")));
  const std::string name = foreign.name;
  // Naming an encoding would not turn these rows into entries, so the conversion is tried only for
  // the other cases.
  if (name == "NoRowIsAnEntry") return;
  const Outcome converted = Kavlor({"local", "import", import, "--encoding",
                                    name == "Utf8" || name == "Utf8Bom" ? "utf-8" : "utf-16"});
  EXPECT_EQ(converted.exit, 0) << converted.err;
  EXPECT_EQ(testing::ReadFile(Home("KAVLORDE.csv")),
            Utf8ToCp1250("\"ME\",4,\"Eva\",\"'602\",\" \",129\r\n"
                         "\"SM\",1,\"Jan Novák\",\"'+420601\",\" \",145\r\n"));
}

std::string ForeignName(const ::testing::TestParamInfo<Foreign>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignLocalPhonebook, ::testing::ValuesIn(kForeign), ForeignName);

}  // namespace
}  // namespace kavlor
