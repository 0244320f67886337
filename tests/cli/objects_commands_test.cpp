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

class ObjectCommandsTest : public ::testing::Test {
 protected:
  Outcome Run(const Phonesim& sim, std::vector<std::string> args) {
    args.insert(args.begin(), {KavlorPath(), "--device", sim.Device()});
    return RunProgram(args, {.env = {{"KAVLOR_HOME", dir_.Path()}}});
  }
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
  std::string melody(3000, '\0');
  for (size_t i = 0; i < melody.size(); ++i) melody[i] = static_cast<char>(i * 13);
  WriteFile(Path("in.mid"), melody);
  EXPECT_EQ(Run(sim, {"object", "put", "mid", "7", Path("in.mid")}).exit, 0);
  Outcome get = Run(sim, {"object", "get", "mid", "7", Path("out.mid")});
  EXPECT_EQ(get.exit, 0) << get.err;
  EXPECT_EQ(ReadFile(Path("out.mid")), melody);
  EXPECT_EQ(Run(sim, {"object", "delete", "mid", "7"}).exit, 0);
  Outcome empty = Run(sim, {"object", "get", "mid", "7", Path("gone.mid")});
  EXPECT_EQ(empty.exit, 1);
  EXPECT_FALSE(std::filesystem::exists(Path("gone.mid")));
  EXPECT_EQ(Run(sim, {"object", "get", "png", "1", Path("x")}).exit, 2);
}

TEST_F(ObjectCommandsTest, NetworksAndPreferredOperators) {
  Phonesim sim;
  Outcome all = Run(sim, {"networks", "--available", "--json"});
  EXPECT_EQ(all.exit, 0) << all.err;
  EXPECT_NE(all.out.find("\"available\":[{\"status\":2,\"code\":23001,\"name\":\"T-Mobile CZ\","
                         "\"country\":\"Česká republika\"}"),
            std::string::npos)
      << all.out;
  EXPECT_EQ(Run(sim, {"operators", "set", "5", "23002"}).exit, 0);
  EXPECT_EQ(Run(sim, {"operators", "clear", "1"}).exit, 0);
  Outcome text = Run(sim, {"networks"});
  EXPECT_NE(
      text.out.find("Preferovaní operátoři:\n  2  26201  T-Mobile D  (Německo)\n"
                    "  3  23201  A1  (Rakousko)\n  5  23002  EUROTEL PRAHA  (Česká republika)\n"),
      std::string::npos)
      << text.out;
  Outcome refused = Run(sim, {"operators", "set", "2", "EUROTEL"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.err.find("Název musí obsahovat pětimístné číslo sítě!"), std::string::npos);
}

TEST_F(ObjectCommandsTest, CardsAndCalendarReadAsFilesThatReadBack) {
  Phonesim sim;
  Outcome cards = Run(sim, {"cards", "read", "--output", Path("cards.vcf")});
  EXPECT_EQ(cards.exit, 0) << cards.err;
  Outcome shown = RunProgram({KavlorPath(), "--json", "vcard", "show", Path("cards.vcf")});
  EXPECT_EQ(shown.exit, 0) << shown.err;
  EXPECT_NE(shown.out.find("\"N\":\"Šťastný;Jiří\""), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\"N\":\"Dvořáková;Lenka\""), std::string::npos) << shown.out;
  EXPECT_NE(ReadFile(Path("cards.vcf")).find("ADR:;;Hlavn\xED 12;"),
            std::string::npos);  // code page 1250

  Outcome calendar = Run(sim, {"calendar", "read", "--output", Path("cal.vcs")});
  EXPECT_EQ(calendar.exit, 0) << calendar.err;
  Outcome entries = RunProgram({KavlorPath(), "vcal", "show", Path("cal.vcs")});
  EXPECT_EQ(entries.exit, 0);
  EXPECT_NE(entries.out.find("category: Narozeniny\n"), std::string::npos) << entries.out;
  EXPECT_NE(entries.out.find("weekdays: MO WE FR\n"), std::string::npos) << entries.out;
  EXPECT_NE(entries.out.find("description: Porada v Brně\n"), std::string::npos) << entries.out;
}

TEST_F(ObjectCommandsTest, AnAddressBookExportShowsWhatAnImportKeeps) {
  WriteFile(Path("export.vcf"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jiří Šťastný\r\nN:Šťastný;Jiří;;;\r\n"
            "TEL;TYPE=CELL:+420 601 000 001\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nov=E1k;Jan\r\nTEL;WORK;FAX:5\r\nEND:VCARD\r\n");
  Outcome o = RunProgram({KavlorPath(), "vcard", "show", Path("export.vcf")});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out,
            "--- 1\nFN: Jiří Šťastný\nN: Šťastný;Jiří;;;\nTEL;CELL: +420601000001\n"
            "--- 2\nN: Novák;Jan\nTEL;FAX: 5\n");
  EXPECT_EQ(RunProgram({KavlorPath(), "vcard", "show", Path("none.vcf")}).exit, 1);
}

TEST_F(ObjectCommandsTest, AGenericModemHasNoObjectsOrPreferredOperators) {
  Phonesim sim({"--profile", "generic"});
  EXPECT_EQ(Run(sim, {"object", "list"}).exit, 1);
  EXPECT_EQ(Run(sim, {"operators", "clear", "1"}).exit, 1);
  Outcome networks = Run(sim, {"networks"});
  EXPECT_EQ(networks.exit, 0) << networks.err;
  EXPECT_EQ(networks.out.find("Preferovaní"), std::string::npos);
}

}  // namespace
}  // namespace kavlor::testing
