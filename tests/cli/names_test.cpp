// Names and texts beyond the GSM alphabet and code page 1250 through the
// command: written from a UTF-8 file, judged by the simulated phone's state
// (which keeps names in UTF-8), read back as they went in.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

Outcome Kavlor(const TempFolder& home, std::vector<std::string> args, std::string input = {}) {
  args.insert(args.begin(), KavlorPath());
  return RunProgram(std::move(args),
                    {.env = {{"KAVLOR_HOME", home.Path()}}, .input = std::move(input)});
}

std::string Row(int index, const std::string& name) {
  return "\"SM\"," + std::to_string(index) + ",\"" + name + "\",\"'+42060100000" +
         std::to_string(index) + "\",\" \",145\n";
}

// The state file's line of a position: SM <index> "<number>" 145 "<name>".
std::string StateLine(int index, const std::string& name) {
  return "SM " + std::to_string(index) + " \"+42060100000" + std::to_string(index) + "\" 145 \"" +
         name + "\"\n";
}

struct ProfileNames {
  const char* profile;
  std::vector<std::string> names;  // the last one fills the SIM's name length
  std::string tooLong;             // one letter more than that
};

class NamesOnThePhone : public ::testing::TestWithParam<ProfileNames> {};

TEST_P(NamesOnThePhone, ComeBackAsTheyWentIn) {
  TempFolder home;
  const std::string file = home / "names.csv";
  std::string rows;
  for (size_t i = 0; i < GetParam().names.size(); ++i)
    rows += Row(static_cast<int>(i) + 1, GetParam().names[i]);
  WriteFile(file, rows);
  const std::string state = home / "state";
  const std::string backup = home / "backup";
  {
    Phonesim sim({"--profile", GetParam().profile, "--empty", "--save-state", state});
    const Outcome write =
        Kavlor(home, {"--device", sim.Device(), "phonebook", "write", file, "--memory", "SM"});
    EXPECT_EQ(write.exit, 0) << write.out << write.err;
    const Outcome read =
        Kavlor(home, {"--device", sim.Device(), "--json", "phonebook", "read", "--memory", "SM"});
    EXPECT_EQ(read.exit, 0) << read.err;
    for (const std::string& name : GetParam().names)
      EXPECT_NE(read.out.find("\"name\":\"" + name + "\""), std::string::npos) << read.out;
    const Outcome saved = Kavlor(home, {"--device", sim.Device(), "backup", "--to", backup});
    EXPECT_EQ(saved.exit, 0) << saved.out << saved.err;
    ASSERT_EQ(sim.Stop(SIGTERM), 0);
  }
  // The code page's files hold "????" for what is beyond them; the side file
  // the phone's own text, and the list names it.
  EXPECT_NE(ReadFile(backup + "/KAVLORDE_unicode.txt").find(",\"Иван Петров\"\r\n"),
            std::string::npos);
  EXPECT_NE(ReadFile(backup + "/KAVLORDE_zaloha.txt").find("KAVLORDE_unicode.txt"),
            std::string::npos);
  // Onto a phone emptied: the restore gives every name back.
  const std::string restored = home / "restored";
  {
    Phonesim empty({"--profile", GetParam().profile, "--empty", "--save-state", restored});
    const Outcome restore =
        Kavlor(home, {"--device", empty.Device(), "restore", "--from", backup, "--yes"}, "4321\n");
    EXPECT_EQ(restore.exit, 0) << restore.out << restore.err;
    ASSERT_EQ(empty.Stop(SIGTERM), 0);
  }
  for (const std::string& held : {ReadFile(state), ReadFile(restored)}) {
    for (size_t i = 0; i < GetParam().names.size(); ++i)
      EXPECT_NE(held.find(StateLine(static_cast<int>(i) + 1, GetParam().names[i])),
                std::string::npos)
          << held;
  }
}

// One letter past the SIM's length: refused with the reason, nothing sent.
TEST_P(NamesOnThePhone, OnePastTheLimitIsRefusedBeforeAnythingIsSent) {
  TempFolder home;
  const std::string file = home / "names.csv";
  WriteFile(file, Row(1, "Jan") + Row(2, GetParam().tooLong));
  const std::string log = home / "phone.log";
  Outcome write;
  {
    Phonesim sim({"--profile", GetParam().profile, "--empty", "--log", log});
    write = Kavlor(home, {"--device", sim.Device(), "phonebook", "write", file, "--memory", "SM"});
  }
  EXPECT_EQ(write.exit, 1);
  EXPECT_NE(write.err.find("Řádek 2: jméno „" + GetParam().tooLong + "“ se do paměti"),
            std::string::npos)
      << write.err;
  EXPECT_EQ(ReadFile(log).find("AT+CPBW="), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, NamesOnThePhone,
    ::testing::Values(
        // 18 bytes of name: 15 Cyrillic letters of one page (coding 0x81).
        ProfileNames{"maker",
                     {"Čeněk Šťastný", "Иван Петров", "Jan 😀", "[Servis] {24h}",
                      "Александр Петро"},
                     "Александр Петров"},
        // 16 bytes: 13 of them.
        ProfileNames{"generic",
                     {"Jiří Čech", "Иван Петров", "Jan 😀", "Иван Петрович"},
                     "Иван Петровичъ"}),
    [](const auto& row) { return std::string(row.param.profile); });

// A phone without UCS2 (here one that refuses AT+CSCS=?): what it will keep
// is shown, and written only with --yes.
TEST(NamesOnThePhone, WithoutUcs2TheChangeIsShownAndWantsYes) {
  TempFolder home;
  const std::string file = home / "names.csv";
  WriteFile(file, Row(1, "Řehoř Žák"));
  const std::string state = home / "state";
  Phonesim sim({"--empty", "--error-for", "AT+CSCS=?", "--save-state", state});
  const std::vector<std::string> args{"--device", sim.Device(), "phonebook", "write",
                                      file,       "--memory",   "SM"};
  const Outcome asked = Kavlor(home, args);
  EXPECT_EQ(asked.exit, 2);
  EXPECT_NE(asked.err.find("Telefon uloží jméno „Řehoř Žák“ jako „Rehor Zák“"), std::string::npos)
      << asked.err;
  std::vector<std::string> yes = args;
  yes.push_back("--yes");
  const Outcome written = Kavlor(home, yes);
  EXPECT_EQ(written.exit, 0) << written.err;
  ASSERT_EQ(sim.Stop(SIGTERM), 0);
  const std::string held = ReadFile(state);
  EXPECT_NE(held.find(StateLine(1, "Rehor Zák")), std::string::npos) << held;
}

// vCards for other programs say the code page of their letters: an address
// book (python3-vobject here) reads the names as they were, and so do we.
TEST(NamesInFiles, VcardsForOtherProgramsSayTheirCharset) {
  TempFolder home;
  const std::string file = home / "sim.vcf";
  {
    Phonesim sim;
    const Outcome read = Kavlor(home, {"--device", sim.Device(), "phonebook", "read", "--memory",
                                       "SM", "--format", "vcard", "--output", file});
    ASSERT_EQ(read.exit, 0) << read.err;
  }
  const std::string cards = ReadFile(file);
  EXPECT_NE(cards.find("\r\nFN;CHARSET=WINDOWS-1250:Jana Hor\xE1kov\xE1\r\n"), std::string::npos)
      << cards;
  EXPECT_NE(cards.find("\r\nFN:Kredit\r\n"), std::string::npos);
  const Outcome python = RunProgram(
      {"/usr/bin/python3", "-c",
       "import re,sys,vobject\n"
       "raw = open(sys.argv[1], 'rb').read()\n"
       "assert b'CHARSET=WINDOWS-1250' in raw\n"
       "for card in vobject.readComponents(raw.decode('cp1250')):\n"
       "  print(card.fn.value)\n",
       file});
  EXPECT_EQ(python.exit, 0) << python.err;
  EXPECT_NE(python.out.find("Jana Horáková\n"), std::string::npos) << python.out;
  EXPECT_NE(python.out.find("Öko Servis\n"), std::string::npos) << python.out;
  const Outcome shown = Kavlor(home, {"vcard", "show", file});
  EXPECT_NE(shown.out.find("FN: Jana Horáková\n"), std::string::npos) << shown.out;
}

}  // namespace
}  // namespace kavlor::testing
