// kavlor networks | operators | object | cards | calendar | vcard | vcal as
// a program against kavlor-phonesim on a pty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

// Runs the kavlor program against a simulated phone and checks its exit codes, its output and the
// files it leaves. Each test starts its own Phonesim, and Run puts the program path and the
// simulator's device ahead of the command words; commands that only show a file call RunProgram
// without a device. The simulator outlives the single runs, so a later command sees what an
// earlier one stored on the phone, and the order of steps within a test matters. Files pass from
// step to step through the fixture's folder, which is also the program's KAVLOR_HOME.
class ObjectCommandsTest : public ::testing::Test {
 protected:
  // args is a copy, so the insert leaves the caller's list alone. The device goes in front because
  // the command and its own options must follow it.
  Outcome Run(const Phonesim& sim, std::vector<std::string> args) {
    args.insert(args.begin(), {KavlorPath(), "--device", sim.Device()});
    return RunProgram(args, {.env = {{"KAVLOR_HOME", dir_.Path()}}});
  }
  // Only names a place in the folder and creates nothing, which lets a test check that a failed
  // command left no file there.
  std::string Path(const char* name) { return dir_ / name; }
  TempFolder dir_;
};

TEST_F(ObjectCommandsTest, PutGetAndDeleteAnObject) {
  Phonesim sim;
  Outcome list = Run(sim, {"object", "list", "--json"});
  EXPECT_EQ(list.exit, 0) << list.err;
  EXPECT_EQ(
      list.out,
      "[{\"type\":\"BMP\",\"low\":0,\"high\":3},{\"type\":\"MID\",\"low\":0,\"high\":9},"
      "{\"type\":\"VCS\",\"low\":1,\"high\":50},{\"type\":\"VCF\",\"low\":1,\"high\":100}]\n");
  // A Standard MIDI File of about 3000 bytes: one track of notes.
  std::string notes;
  // Each pass adds four bytes, 2960 in all. The explicit length 2 keeps the leading zero byte;
  // built from a plain C string, the text would end before it.
  for (int i = 0; i < 740; ++i)
    notes += std::string("\x00\x90", 2) + static_cast<char>(i % 100) + '@';
  // The end-of-track event brings the track to 2964 bytes.
  notes += std::string("\x00\xFF\x2F\x00", 4);
  const auto size = static_cast<uint32_t>(notes.size());
  // The track length is written high byte first, as MIDI files store it: 2964 is 0x0B94, so the
  // bytes are 00 00 0B 94. The length 18 again keeps the zero bytes inside the header.
  const std::string melody = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk", 18) +
                             static_cast<char>(size >> 24) + static_cast<char>(size >> 16) +
                             static_cast<char>(size >> 8) + static_cast<char>(size) + notes;
  WriteFile(Path("in.mid"), melody);
  Outcome put = Run(sim, {"object", "put", "mid", "7", Path("in.mid")});
  EXPECT_EQ(put.exit, 0) << put.err;
  Outcome get = Run(sim, {"object", "get", "mid", "7", Path("out.mid")});
  EXPECT_EQ(get.exit, 0) << get.err;
  EXPECT_EQ(ReadFile(Path("out.mid")), melody);
  EXPECT_EQ(Run(sim, {"object", "delete", "mid", "7"}).exit, 0);
  // The position was just deleted, so the read fails, and it must not leave an empty output file
  // behind.
  Outcome empty = Run(sim, {"object", "get", "mid", "7", Path("gone.mid")});
  EXPECT_EQ(empty.exit, 1);
  EXPECT_FALSE(std::filesystem::exists(Path("gone.mid")));
  // A type outside the four listed ones is a usage error, exit 2, while a command that fails on a
  // valid type exits with 1.
  EXPECT_EQ(Run(sim, {"object", "get", "png", "1", Path("x")}).exit, 2);

  // A file of another kind is refused before anything is sent.
  WriteFile(Path("text.mid"), "not a melody");
  // Position 8 lies within the listed range 0 to 9, so only the content can be the reason for the
  // refusal.
  Outcome wrong = Run(sim, {"object", "put", "mid", "8", Path("text.mid")});
  EXPECT_EQ(wrong.exit, 1);
  EXPECT_NE(wrong.err.find("není soubor MIDI"), std::string::npos) << wrong.err;
  // The same melody that went through as MID is refused as BMP: the content is checked against the
  // type asked for.
  Outcome picture = Run(sim, {"object", "put", "bmp", "1", Path("in.mid")});
  EXPECT_EQ(picture.exit, 1);
  EXPECT_NE(picture.err.find("není bitmapa, kterou telefon zobrazí"), std::string::npos);
}

TEST_F(ObjectCommandsTest, NetworksAndPreferredOperators) {
  Phonesim sim;
  Outcome all = Run(sim, {"networks", "--available", "--json"});
  EXPECT_EQ(all.exit, 0) << all.err;
  EXPECT_NE(all.out.find("\"available\":[{\"status\":2,\"code\":23001,\"name\":\"T-Mobile CZ\","
                         "\"country\":\"Česká republika\"}"),
            std::string::npos)
      << all.out;
  // Positions are not renumbered: with 1 cleared and 5 set, the listing below goes 2, 3, 5.
  EXPECT_EQ(Run(sim, {"operators", "set", "5", "23002"}).exit, 0);
  EXPECT_EQ(Run(sim, {"operators", "clear", "1"}).exit, 0);
  Outcome text = Run(sim, {"networks"});
  EXPECT_NE(
      text.out.find("Preferovaní operátoři:\n  2  26201  T-Mobile D  (Německo)\n"
                    "  3  23201  A1  (Rakousko)\n  5  23002  EUROTEL PRAHA  (Česká republika)\n"),
      std::string::npos)
      << text.out;
  // No digits at all, five digits followed by a quote and a second AT command, one digit too few
  // and two too many: the code must be five digits and nothing else.
  for (const char* code : {"EUROTEL", "23003\";AT+CFUN=0", "2300", "2300312"}) {
    SCOPED_TRACE(code);
    Outcome refused = Run(sim, {"operators", "set", "2", code});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_NE(refused.err.find("Název musí obsahovat pětimístné číslo sítě!"), std::string::npos);
  }
  // Position 2 still has its old operator, so none of the four refusals changed the phone.
  EXPECT_NE(Run(sim, {"networks"}).out.find("  2  26201  T-Mobile D"), std::string::npos);
}

TEST_F(ObjectCommandsTest, CardsAndCalendarReadAsFilesThatReadBack) {
  Phonesim sim;
  Outcome cards = Run(sim, {"cards", "read", "--output", Path("cards.vcf")});
  EXPECT_EQ(cards.exit, 0) << cards.err;
  // Showing a file needs no phone. The file is in code page 1250 and the expected names are UTF-8,
  // so this also checks the conversion on reading.
  Outcome shown = RunProgram({KavlorPath(), "--json", "vcard", "show", Path("cards.vcf")});
  EXPECT_EQ(shown.exit, 0) << shown.err;
  EXPECT_NE(shown.out.find("\"name\":\"Šťastný;Jiří\""), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\"name\":\"Dvořáková;Lenka\""), std::string::npos) << shown.out;
  EXPECT_NE(ReadFile(Path("cards.vcf")).find("ADR;CHARSET=WINDOWS-1250:;;Hlavn\xED 12;"),
            std::string::npos);  // code page 1250, and said so

  Outcome calendar = Run(sim, {"calendar", "read", "--output", Path("cal.vcs")});
  EXPECT_EQ(calendar.exit, 0) << calendar.err;
  Outcome entries = RunProgram({KavlorPath(), "vcal", "show", Path("cal.vcs")});
  EXPECT_EQ(entries.exit, 0);
  EXPECT_NE(entries.out.find("category: Narozeniny\n"), std::string::npos) << entries.out;
  EXPECT_NE(entries.out.find("weekdays: MO WE FR\n"), std::string::npos) << entries.out;
  EXPECT_NE(entries.out.find("description: Porada v Brně\n"), std::string::npos) << entries.out;
  EXPECT_NE(ReadFile(Path("cal.vcs")).find("DESCRIPTION;CHARSET=WINDOWS-1250:Porada v Brn\xEC"),
            std::string::npos);
}

TEST_F(ObjectCommandsTest, AnAddressBookExportShowsWhatAnImportKeeps) {
  WriteFile(Path("export.vcf"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jiří Šťastný\r\nN:Šťastný;Jiří;;;\r\n"
            "TEL;TYPE=CELL:+420 601 000 001\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nov=E1k;Jan\r\nTEL;WORK;FAX:5\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Иван Петров 😀\r\nN:Петров;Иван;;;\r\n"
            "END:VCARD\r\n");
  // The output is the reduced card: TYPE=CELL becomes CELL, spaces leave the number, WORK is
  // dropped beside FAX, and =E1 is decoded to á although the card names no encoding.
  Outcome o = RunProgram({KavlorPath(), "vcard", "show", Path("export.vcf")});
  EXPECT_EQ(o.exit, 0) << o.err;
  // Names beyond the code page are shown as the card has them.
  EXPECT_EQ(o.out,
            "--- 1\nFN: Jiří Šťastný\nN: Šťastný;Jiří;;;\nTEL;CELL: +420601000001\n"
            "--- 2\nN: Novák;Jan\nTEL;FAX: 5\n"
            "--- 3\nFN: Иван Петров 😀\nN: Петров;Иван;;;\n");
  EXPECT_EQ(RunProgram({KavlorPath(), "vcard", "show", Path("none.vcf")}).exit, 1);
  // A well-formed file without a card is an error of its own, whatever its extension says.
  WriteFile(Path("calendar.vcf"), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  Outcome noCard = RunProgram({KavlorPath(), "vcard", "show", Path("calendar.vcf")});
  EXPECT_EQ(noCard.exit, 1);
  EXPECT_NE(noCard.err.find("neobsahuje žádnou vizitku"), std::string::npos) << noCard.err;
}

TEST_F(ObjectCommandsTest, AGenericModemHasNoObjectsOrPreferredOperators) {
  Phonesim sim({"--profile", "generic"});
  EXPECT_EQ(Run(sim, {"object", "list"}).exit, 1);
  EXPECT_EQ(Run(sim, {"operators", "clear", "1"}).exit, 1);
  for (const char* kind : {"cards", "calendar"}) {
    Outcome none = Run(sim, {kind, "read"});
    EXPECT_EQ(none.exit, 1) << kind;
    EXPECT_NE(none.err.find(" nemá"), std::string::npos) << none.err;
  }
  // The command still succeeds on a modem without preferred operators; only that section is left
  // out.
  Outcome networks = Run(sim, {"networks"});
  EXPECT_EQ(networks.exit, 0) << networks.err;
  EXPECT_EQ(networks.out.find("Preferovaní"), std::string::npos);
}

}  // namespace
}  // namespace kavlor::testing
