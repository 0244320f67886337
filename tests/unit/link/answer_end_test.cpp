// How the channel decides that an answer is complete, and what it keeps.
#include <gtest/gtest.h>

#include "link/phone_link.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

struct EndCase {
  const char* name;
  const char* command;
  const char* answer;
  AnswerEnd end;
  // The bare line without its line breaks; it is empty in each case whose verdict is not Error.
  const char* errorLine;
};

class AnswerEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(AnswerEndTest, Judges) {
  const EndCase& c = GetParam();
  AnswerVerdict verdict = JudgeAnswer(c.answer, c.command, "");
  EXPECT_EQ(verdict.end, c.end);
  EXPECT_EQ(verdict.errorLine, c.errorLine);
}

// A result counts only as a whole line with its line feed, so an OK followed by a lone carriage
// return is still open. The same words inside a data line do not count, and complete reports after
// the result are passed over. A half-received line after OK, such as "+CRE", leaves the answer
// incomplete, since the rest of it is still to come.
const EndCase kEndCases[] = {
    {"PlainOk", "AT", "\r\nOK\r\n", AnswerEnd::Ok, ""},
    {"EchoedOk", "ATZ", "ATZ\r\r\nOK\r\n", AnswerEnd::Ok, ""},
    {"OkWithoutLineFeedIsNotYetDone", "AT", "\r\nOK\r", AnswerEnd::Incomplete, ""},
    {"DataLineThenOk", "AT+CSQ", "\r\n+CSQ: 17,99\r\n\r\nOK\r\n", AnswerEnd::Ok, ""},
    // A name that ends in OK or is ERROR does not end a list early.
    {"DataLineEndingInOk", "AT+CPBR=1", "\r\n+CPBR: 1,\"5\",129,\"BOOK\"\r\n",
     AnswerEnd::Incomplete, ""},
    {"NameErrorInsideList", "AT+CPBR=1", "\r\n+CPBR: 1,\"5\",129,\"ERROR\"\r\n",
     AnswerEnd::Incomplete, ""},
    {"PlainError", "AT+X", "\r\nERROR\r\n", AnswerEnd::Error, "ERROR"},
    {"ShortExtendedError", "AT+CPBR=1", "\r\n+CME ERROR: 21\r\n", AnswerEnd::Error,
     "+CME ERROR: 21"},
    // Longer than the old 30-character tail: still an error, with its text.
    {"LongVerboseError", "AT+CPBW=1", "\r\n+CME ERROR: operation not supported\r\n",
     AnswerEnd::Error, "+CME ERROR: operation not supported"},
    {"MessageServiceError", "AT+CMGS=20", "\r\n+CMS ERROR: 500\r\n", AnswerEnd::Error,
     "+CMS ERROR: 500"},
    {"Busy", "ATD123;", "\r\nBUSY\r\n", AnswerEnd::Error, "BUSY"},
    // Reports that arrive after the result do not hide it.
    {"RegistrationReportAfterOk", "AT+CSQ",
     "\r\n+CSQ: 17,99\r\n\r\nOK\r\n\r\n+CREG: 1,\"00A1\",\"1B2C\"\r\n", AnswerEnd::Ok, ""},
    {"RingAfterError", "AT+X", "\r\nERROR\r\n\r\nRING\r\n", AnswerEnd::Error, "ERROR"},
    {"PartialReportAfterOk", "AT", "\r\nOK\r\n+CRE", AnswerEnd::Incomplete, ""},
    {"OnlyReport", "AT", "\r\n+CMTI: \"SM\",3\r\n", AnswerEnd::Incomplete, ""},
    {"Empty", "AT", "", AnswerEnd::Incomplete, ""},
};

INSTANTIATE_TEST_SUITE_P(Answers, AnswerEndTest, testing::ValuesIn(kEndCases), CaseName());

TEST(AnswerEnd, TerminatorCountsOnlyInTheLastThirtyBytes) {
  EXPECT_EQ(JudgeAnswer("\r\n> ", "AT+CMGS=20", "> ").end, AnswerEnd::Terminator);
  // The text is 4 + 40 = 44 bytes long, so its last 30 are all x and the prompt lies outside the
  // part that is searched.
  std::string far = "\r\n> " + std::string(40, 'x');
  EXPECT_EQ(JudgeAnswer(far, "AT+CMGS=20", "> ").end, AnswerEnd::Incomplete);
  // A final result wins over the terminator.
  EXPECT_EQ(JudgeAnswer("> \r\nERROR\r\n", "AT+CMGS=20", "> ").end, AnswerEnd::Error);
}

TEST(Unsolicited, RegistrationQueryKeepsItsOwnAnswer) {
  // Query answers carry the mode first; reports do not (3GPP TS 27.007 7.2).
  EXPECT_FALSE(IsUnsolicited("+CREG: 2,1,\"00A1\",\"1B2C\"", "AT+CREG?"));
  // The second field tells the two forms apart. In "0,1" it is a bare number, so the line is a
  // query's answer with mode and state; in the next two lines it is a quoted code or absent, so
  // both are reports.
  EXPECT_FALSE(IsUnsolicited("+CREG: 0,1", "AT+CREG?"));
  EXPECT_TRUE(IsUnsolicited("+CREG: 1,\"00A1\",\"1B2C\"", "AT+CREG?"));
  EXPECT_TRUE(IsUnsolicited("+CREG: 1", "AT+CREG?"));
  // The command matters too: the line that answers AT+CREG? above is a stray report while a phone
  // book entry is being read.
  EXPECT_TRUE(IsUnsolicited("+CREG: 2,1,\"00A1\",\"1B2C\"", "AT+CPBR=1"));
  EXPECT_FALSE(IsUnsolicited("+CUSD: 0,\"Kredit 100 Kc\",15", "AT+CUSD=1,\"*101#\""));
  EXPECT_TRUE(IsUnsolicited("+CUSD: 0,\"Kredit\",15", "AT+CPBR=1"));
  EXPECT_FALSE(IsUnsolicited("+CPBR: 1,\"5\",129,\"RING\"", "AT+CPBR=1"));
}

TEST(Unsolicited, RemovedFromTheAnswerBeforeItIsParsed) {
  std::string answer =
      "\r\n+CREG: 1,\"00A1\",\"1B2C\"\r\n+CPBR: 1,\"603123456\",129,\"Jan\"\r\nRING\r\n"
      "\r\n+CLIP: \"603111222\",129\r\n\r\nOK\r\n";
  // The blank line after RING and the one after +CLIP go with their reports, while the blank line
  // that opened the answer stays. A parser must therefore not count on an empty line before OK.
  EXPECT_EQ(RemoveUnsolicited(answer, "AT+CPBR=1"),
            "\r\n+CPBR: 1,\"603123456\",129,\"Jan\"\r\nOK\r\n");
  // A prompt without a line end stays.
  EXPECT_EQ(RemoveUnsolicited("\r\nRING\r\n\r\n> ", "AT+CMGS=20"), "\r\n> ");
}

struct EchoCase {
  const char* name;
  const char* command;
  const char* answer;
  const char* kept;  // what stays of the answer for the caller
};

class EchoTest : public testing::TestWithParam<EchoCase> {};

// The function that removes reports also cuts echoes, so callers get both from one call, and it
// needs the command to know which echo is their own.
TEST_P(EchoTest, KeepsOnlyTheCommandsOwnAnswer) {
  EXPECT_EQ(RemoveUnsolicited(GetParam().answer, GetParam().command), GetParam().kept);
}

// An echo goes together with the line breaks that follow it, and its letter case does not matter.
// If another command's echo comes first, its answer is dropped up to its own result: "ATZ", OK,
// "ATE0", OK leaves only the last OK. While that other answer has no result yet, only the echo
// goes and "+CPBR: 1," stays. "ATMEL" stays because starting with AT does not by itself make a
// line an echo.
const EchoCase kEchoCases[] = {
    {"OwnEcho", "ATE0", "ATE0\r\r\nOK\r\n", "OK\r\n"},
    {"OwnEchoInOtherCase", "AT+CGMI", "at+cgmi\r\r\nMOBILIX\r\n\r\nOK\r\n",
     "MOBILIX\r\n\r\nOK\r\n"},
    {"DoubledEcho", "AT+CGMI", "AT+CGMI\rAT+CGMI\r\r\nMOBILIX\r\n\r\nOK\r\n",
     "MOBILIX\r\n\r\nOK\r\n"},
    {"OwnEchoOfADataCommand", "AT+CMGS=20\r", "AT+CMGS=20\r\r\n> ", "> "},
    {"EchoOfTheResetBeforeIt", "ATE0", "ATZ\r\r\nOK\r\nATE0\r\r\nOK\r\n", "OK\r\n"},
    {"EchoOfAListingBeforeIt", "AT+CGMI",
     "\r\nAT^SMGL=4\r\r\n^SMGL: (0-4)\r\n\r\nOK\r\n\r\nMOBILIX\r\n\r\nOK\r\n",
     "\r\nMOBILIX\r\n\r\nOK\r\n"},
    // Another command's echo with no answer of its own before ours.
    {"EchoOfAnUnansweredLineBeforeIt", "AT+CGMI", "AT+CPBR=1\rAT+CGMI\r\r\nMOBILIX\r\n\r\nOK\r\n",
     "MOBILIX\r\n\r\nOK\r\n"},
    {"AnotherAnswerNotEndedYet", "AT+CGMI", "AT+CPBR=1\r\r\n+CPBR: 1,", "+CPBR: 1,"},
    // Values that only look like commands.
    {"ManufacturerNamedAtSomething", "AT+CGMI", "\r\nATMEL\r\n\r\nOK\r\n",
     "\r\nATMEL\r\n\r\nOK\r\n"},
    {"LineFeedsOnly", "AT+CSQ", "AT+CSQ\r\n+CSQ: 17,99\n\nOK\n", "+CSQ: 17,99\n\nOK\n"},
};

INSTANTIATE_TEST_SUITE_P(Answers, EchoTest, testing::ValuesIn(kEchoCases), CaseName());

struct FirstLineCase {
  const char* name;
  const char* answer;
  const char* line;
};

class FirstLineTest : public testing::TestWithParam<FirstLineCase> {};

TEST_P(FirstLineTest, Extracts) {
  EXPECT_EQ(FirstAnswerLine(GetParam().answer), GetParam().line);
}

// A prefix is cut only if its colon comes soon enough: four and five letters are accepted, seven
// are not, and then the line is returned whole. A line without a colon or without a line end is
// still returned, and an answer of line breaks alone gives an empty text.
const FirstLineCase kFirstLineCases[] = {
    {"FourLetterPrefix", "\r\n+CSQ: 17,99\r\n\r\nOK\r\n", "17,99"},
    {"FiveLetterPrefix", "\r\n+CREG: 2,1\r\n\r\nOK\r\n", "2,1"},
    {"MakerPrefix", "\r\n^SCID: 89420123\r\n\r\nOK\r\n", "89420123"},
    {"NoPrefix", "\r\nSIEMENS\r\n\r\nOK\r\n", "SIEMENS"},
    {"ColonTooFar", "\r\n+ABCDEFG: 1\r\n", "+ABCDEFG: 1"},
    {"OnlyLineBreaks", "\r\n\r\n", ""},
    {"CutShort", "\r\n+CSQ: 1", "1"},
    {"PrefixAtTheEnd", "+CSQ", "+CSQ"},
};

INSTANTIATE_TEST_SUITE_P(Answers, FirstLineTest, testing::ValuesIn(kFirstLineCases), CaseName());

}  // namespace
}  // namespace kavlor
