// kavlor's phone commands as a program against kavlor-phonesim on a pty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "cli/process.h"

namespace kavlor::testing {
namespace {

namespace fs = std::filesystem;

// A settings folder of its own, so that no user's settings take part.
class PhoneCommandsTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side apart, and the test name does the
  // same for tests within one process.
  void SetUp() override {
    home_ = fs::temp_directory_path() /
            ("kavlor-phone-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(home_);
  }
  // Takes along everything a test put there: phonebook files, traces, settings and simulator state
  // files.
  void TearDown() override { fs::remove_all(home_); }

  // Starts the program anew for each call, so only the simulator and the files in home_ carry
  // anything from one call to the next. input becomes the program's standard input and holds the
  // answers to its prompts, one per line.
  Outcome Run(const Phonesim& sim, std::vector<std::string> args, const std::string& input = {}) {
    std::vector<std::string> argv{KavlorPath(), "--device", sim.Device()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {.env = {{"KAVLOR_HOME", home_.string()}}, .input = input});
  }

  std::string Path(const std::string& name) const { return (home_ / name).string(); }

  // Binary mode keeps CR LF and the code page 1250 bytes as they are in the file. A file that
  // cannot be opened reads as an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path home_;
};

// One command line with what it must give on each of the two simulator profiles. The maker fields
// belong to the profile "maker", the generic fields to "generic".
struct Step {
  std::vector<std::string> args;
  int makerExit;
  int genericExit;
  const char* makerOut;  // found in standard output
  const char* genericOut;
  // Typed in answer to a prompt, such as the lock password in the rows for AI; most rows leave it
  // out.
  const char* input = "";
};

TEST_F(PhoneCommandsTest, EveryCommandAnswersForBothProfiles) {
  // The rows are a script, not independent cases: they run from top to bottom on one simulator,
  // and many check what an earlier row changed. "language 1" succeeds on the maker's phone and is
  // refused by the generic one, so the JSON row after it expects code 1 for the first and still
  // code 0 for the second. A new row that changes the phone can therefore break the rows below it.
  // The switch-off comes after the rows that read the phone's state, and the rows behind it all
  // expect a usage error.
  const Step steps[] = {
      {{"info"}, 0, 0, "Výrobce: MOBILIX\n", "Výrobce: GENERIC\n"},
      {{"--json", "info"},
       0,
       0,
       "{\"key\":\"model\",\"label\":\"Model\",\"value\":\"MX35\"}",
       "{\"key\":\"sim_number\",\"label\":\"Číslo SIM karty\",\"value\":\"\"}]"},
      {{"pin"}, 0, 0, "Telefon nečeká na žádný kód.", "Telefon nečeká na žádný kód."},
      {{"--json", "pin"}, 0, 0, "{\"state\":0,\"name\":\"\"}", "{\"state\":0,\"name\":\"\"}"},
      {{"lock"}, 0, 0, "SC  [x] Požadován PIN kód po zapnutí", "CS  [ ] Zamknutí klávesnice"},
      {{"lock", "CS", "on"}, 0, 0, "", ""},
      {{"--json", "lock"},
       0,
       0,
       "{\"facility\":\"CS\",\"label\":\"Zamknutí klávesnice\",\"on\":true}",
       "\"on\":true}"},
      {{"lock", "--class", "data", "AI", "on"}, 0, 0, "", "", "0000\n"},
      {{"lock", "--class", "data"}, 0, 0, "AI  [x] ", "AI  [x] "},
      {{"lock", "AI", "on"}, 1, 1, "", "", "1111\n"},
      {{"forward", "noreply", "register", "+420 777 000 111"},
       0,
       0,
       "noreply  [x] Neodpovídám  +420777000111",
       "noreply  [x] Neodpovídám  +420777000111"},
      {{"--json", "forward"},
       0,
       0,
       "{\"reason\":\"always\",\"label\":\"Vždy\",\"active\":false,\"number\":\"\",\"time\":0}",
       "\"time\":20}"},
      {{"forward", "busy", "enable"}, 1, 1, "busy  [ ] Obsazeno", ""},
      {{"language"}, 0, 0, "32 Čeština\n", "0 Němčina\n"},
      {{"language", "1"}, 0, 1, "", ""},
      {{"--json", "language"}, 0, 0, "{\"code\":1,\"name\":\"Angličtina\"}", "{\"code\":0,"},
      {{"ring"}, 0, 0, "Melodie: 3 (0..7)\nHlasitost: 2 (0..5)\n", "Melodie: 0 (0..0)\n"},
      {{"ring", "--volume", "4", "--vibration", "1", "--alert", "2"}, 0, 0, "", ""},
      {{"--json", "ring"},
       0,
       0,
       "{\"type\":3,\"type_low\":0,\"type_high\":7,\"volume\":4,",
       "\"volume\":4,\"volume_low\":0,\"volume_high\":5,\"ringing\":false,\"vibration\":true,"
       "\"mute\":false,\"alert\":2}"},
      {{"ring", "--test"}, 0, 1, "", ""},
      {{"dial", "+420 603 123 456"}, 0, 0, "", ""},
      {{"hangup"}, 0, 0, "", ""},
      {{"delete-dialled"}, 0, 1, "", ""},
      {{"clock-sync"}, 0, 0, "Čas telefonu nastaven: ", "Čas telefonu nastaven: "},
      {{"phonebook", "delete", "--memory", "SM", "2"}, 0, 0, "", ""},
      {{"--json", "phonebook", "read", "--memory", "SM"},
       0,
       0,
       "{\"memory\":\"SM\",\"index\":1,\"name\":\"Jana Horáková\",\"number\":\"+420603123456\","
       "\"type\":145,\"vip\":false}",
       "{\"memory\":\"SM\",\"index\":1,\"name\":\"Jana Horakova\""},
      {{"phonebook", "read", "--memory", "ME,DC"}, 0, 1, "ME    6  +49301234567", ""},
      {{"switch-off"}, 0, 1, "", ""},
      // Usage errors.
      {{"lock", "XX", "on"}, 2, 2, "", ""},
      {{"lock", "--class", "sms"}, 2, 2, "", ""},
      {{"forward", "always"}, 2, 2, "", ""},
      {{"ring", "--alert", "3"}, 2, 2, "", ""},
      {{"phonebook"}, 2, 2, "", ""},
      {{"phonebook", "read", "--memory", "AD"}, 2, 2, "", ""},
      {{"phonebook", "delete", "--memory", "SM", "x"}, 2, 2, "", ""},
  };
  // Each profile gets a fresh simulator, so changes made by the first pass do not reach the
  // second. The settings folder is shared by both.
  for (const char* profile : {"maker", "generic"}) {
    const bool maker = std::string(profile) == "maker";
    Phonesim sim({"--profile", profile});
    // Ends the test at once, as no row can run without a device.
    ASSERT_FALSE(sim.Device().empty());
    for (const Step& step : steps) {
      // Names the row in a failure message, for example "maker lock CS on".
      std::string label = profile;
      for (const auto& arg : step.args) label += " " + arg;
      SCOPED_TRACE(label);
      const Outcome o = Run(sim, step.args, step.input);
      // EXPECT lets the remaining rows run after a failure. Since rows build on each other, look
      // at the first failure first.
      EXPECT_EQ(o.exit, maker ? step.makerExit : step.genericExit) << o.err;
      const std::string wanted = maker ? step.makerOut : step.genericOut;
      EXPECT_NE(o.out.find(wanted), std::string::npos) << o.out << o.err;
    }
  }
}

TEST_F(PhoneCommandsTest, PhonebookThroughTheLocalFileFormat) {
  Phonesim sim;
  const std::string file = Path("sm.csv");
  // This file is the base for the whole test: the later steps cut one entry out of it and compare
  // the phone with the rest.
  Outcome o = Run(sim, {"phonebook", "read", "--memory", "SM", "--output", file});
  ASSERT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, "Uloženo položek: 16 (" + file + ")\n");
  const std::string content = Read(file);
  // Code page 1250, CR LF, the number behind an apostrophe.
  EXPECT_NE(content.find("\"SM\",1,\"Jana Hor\xE1kov\xE1\",\"'+420603123456\",\" \",145\r\n"),
            std::string::npos);
  // The fifth column carries the mark that the JSON output reports as vip: "!" for yes, a space
  // for no. The last column is 145 for a number with a leading plus and 129 for one without.
  EXPECT_NE(content.find("\"SM\",6,\"Maminka\",\"'+420777000111\",\"!\",145\r\n"),
            std::string::npos);

  // Without the entry of position 3 the file still leaves it on the phone.
  std::string shorter;
  std::istringstream lines(content);
  // getline cuts at the line feed and leaves the carriage return on the line, so adding "\n"
  // restores CR LF. The comma in the prefix keeps positions such as 30 from matching.
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("\"SM\",3,", 0) != 0) shorter += line + "\n";
  }
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // next command reads it.
  std::ofstream(Path("short.csv"), std::ios::binary) << shorter;
  o = Run(sim, {"phonebook", "write", Path("short.csv"), "--memory", "SM"});
  EXPECT_EQ(o.exit, 0) << o.err;
  // All 15 remaining entries are sent although the phone already holds them; without
  // --only-changed nothing is compared first.
  EXPECT_NE(o.out.find("Zapsáno: 15\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("ponechány (smazat je: --mirror)"), std::string::npos) << o.out;
  o = Run(sim, {"phonebook", "read", "--memory", "SM"});
  EXPECT_NE(o.out.find("SM    3  0223456789"), std::string::npos) << o.out;

  // --dry-run shows what a mirroring write would do, and does nothing.
  o = Run(sim,
          {"phonebook", "write", Path("short.csv"), "--memory", "SM", "--mirror", "--dry-run"});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_NE(o.out.find("by přidal 0, změnil 0 a smazal 1 položek:\n  -    3  0223456789"),
            std::string::npos)
      << o.out;
  // --mirror asks first; no answer, nothing deleted.
  o = Run(sim, {"phonebook", "write", Path("short.csv"), "--memory", "SM", "--mirror"});
  EXPECT_EQ(o.exit, 1);
  EXPECT_NE(o.err.find("Smazat z paměti SM 1 položek, které soubor nemá? [a/N]"), std::string::npos)
      << o.err;
  EXPECT_NE(Run(sim, {"phonebook", "read", "--memory", "SM"}).out.find("SM    3  "),
            std::string::npos);
  // Only what differs is sent; --mirror removes what the file lacks, and
  // counts the entries it removed, not the positions it visited.
  o = Run(sim,
          {"--json", "phonebook", "write", Path("short.csv"), "--memory", "SM", "--only-changed",
           "--mirror"},
          "a\n");
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_NE(o.out.find("\"written\":0,\"deleted\":1,"), std::string::npos) << o.out;
  o = Run(sim, {"phonebook", "read", "--memory", "SM"});
  EXPECT_EQ(o.out.find("SM    3  "), std::string::npos) << o.out;

  // A range limits what is sent.
  std::ofstream(Path("one.csv"), std::ios::binary)
      << "\"SM\",3,\"Kino\",\"'0223456789\",\" \",129\r\n\"SM\",40,\"Mimo\",\"'111\",\" \",129\r\n";
  // The range 1-10 bounds both the writing and the mirroring: position 3 is written, 40 is
  // skipped, and only entries at 1 to 10 that the file lacks are deleted. --yes stands in for the
  // answer to the question.
  o = Run(sim, {"phonebook", "write", Path("one.csv"), "--memory", "SM", "--range", "1-10",
                "--mirror", "--yes"});
  EXPECT_EQ(o.exit, 0) << o.err;
  o = Run(sim, {"--json", "phonebook", "read", "--memory", "SM"});
  EXPECT_NE(o.out.find("{\"memory\":\"SM\",\"index\":3,\"name\":\"Kino\""), std::string::npos);
  EXPECT_EQ(o.out.find("Mimo"), std::string::npos);
  EXPECT_NE(o.out.find("\"index\":25,"), std::string::npos);  // outside the range: kept
  EXPECT_EQ(o.out.find("\"index\":1,"), std::string::npos);   // inside: mirrored away
}

// The file of `phonebook read --output` is meant for spreadsheets: a name a
// spreadsheet would run is guarded there, and `phonebook write` reads it
// back as the phone holds it. The program's own local phonebook keeps it
// as it is.
TEST_F(PhoneCommandsTest, SpreadsheetFilesGuardNamesAndReadThemBack) {
  Phonesim sim;
  const std::string file = Path("sm.csv");
  ASSERT_EQ(Run(sim, {"phonebook", "read", "--memory", "SM", "--output", file}).exit, 0);
  // The apostrophe before the @ is the guard. It is part of the file, not of the name on the
  // phone.
  EXPECT_NE(Read(file).find("\"SM\",13,\"'@Firma s.r.o.\","), std::string::npos) << Read(file);
  // A dry run serves as the comparison: if the apostrophe were taken as part of the name, position
  // 13 would count as changed and the plan would not be 0, 0, 0.
  const Outcome plan =
      Run(sim, {"phonebook", "write", file, "--memory", "SM", "--mirror", "--dry-run"});
  EXPECT_NE(plan.out.find("by přidal 0, změnil 0 a smazal 0 položek:\n"), std::string::npos)
      << plan.out;
  // Without --to the backup goes into the program's own phonebook file in KAVLOR_HOME, where the
  // name must stand without the guard.
  ASSERT_EQ(Run(sim, {"backup", "--only", "phonebook"}).exit, 0);
  EXPECT_NE(Read(Path("KAVLORDE.csv")).find("\"SM\",13,\"@Firma s.r.o.\","), std::string::npos);
}

// The dry run plans against the memory's size: what has no place there
// (past its last position, or a second entry for a position) is named, as
// the write then leaves it out.
TEST_F(PhoneCommandsTest, TheDryRunSaysWhatTheMemoryHasNoPlaceFor) {
  Phonesim sim;
  // Four rows with room for one: two claim position 4, and 251 and 0 lie just outside 1 to 250 at
  // either end.
  std::ofstream(Path("big.csv"), std::ios::binary)
      << "\"SM\",4,\"Nova\",\"'111\",\" \",129\r\n"
         "\"SM\",4,\"Dvojnik\",\"'222\",\" \",129\r\n"
         "\"SM\",251,\"Za koncem\",\"'333\",\" \",129\r\n"
         "\"SM\",0,\"Nula\",\"'444\",\" \",129\r\n";
  Outcome o = Run(sim, {"phonebook", "write", Path("big.csv"), "--memory", "SM", "--dry-run"});
  EXPECT_EQ(o.exit, 0) << o.err;
  // One of the two rows for position 4 is added; the other, together with 251 and 0, makes the 3
  // without a place. The 16 entries already on the phone stay, as --mirror was not given.
  EXPECT_NE(o.out.find("by přidal 1, změnil 0 a smazal 0 položek (16 ponechá, smazat je: "
                       "--mirror); nezapsal by 3, pro které v paměti není místo (pozice 1..250, "
                       "každá jednou):\n"),
            std::string::npos)
      << o.out;
  // Of two entries for one position, the write takes the first of the list.
  for (const char* line : {"  +    4  222", "  !    4  111", "  !  251  333", "  !    0  444"}) {
    // The file has 111 above 222 for position 4, yet the plan adds 222 and leaves out 111. The
    // order that decides is thus not the order of the rows in the file.
    EXPECT_NE(o.out.find(line), std::string::npos) << line << "\n" << o.out;
  }
  // The JSON form gives the same count of 3, and its total is the size of the memory, not the
  // number of rows.
  o = Run(sim, {"--json", "phonebook", "write", Path("big.csv"), "--memory", "SM", "--dry-run"});
  EXPECT_NE(o.out.find("\"no_place\":3,\"total\":250,"), std::string::npos) << o.out;
  o = Run(sim, {"phonebook", "write", Path("big.csv"), "--memory", "SM"});
  // The real write must agree with the plan, 1 written and 3 not. It starts from the same phone as
  // the plan did, since the dry runs changed nothing.
  EXPECT_NE(o.out.find("Zapsáno: 1\nNezapsáno: 3\n"), std::string::npos) << o.out << o.err;
}

// A memory read as vCards and written into another memory holds the same
// names and numbers there.
TEST_F(PhoneCommandsTest, PhonebookThroughVcards) {
  Phonesim sim;
  const std::string cards = Path("sm.vcf");
  Outcome o =
      Run(sim, {"phonebook", "read", "--memory", "SM", "--format", "vcard", "--output", cards});
  ASSERT_EQ(o.exit, 0) << o.err;
  EXPECT_NE(Read(cards).find("BEGIN:VCARD\r\n"), std::string::npos);
  // --mirror clears what ME held beyond the cards; otherwise its own entries would remain and the
  // two memories could not be equal.
  o = Run(sim, {"phonebook", "write", cards, "--memory", "ME", "--mirror", "--yes"});
  ASSERT_EQ(o.exit, 0) << o.err;
  // Lists a memory without its positions, since the target may number the entries differently. A
  // multiset ignores the order but still counts equal entries twice.
  auto entries = [&](const char* memory) {
    std::multiset<std::string> seen;
    std::istringstream lines(Run(sim, {"phonebook", "read", "--memory", memory}).out);
    // The first seven characters are the memory and the position: "SM    3  0223456789" becomes "
    // 0223456789". A line shorter than seven characters would make substr throw.
    for (std::string line; std::getline(lines, line);) seen.insert(line.substr(7));
    return seen;
  };
  const auto sm = entries("SM");
  // Fixes the count first, so that two empty listings cannot pass as equal.
  EXPECT_EQ(sm.size(), 16u);
  EXPECT_EQ(entries("ME"), sm);
}

TEST_F(PhoneCommandsTest, TheServiceCentreIsSetOnlyToANumber) {
  Phonesim sim;
  // The spaces are dropped before the number is sent, as the output below shows.
  Outcome o = Run(sim, {"smsc", "+420 603 052 999"});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, "+420603052999\n");
  const std::string trace = Path("smsc.trace");
  // The quote would end the number inside the AT command and let the rest run as a second command.
  // The trace shows that the refusal comes before any AT+CSCA= is sent.
  o = Run(sim, {"--trace", trace, "smsc", "+420\";AT+CFUN=0"});
  EXPECT_EQ(o.exit, 1);
  EXPECT_EQ(Read(trace).find("AT+CSCA="), std::string::npos) << Read(trace);
  // Asks the phone again: the number set by the first call is still there.
  EXPECT_EQ(Run(sim, {"smsc"}).out, "+420603052999\n");
}

TEST_F(PhoneCommandsTest, TheDefaultReadHonoursTheSkipSettings) {
  Phonesim sim;
  Outcome o = Run(sim, {"phonebook", "read"});
  EXPECT_NE(o.out.find("ON    1  "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("FD    1  "), std::string::npos);
  EXPECT_EQ(o.out.find("MC "), std::string::npos);  // the call lists only when asked
  // The settings file goes into the folder used as KAVLOR_HOME, so the next run picks it up. The
  // simulator stays the same, and the second read can differ from the first only through these two
  // settings.
  std::ofstream(home_ / "Kavlor.ini") << "[KavlorDesk]\r\nNoLoadON=1\r\nNoLoadFD=1\r\n";
  o = Run(sim, {"phonebook", "read"});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out.find("ON "), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("FD "), std::string::npos);
  // The memories that were not switched off must still be read.
  EXPECT_NE(o.out.find("ME    1  "), std::string::npos);
  EXPECT_NE(o.out.find("SM    1  "), std::string::npos);
}

// A state file whose SIM waits for its PIN (or PUK), with empty memories.
std::string LockedState(const fs::path& folder, const char* state) {
  // The state names the file as well, so "pin" gives pin.state in the test's folder.
  std::string path = (folder / (std::string(state) + ".state")).string();
  // The tests below answer with the first two codes, 8642 as the PIN and 12345678 as the PUK, so a
  // change here must be made there too. The stream is closed at the end of the statement, before
  // the simulator is given the path.
  std::ofstream(path) << "[security]\nsim " << state
                      << "\ncodes 8642 12345678 4321 87654321 0000 0000\nlock SC 7\n";
  return path;
}

TEST_F(PhoneCommandsTest, APinLockedSimIsAskedForItsPinAndTheWriteRetried) {
  Phonesim sim({"--state", LockedState(home_, "pin")});
  // The literal is split after \xC8 because a hex escape takes in every hex digit that follows,
  // and the "e" and "c" of "ech" would be swallowed by it.
  std::ofstream(Path("two.csv"), std::ios::binary)
      << "\"SM\",1,\"Jana\",\"'+420603123456\",\" \",145\r\n"
         "\"SM\",2,\"\xC8"
         "ech\",\"'+420602987654\",\"!\",145\r\n";
  const std::string trace = Path("write.trace");
  // A wrong PIN first: refused, asked again.
  Outcome o = Run(sim, {"--trace", trace, "phonebook", "write", Path("two.csv"), "--memory", "SM"},
                  "1111\n8642\n");
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_NE(o.err.find("Chybný PIN"), std::string::npos) << o.err;
  // Both rows arrive in the same run that had to ask for the PIN; the user does not have to start
  // the command again.
  EXPECT_NE(o.out.find("Zapsáno: 2"), std::string::npos) << o.out;
  const std::string recorded = Read(trace);
  // The command itself is recorded, but with its code masked. The next two checks make sure that
  // neither the right PIN nor the wrong one appears anywhere in the trace.
  EXPECT_NE(recorded.find("> AT+CPIN=****"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("8642"), std::string::npos) << "the PIN reached the trace";
  EXPECT_EQ(recorded.find("1111"), std::string::npos);

  o = Run(sim, {"--json", "phonebook", "read", "--memory", "SM"});
  // The byte C8 of the file comes back as Č in UTF-8, and its "!" as vip true.
  EXPECT_NE(o.out.find("{\"memory\":\"SM\",\"index\":2,\"name\":\"Čech\",\"number\":"
                       "\"+420602987654\",\"type\":145,\"vip\":true}"),
            std::string::npos)
      << o.out;
  // The simulator stays unlocked between runs of the program, so the PIN is needed once only.
  EXPECT_NE(Run(sim, {"pin"}).out.find("nečeká"), std::string::npos);
}

// Before a PIN goes: its length checked, the tries left shown, a second
// question with one try left; a wrong PIN is called a wrong PIN.
TEST_F(PhoneCommandsTest, APinCostsATryOnlyWhenItCouldBeRight) {
  Phonesim sim({"--state", LockedState(home_, "pin")});
  const std::string trace = Path("pin.trace");
  // Two digits are below the minimum of four, so the code is refused by the program itself and no
  // try is spent.
  Outcome o = Run(sim, {"--trace", trace, "pin", "--enter"}, "12\n");
  EXPECT_EQ(o.exit, 1);
  EXPECT_NE(o.err.find("SIM PIN má 4 až 8 číslic; nic nebylo odesláno"), std::string::npos)
      << o.err;
  EXPECT_EQ(Read(trace).find("AT+CPIN="), std::string::npos) << "a short PIN was sent";
  o = Run(sim, {"pin", "--enter"}, "\n");
  EXPECT_EQ(o.exit, 1);
  EXPECT_NE(o.err.find("Kód nebyl zadán (SIM PIN)"), std::string::npos) << o.err;

  // The count shown is the one before the attempt: 3, then 2. That it starts at 3 also proves that
  // the short and the empty entry above cost nothing. After the loop one try is left.
  for (const char* left : {"3", "2"}) {
    o = Run(sim, {"pin", "--enter"}, "1111\n");
    EXPECT_EQ(o.exit, 1);
    EXPECT_NE(o.err.find(std::string("Zbývající pokusy (SIM PIN): ") + left), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("Chybný PIN"), std::string::npos) << o.err;
  }
  // The last try: not sent without a yes.
  o = Run(sim, {"pin", "--enter"}, "8642\n");
  EXPECT_EQ(o.exit, 1);
  EXPECT_NE(o.err.find("Zbývá poslední pokus"), std::string::npos) << o.err;
  // Still waiting for the PIN and not for the PUK, so the last try was not used up.
  EXPECT_NE(Run(sim, {"pin"}).out.find("Telefon čeká na: SIM PIN"), std::string::npos);
  // The second line answers the question about the last try, and only then is the PIN sent.
  o = Run(sim, {"pin", "--enter"}, "8642\na\n");
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_NE(o.out.find("Telefon nečeká na žádný kód."), std::string::npos) << o.out;

  // A lock refused for a wrong PIN says so.
  o = Run(sim, {"lock", "SC", "off"}, "1111\n");
  EXPECT_EQ(o.exit, 1);
  EXPECT_NE(o.err.find("Chybné heslo (SIM PIN)"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("Požadavek nelze nastavit"), std::string::npos) << o.err;
}

TEST_F(PhoneCommandsTest, APukAndANewPinUnblockTheSim) {
  Phonesim sim({"--state", LockedState(home_, "puk")});
  Outcome o = Run(sim, {"pin"});
  EXPECT_NE(o.out.find("Telefon čeká na: SIM PUK"), std::string::npos) << o.out;
  // No input: nothing entered, the phone still waits.
  EXPECT_EQ(Run(sim, {"pin", "--enter"}).exit, 1);
  // Two answers in order: first the PUK, then the PIN that is to replace the old one.
  o = Run(sim, {"pin", "--enter"}, "12345678\n2468\n");
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_NE(o.out.find("Telefon nečeká na žádný kód."), std::string::npos) << o.out;
  // The new PIN is the SIM's PIN now.
  EXPECT_EQ(Run(sim, {"lock", "SC", "off"}, "2468\n").exit, 0);
  EXPECT_NE(Run(sim, {"lock"}).out.find("SC  [ ] "), std::string::npos);
}

}  // namespace
}  // namespace kavlor::testing
