// Replaying a recorded trace, and the state file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_client.h"
#include "sim/replay.h"
#include "unit/storage/temp_folder.h"
#include "unit/texts/named_case.h"

namespace phonesim {
namespace {

using testing::PhoneOnPty;

using kavlor::testing::ReadFile;
using kavlor::testing::TempFolder;
using kavlor::testing::WriteFile;

// Covers two ways of giving the simulator its content: a recorded trace that it replays, and a
// state file that it saves and loads. In the trace, > lines are what the client sent and < lines
// what the phone answered, with control bytes escaped so that a real newline just ends a record.
// The replay tests feed this trace to a phone and also try the parser and the escapes alone. The
// state tests plug CounterArea into a running phone, then follow its values through commands, file
// and reload; broken files must stop the start.
constexpr const char* kTrace =
    "> ATZ\\r\n"
    "< ATZ\\r\\r\\nOK\\r\\n\n"
    "> AT+CPIN=\"****\"\\r\n"
    "< \\r\\nOK\\r\\n\n"
    "> AT+CSQ\\r\n"
    "< \\r\\n+CSQ: 17,99\\r\\n\n"
    "< \\r\\nOK\\r\\n\n"
    "# a comment line of the record is skipped\n"
    "> AT+CMGS=20\\r\\r\n"
    "< \\r\\n> \n"
    "> 0011000B\\x1A\n"
    "< \\r\\n+CMGS: 7\\r\\n\\r\\nOK\\r\\n\n"
    "> AT+CSQ\\r\n"
    "< \\r\\n+CSQ: 12,99\\r\\n\\r\\nOK\\r\\n\n";

TEST(SimReplay, AnswersEachCommandWithItsRecordedReply) {
  TempFolder folder;
  const std::string trace = folder / "trace";
  WriteFile(trace, kTrace);
  Options options;
  options.ReplayPath = trace;
  PhoneOnPty sim(options);
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  // No ATE0 is sent in this test: whether an echo comes is up to the record, and from the second
  // command on it holds none.
  EXPECT_EQ(sim.Ask("ATZ"), "ATZ\r\r\nOK\r\n");          // echo as recorded
  EXPECT_EQ(sim.Ask("AT+CPIN=\"1234\""), "\r\nOK\r\n");  // masked code matches any
  // The record splits this answer over two < lines, which are joined into one.
  EXPECT_EQ(sim.Ask("AT+CSQ"), "\r\n+CSQ: 17,99\r\n\r\nOK\r\n");
  // The recorded command ends in two CRs and the PDU in Ctrl-Z without a CR, so both are written
  // as they are; Ask would add a CR to each.
  sim.client->Write("AT+CMGS=20\r\r");
  EXPECT_EQ(sim.client->ReadAnswer(), "\r\n> ");
  sim.client->Write("0011000B\x1A");
  EXPECT_EQ(sim.client->ReadAnswer(), "\r\n+CMGS: 7\r\n\r\nOK\r\n");
  // The same command again: the next recorded one, then from the start.
  EXPECT_EQ(sim.Ask("AT+CSQ"), "\r\n+CSQ: 12,99\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT+CSQ"), "\r\n+CSQ: 17,99\r\n\r\nOK\r\n");
  // A command the trace lacks gets ERROR and is noted as unknown, the single one here.
  EXPECT_EQ(sim.Ask("AT+CGMI"), "\r\nERROR\r\n");
  EXPECT_EQ(sim.phone.UnknownCommands(), std::vector<std::string>{"AT+CGMI"});
  EXPECT_EQ(sim.phone.Commands().front(), "ATZ");
}

TEST(SimReplay, RefusesABrokenRecord) {
  Replay replay;
  std::string error;
  EXPECT_FALSE(replay.Parse("> AT\\q\\r\n", error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
  // An answer needs a command before it to belong to.
  EXPECT_FALSE(replay.Parse("< \\r\\nOK\\r\\n\n", error));  // no command at all
  Options options;
  TempFolder folder;
  options.ReplayPath = folder / "missing_trace";
  PtyPhone phone(options);
  EXPECT_FALSE(phone.Start());
  EXPECT_FALSE(phone.Error().empty());
}

TEST(SimReplay, EscapesRoundTrip) {
  std::string bytes = "AT\r\n\x1A\\\x01\xFFz";
  // CR and LF have short forms, a backslash is doubled, and other bytes outside plain text become
  // \x with two upper-case digits.
  EXPECT_EQ(TraceEscape(bytes), "AT\\r\\n\\x1A\\\\\\x01\\xFFz");
  EXPECT_EQ(TraceUnescape(TraceEscape(bytes)), bytes);
  // One digit is too few for \x, so the whole text is refused.
  EXPECT_EQ(TraceUnescape("\\x4"), std::nullopt);
}

// An area of the test's own, to see the framework save, load and seed it.
class CounterArea : public Area {
 public:
  // Also the section's name in the state file, [counter].
  std::string_view Name() const override { return "counter"; }
  void Register(CommandTable& commands) override {
    // The handler keeps a pointer to this area, so the area must live as long as the command can
    // be called.
    commands.Add("+KCNT", [this](Exchange& x) {
      if (x.Cmd().Form == CommandForm::kQuery) {
        x.Line("+KCNT: " + std::to_string(value) + "," + Quoted(label));
        return Final::Ok();
      }
      Params params = x.Parameters();
      // Both parameters are checked before either is stored, so a refused command leaves the old
      // pair intact.
      if (!params.Number(0) || !params.IsString(1)) return Final::Cme(kCmeInvalidCharacters);
      value = static_cast<int>(*params.Number(0));
      label = params.Text(1);
      return Final::Ok();
    });
  }
  // The demo values differ from the empty ones, so a test can tell which seed or load it sees.
  void SeedState(Seed seed) override {
    value = seed == Seed::kDemo ? 7 : 0;
    label = seed == Seed::kDemo ? "demo" : "";
  }
  void Save(std::vector<std::string>& lines) const override {
    // Quoted escapes the quotes inside the label; without that SplitWords could not find its end
    // again in Load.
    lines.push_back("value " + std::to_string(value) + " " + Quoted(label));
  }
  bool Load(const std::vector<std::string>& lines) override {
    // Exactly one line of three words is accepted, and the fields stay untouched until that is
    // checked.
    if (lines.size() != 1) return false;
    auto words = SplitWords(lines[0]);
    if (!words || words->size() != 3 || (*words)[0] != "value") return false;
    value = std::stoi((*words)[1]);
    label = (*words)[2];
    return true;
  }
  // Counts the calls and leaves the values alone, so a test can see that ATZ reached the area.
  void Reset() override { ++resets; }

  int value = 0;
  std::string label;
  int resets = 0;
};

void AddCounter(PtyPhone& phone, Seed seed) {
  phone.WithPhone([&](Phone& p) { p.AddArea(std::make_unique<CounterArea>(), seed); });
}

TEST(SimState, SavesAndLoadsEveryAreaAndTheCell) {
  TempFolder folder;
  const std::string state = folder / "state";
  {
    PhoneOnPty sim;
    ASSERT_TRUE(sim.started) << sim.phone.Error();
    AddCounter(sim.phone, Seed::kDemo);
    sim.Ask("ATE0");
    EXPECT_EQ(sim.Ask("AT+KCNT=42,\"Jan \\22Honza\\22 Nov\\E1k\""), "\r\nOK\r\n");
    sim.phone.SetCell(0x1234, 0xABCD);
    sim.phone.SetRegistration(5);
    std::string error;
    ASSERT_TRUE(sim.phone.SaveState(state, error)) << error;
  }
  std::string text = ReadFile(state);
  EXPECT_NE(text.find("[phone]\nregistration 5\ncell 1234 ABCD\n"), std::string::npos) << text;
  // In the file the quotes stay escaped as \22, while the \E1 sent by the client is one raw byte.
  EXPECT_NE(text.find("[counter]\nvalue 42 \"Jan \\22Honza\\22 Nov\xE1k\"\n"), std::string::npos)
      << text;

  // A phone that has the area loads it from the file.
  PhoneOnPty loaded;
  ASSERT_TRUE(loaded.started);
  // Seeded empty, so that 42 can come from nowhere but the file.
  AddCounter(loaded.phone, Seed::kEmpty);
  std::string error;
  ASSERT_TRUE(loaded.phone.WithPhone([&](Phone& p) { return p.LoadState(state, error); })) << error;
  loaded.Ask("ATE0");
  // Three commands on one line share a single OK; CREG=2 has to come first for the query to
  // include the cell.
  EXPECT_EQ(loaded.Ask("AT+CREG=2;+CREG?;+KCNT?"),
            "\r\n+CREG: 2,5,\"1234\",\"ABCD\"\r\n+KCNT: 42,\"Jan \\22Honza\\22 Nov\xE1k\"\r\n"
            "\r\nOK\r\n");
  EXPECT_EQ(loaded.Ask("ATZ"), "\r\nOK\r\n");
  // Exactly 1, so neither adding the area nor loading it counts as a reset.
  EXPECT_EQ(loaded.phone.WithPhone([](Phone& p) { return p.Get<CounterArea>()->resets; }), 1);

  // A file without the area's section leaves that area empty.
  WriteFile(state, "[phone]\nregistration 1\n");
  ASSERT_TRUE(loaded.phone.WithPhone([&](Phone& p) { return p.LoadState(state, error); }));
  // The 42 loaded before must be gone, not left over.
  EXPECT_EQ(loaded.phone.WithPhone([](Phone& p) { return p.Get<CounterArea>()->value; }), 0);
}

struct BadState {
  // Also used as the name of the file written for the case.
  const char* name;
  const char* text;
};

class SimBadState : public ::testing::TestWithParam<BadState> {};

TEST_P(SimBadState, StopsTheStart) {
  TempFolder folder;
  const std::string state = folder / GetParam().name;
  WriteFile(state, GetParam().text);
  Options options;
  options.StatePath = state;
  PtyPhone phone(options);
  EXPECT_FALSE(phone.Start());
  EXPECT_FALSE(phone.Error().empty());
  // A refused start offers no pty that a client could open by mistake.
  EXPECT_TRUE(phone.DevicePath().empty());
}

// Each text breaks one rule, with the rest kept valid: in BadCell, for example, the G is no hex
// digit.
INSTANTIATE_TEST_SUITE_P(Files, SimBadState,
                         ::testing::Values(BadState{"LineBeforeSection",
                                                    "registration 1\n[phone]\n"},
                                           BadState{"UnknownSection", "[phone]\n[nothing]\n"},
                                           BadState{"SectionTwice", "[phone]\n[phone]\n"},
                                           BadState{"BadCell", "[phone]\ncell 12G4 0001\n"},
                                           BadState{"BadRegistration", "[phone]\nregistration 9\n"},
                                           BadState{"UnknownKey", "[phone]\ncolour blue\n"}),
                         kavlor::CaseName());

TEST(SimState, StartFailsOnAMissingFile) {
  Options options;
  TempFolder folder;
  options.StatePath = folder / "no_such_state";
  PtyPhone phone(options);
  // A state file that was asked for but is missing is an error, not a reason to start with default
  // content.
  EXPECT_FALSE(phone.Start());
}

}  // namespace
}  // namespace phonesim
