/*
 * Checks the functions that cut a modem's answer into lines, bracketed groups, fields, numbers and
 * ranges. The walking functions keep no place of their own: the caller holds a position that each
 * call moves on, counted from 0 for lines and groups and from 1 for fields. Most tests feed fixed
 * texts, many of them cut short, and look at both the piece returned and where the position stops.
 * The last test runs the same walk over the answer held by a PhoneLink, which a scripted port has
 * filled.
 */
#include "encoding/answer_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "unit/exact_bytes.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// Collects lines until NextLine gives an empty one with the position at the end. An empty line
// before the end is kept in the result, and the guard stops the loop after 100 calls should the
// position ever fail to advance.
std::vector<Text> AllLines(std::string_view answer) {
  ExactBytes exact(answer);
  std::vector<Text> lines;
  int position = 0;
  for (int guard = 0; guard < 100; ++guard) {
    Text line = NextLine(exact.View(), position);
    if (line.empty() && position >= static_cast<int>(answer.size())) break;
    lines.push_back(line);
  }
  return lines;
}

// Starts at 1 because field positions count from 1. The loop ends once the position is past the
// last character, so an empty line gives no fields and a separator at the very end adds no empty
// one. Nothing else bounds it, so NextField must advance on each call.
std::vector<Text> AllFields(std::string_view line, FieldMode mode = FieldMode::Commas) {
  ExactBytes exact(line);
  std::vector<Text> fields;
  int position = 1;
  while (position <= static_cast<int>(line.size()))
    fields.push_back(NextField(exact.View(), position, mode));
  return fields;
}

using Lines = std::vector<Text>;

TEST(NextLineTest, KeepsTheSpaceAfterTheResultPrefix) {
  // The result name and its colon go, the space after them stays, and the blank lines around the
  // answer are skipped.
  EXPECT_EQ(AllLines("\r\n+CSQ: 17,99\r\n\r\nOK\r\n"), (Lines{" 17,99", "OK"}));
}

TEST(NextLineTest, WalksAMultiLineAnswer) {
  EXPECT_EQ(AllLines("+CPBR: 1,\"111\",129,\"A\"\r\n+CPBR: 2,\"222\",129,\"B\"\r\n"
                     "^SBNR: \"vcf\",0\r\nOK\r\n"),
            (Lines{" 1,\"111\",129,\"A\"", " 2,\"222\",129,\"B\"", " \"vcf\",0", "OK"}));
}

TEST(NextLineTest, RemovesOnlyResultPrefixes) {
  // A prefix is removed only if it looks like a result name: the error line stays whole, 12345:6
  // has no leading sign and +COPS has no colon. The bare line feeds here end a line too.
  EXPECT_EQ(AllLines("+CMS ERROR: 500\n12345:6\n+COPS\r\n"),
            (Lines{"+CMS ERROR: 500", "12345:6", "+COPS"}));
  EXPECT_EQ(AllLines("^SPIC:3\n+CGMI:x\r\n"), (Lines{"3", "x"}));
}

TEST(NextLineTest, ALineCutShortIsEmpty) {
  // The second line has no line end, so its text is not returned, and the position still jumps to
  // the end so that a loop can finish.
  ExactBytes cut("OK\r\n+CPBR: 1,\"12");
  int position = 0;
  EXPECT_EQ(NextLine(cut.View(), position), "OK");
  EXPECT_EQ(NextLine(cut.View(), position), "");
  EXPECT_EQ(position, static_cast<int>(cut.View().size()));
  EXPECT_EQ(NextLine(cut.View(), position), "") << "the walk stays at the end";

  ExactBytes endsInCr("\r\n+CSQ: 17,99\r");
  position = 0;
  EXPECT_EQ(NextLine(endsInCr.View(), position), "") << "no byte after the carriage return";
}

TEST(NextLineTest, OutOfRangePositionsAreSafe) {
  // A position past the end gives an empty line, and a negative one is taken as the start.
  ExactBytes answer("OK\r\n");
  int position = 1000;
  EXPECT_EQ(NextLine(answer.View(), position), "");
  position = -5;
  EXPECT_EQ(NextLine(answer.View(), position), "OK");
  position = 0;
  EXPECT_EQ(NextLine(ExactBytes("").View(), position), "");
}

TEST(NextGroupTest, ReadsTestAnswerGroups) {
  // Only the outer brackets are removed. Nested ones are counted, so ((0,1),20) comes back as one
  // group, (0,1),20. When no bracket is left the result is empty, which callers cannot tell from
  // an empty group.
  ExactBytes answer("+CPBS: (\"SM\",\"ME\"),(1-250),((0,1),20)\r\nOK\r\n");
  int position = 0;
  EXPECT_EQ(NextGroup(answer.View(), position), "\"SM\",\"ME\"");
  EXPECT_EQ(NextGroup(answer.View(), position), "1-250");
  EXPECT_EQ(NextGroup(answer.View(), position), "(0,1),20");
  EXPECT_EQ(NextGroup(answer.View(), position), "");
}

TEST(NextGroupTest, AnswersCutShort) {
  int position = 0;
  EXPECT_EQ(NextGroup(ExactBytes("+CPBS: (").View(), position), "");
  position = 0;
  // A group that is never closed runs to the end of the text, inner bracket included, unlike an
  // unfinished line, which is dropped.
  EXPECT_EQ(NextGroup(ExactBytes("+CPBS: (\"SM\",(1").View(), position), "\"SM\",(1");
  position = 0;
  ExactBytes closedAtEnd("(1)");
  EXPECT_EQ(NextGroup(closedAtEnd.View(), position), "1");
  EXPECT_EQ(position, 3);
  EXPECT_EQ(NextGroup(closedAtEnd.View(), position), "");
  position = 0;
  EXPECT_EQ(NextGroup(ExactBytes("no groups").View(), position), "");
}

TEST(NextFieldTest, SplitsAPhonebookLine) {
  Text name = Utf8ToCp1250("Novák, Jan");
  // The escape 7F is the GSM code for a with acute, and the comma inside the quotes belongs to the
  // name.
  EXPECT_EQ(AllFields(" 1,\"+420603123456\",145,\"Nov\\7Fk, Jan\""),
            (Lines{"1", "+420603123456", "145", name}));
}

TEST(NextFieldTest, ConvertsEveryFieldFromGsm) {
  // Characters that came without an escape are converted as well, so the ASCII brackets read as
  // the letters that GSM keeps at those codes.
  EXPECT_EQ(AllFields("[1],{x}"), (Lines{Utf8ToCp1250("Ä1Ň"), Utf8ToCp1250("äxň")}));
  EXPECT_EQ(AllFields("\\00\\1B\\04"), (Lines{Utf8ToCp1250("@łé")}));
}

struct FieldCase {
  const char* name;
  std::string line;
  Lines fields;
};

class NextFieldCaseTest : public testing::TestWithParam<FieldCase> {};

TEST_P(NextFieldCaseTest, Splits) {
  EXPECT_EQ(AllFields(GetParam().line), GetParam().fields);
}

// In BackslashRestartsEscape the second backslash throws away the half-read 4, and 41 then gives
// A. An escaped quote, code 22, is plain text and opens no quoting. A quote without a partner
// stays in the field, and the comma after it no longer splits.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextFieldCaseTest,
    testing::Values(FieldCase{"CommaInsideQuotes", "\"a,b\",c", {"a,b", "c"}},
                    FieldCase{"EmptyFields", ",,x", {"", "", "x"}},
                    FieldCase{"TrimsAroundQuotes", "  \"x y\"  ,z", {"x y", "z"}},
                    FieldCase{"LoneQuoteStays", "\"", {"\""}},
                    FieldCase{"EmptyQuotes", "\"\",1", {"", "1"}},
                    FieldCase{"EscapeDoesNotQuote", "a\\22b,c", {"a\"b", "c"}},
                    // The comma is read as a digit: 16 * 4 + (',' - '0') mod 256 = '<'.
                    FieldCase{"EscapeTakesTwoCharacters", "\\4,x", {"<x"}},
                    FieldCase{"BackslashRestartsEscape", "\\4\\41", {"A"}},
                    FieldCase{"DoubleBackslash", "\\\\41,", {"A"}},
                    FieldCase{"EscapeCutByEnd", "ab\\4", {"ab"}},
                    FieldCase{"BackslashAtEnd", "ab\\", {"ab"}},
                    FieldCase{"SemicolonIsPlain", "a;b", {"a;b"}},
                    FieldCase{"UnclosedQuoteRunsToTheEnd", "\"a,b", {"\"a,b"}}),
    CaseName());

TEST(NextFieldTest, SemicolonMode) {
  // Semicolons are added to the commas as separators, not put in their place, and quotes protect
  // them in the same way.
  EXPECT_EQ(AllFields("a;b,\"c;d\";e", FieldMode::Semicolons), (Lines{"a", "b", "c;d", "e"}));
}

TEST(NextFieldTest, PositionsStayInTheLine) {
  ExactBytes line("a,b");
  int position = 3;
  EXPECT_EQ(NextField(line.View(), position), "b");
  // The end is one past the last character, here 4 for three characters, and further calls stay
  // there.
  EXPECT_EQ(position, 4);
  EXPECT_EQ(NextField(line.View(), position), "");
  EXPECT_EQ(position, 4);
  position = 0;
  EXPECT_EQ(NextField(line.View(), position), "a") << "positions count from 1";
  position = 1;
  EXPECT_EQ(NextField(ExactBytes("").View(), position), "");
}

TEST(NextNumberTest, ReadsNumbersAndGivesZeroOtherwise) {
  // Seven fields are read with eight calls, so the last 0 comes from beyond the end. $1F is read
  // as hexadecimal 31, and 2147483648, one above the largest int32_t, gives 0 and does not wrap.
  ExactBytes line(" 17,99,\"x\",-3,$1F,,2147483648");
  int position = 1;
  std::vector<int32_t> numbers;
  for (int i = 0; i < 8; ++i) numbers.push_back(NextNumber(line.View(), position));
  EXPECT_EQ(numbers, (std::vector<int32_t>{17, 99, 0, -3, 31, 0, 0, 0}));
}

TEST(ParseRangeTest, ReadsRanges) {
  using Range = std::pair<int32_t, int32_t>;
  // A lone number is both ends of the range. Otherwise each side is read by itself and a bad side
  // becomes 0, so 1- gives 1 and 0 and the upper end can be below the lower.
  EXPECT_EQ(ParseRange("1-250"), (Range{1, 250}));
  EXPECT_EQ(ParseRange("7"), (Range{7, 7}));
  EXPECT_EQ(ParseRange(""), (Range{0, 0}));
  EXPECT_EQ(ParseRange("x"), (Range{0, 0}));
  EXPECT_EQ(ParseRange("1-"), (Range{1, 0}));
  EXPECT_EQ(ParseRange("a-5"), (Range{0, 5}));
}

// A port that answers "AT+CSQ" with a signal line and everything else with OK.
class ScriptedPort final : public SerialPort {
 public:
  int Open(const std::string&, int32_t) override {
    open_ = true;
    return kOpenOk;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  // Never waits: it hands over as much of the prepared answer as fits and returns 0 when nothing
  // is left.
  int Read(uint8_t* buffer, size_t max, int) override {
    size_t count = std::min(max, pending_.size());
    std::copy_n(pending_.begin(), count, buffer);
    pending_.erase(0, count);
    return static_cast<int>(count);
  }
  bool Write(const uint8_t* data, size_t count) override {
    command_.append(reinterpret_cast<const char*>(data), count);
    // Bytes are gathered until a write ends in a carriage return, so a command may arrive in
    // pieces. Only the last byte is tested, so two commands in one write would get a single
    // answer.
    if (!command_.empty() && command_.back() == '\r') {
      pending_ += command_ == "AT+CSQ\r" ? "\r\n+CSQ: 17,99\r\n\r\nOK\r\n" : "\r\nOK\r\n";
      command_.clear();
    }
    return true;
  }

 private:
  bool open_ = false;
  std::string command_;
  std::string pending_;
};

class SilentUi final : public LinkUi {
 public:
  void ShowError(const Text&) override {}
  void ShowNotice(const Text&) override {}
  void ShowProgress(const Text&) override {}
};

TEST(AnswerWalkerTest, WalksTheLinksAnswerOnlyWhilePhoneReady) {
  // The ui and the clock are declared before the link so that they are destroyed after it.
  SilentUi ui;
  FakeClock clock(10, 0);
  PhoneLink link(std::make_unique<ScriptedPort>(), ui, clock);
  link.Connect(19200, 1, "scripted");
  ASSERT_TRUE(link.PhoneReady);
  link.RunCommand("AT+CSQ");
  int position = 0;
  EXPECT_EQ(NextLine(link, position), " 17,99");
  position = 0;
  // The signal answer has no brackets, so this is empty although the phone is ready.
  EXPECT_EQ(NextGroup(link, position), "");

  link.PhoneReady = false;
  position = 0;
  // The answer is still there, so the empty line below is due to the flag alone. The position must
  // not move either.
  EXPECT_FALSE(link.Answer().empty());
  EXPECT_EQ(NextLine(link, position), "");
  EXPECT_EQ(position, 0);
}

}  // namespace
}  // namespace kavlor
