// The simulator's parsers of what the client sends: command lines and
// parameters.
#include <gtest/gtest.h>

#include "sim/area.h"
#include "sim/command_line.h"
#include "unit/texts/named_case.h"

namespace phonesim {
namespace {

struct SplitCase {
  const char* name;
  const char* line;
  // False means that the whole line is refused, and the row's commands are then not compared.
  bool ok;
  // Name, form letter (A action, S set, Q query, T test) and arguments.
  std::vector<std::tuple<std::string, char, std::string>> commands;
};

class SimSplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SimSplitCommandLine, GivesTheCommands) {
  std::vector<Command> commands;
  ASSERT_EQ(SplitCommandLine(GetParam().line, commands), GetParam().ok);
  if (!GetParam().ok) return;
  std::vector<std::tuple<std::string, char, std::string>> got;
  for (const Command& command : commands) {
    EXPECT_EQ(command.Line, GetParam().line);
    // The form's number picks the letter, so Form must count action, set, query and test from 0 to
    // 3 in this order: "ASQT"[2] is Q, a query.
    got.emplace_back(command.Name, "ASQT"[static_cast<int>(command.Form)], command.Args);
  }
  EXPECT_EQ(got, GetParam().commands);
}

// Basic commands follow each other without a separator: ATE0V1 Q0&F gives E, V, Q and &F, and the
// space is dropped. Extended ones are parted by semicolons, except inside quotes, and their names
// come out in upper case. D takes the rest of the line, its semicolon included. The number of an S
// register stays in the arguments, so S0=0 is S with 0=0.
INSTANTIATE_TEST_SUITE_P(
    Lines, SimSplitCommandLine,
    ::testing::Values(
        SplitCase{"Bare", "AT", true, {}}, SplitCase{"Basic", "ATZ", true, {{"Z", 'A', ""}}},
        SplitCase{"BasicRun",
                  "ATE0V1 Q0&F",
                  true,
                  {{"E", 'A', "0"}, {"V", 'A', "1"}, {"Q", 'A', "0"}, {"&F", 'A', ""}}},
        SplitCase{"Extended", "at+cpbr=1,250", true, {{"+CPBR", 'S', "1,250"}}},
        SplitCase{"Maker", "AT^SBNR=\"bmp\",2", true, {{"^SBNR", 'S', "\"bmp\",2"}}},
        SplitCase{
            "QueryAndTest", "AT+CREG?;+CPBS=?", true, {{"+CREG", 'Q', ""}, {"+CPBS", 'T', ""}}},
        SplitCase{"SemicolonInQuotes",
                  "AT+CPBW=1,\"1;2\";+CPBS?",
                  true,
                  {{"+CPBW", 'S', "1,\"1;2\""}, {"+CPBS", 'Q', ""}}},
        SplitCase{"Dial", "ATD+420123;", true, {{"D", 'A', "+420123;"}}},
        SplitCase{"SRegisters", "ATS0=0S7?", true, {{"S", 'S', "0=0"}, {"S", 'Q', "7?"}}},
        SplitCase{"NotAt", "XTZ", false, {}}, SplitCase{"TooShort", "A", false, {}},
        SplitCase{"LonePlus", "AT+", false, {}},
        SplitCase{"JunkAfterQuery", "AT+CREG?X", false, {}},
        SplitCase{"BadMark", "AT#X", false, {}}, SplitCase{"AmpersandAlone", "AT&", false, {}},
        SplitCase{"SRegisterWithoutValue", "ATS7", false, {}}),
    kavlor::CaseName());

TEST(SimParams, SplitsQuotedAndPlainFields) {
  Params params(" \"SM\" , 12,,\"a,b\\22c\\5C\",-3");
  ASSERT_TRUE(params.Valid());
  ASSERT_EQ(params.Count(), 5u);
  EXPECT_EQ(params.Text(0), "SM");
  EXPECT_TRUE(params.IsString(0));
  EXPECT_EQ(params.Number(0), std::nullopt);
  EXPECT_EQ(params.Number(1), 12);
  // The gap between two commas counts as a field but holds nothing, so NumberOr falls back to 99.
  // An index past the end is treated as omitted too.
  EXPECT_FALSE(params.Has(2));
  EXPECT_EQ(params.NumberOr(2, 99), 99);
  EXPECT_EQ(params.Text(3), "a,b\"c\\");
  EXPECT_EQ(params.Number(4), -3);
  EXPECT_FALSE(params.Has(5));
  EXPECT_TRUE(Params("\"\"").Has(0));  // an empty string is given, not omitted
  EXPECT_EQ(Params("").Count(), 0u);
}

TEST(SimParams, RefusesMalformedFields) {
  // In turn: a quote never closed, an escape with one digit, one without hex digits, text after
  // the closing quote, a quote inside a plain field, and an end within an escape.
  for (const char* args : {"\"open", "\"bad\\4\"", "\"bad\\zz\"", "\"a\"b", "1\"2", "\"x\\"})
    EXPECT_FALSE(Params(args).Valid()) << args;
  EXPECT_EQ(Params("12a").Number(0), std::nullopt);
  // Twenty nines do not fit in 64 bits; the number is then missing, not wrapped.
  EXPECT_EQ(Params("99999999999999999999").Number(0), std::nullopt);
}

TEST(SimToolkit, EscapesAndHexRoundTrip) {
  // The length is given because the third byte is zero and would end the string there.
  std::string bytes("\"\\\x00\x1F\x7F\xE1z", 7);
  EXPECT_EQ(EscapeString(bytes), "\\22\\5C\\00\\1F\\7F\xE1z");
  EXPECT_EQ(Params(Quoted(bytes)).Text(0), bytes);
  EXPECT_EQ(ToHex(bytes), "225C001F7FE17A");
  EXPECT_EQ(FromHex("225c001F7FE17A"), bytes);
  EXPECT_EQ(FromHex("ABC"), std::nullopt);
  EXPECT_EQ(FromHex("GG"), std::nullopt);
  // Quotes keep the space inside a name, allow escapes and make an empty word possible.
  auto words = SplitWords("  sm 1 \"Jan Nov\\E1k\"  \"\"");
  ASSERT_TRUE(words);
  EXPECT_EQ(*words, (std::vector<std::string>{"sm", "1", "Jan Nov\xE1k", ""}));
  EXPECT_EQ(SplitWords("x \"open"), std::nullopt);
}

TEST(SimToolkit, ErrorTextsFollowTheStandards) {
  EXPECT_EQ(CmeErrorText(kCmeInvalidIndex), "invalid index");
  EXPECT_EQ(CmeErrorText(kCmeSimPinRequired), "SIM PIN required");
  EXPECT_EQ(CmsErrorText(kCmsInvalidMemoryIndex), "invalid memory index");
  EXPECT_EQ(CmeErrorText(9999), "");
}

}  // namespace
}  // namespace phonesim
