// Whether an answer that ended with OK is the command's own: each read's
// answer with another command's lines, noise, an echo, line feeds alone.
#include <gtest/gtest.h>

#include <string>

#include "link/answer_scan.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// A well-formed answer to some other command, complete with its own OK, so only its content can
// give it away: index 99 lies outside the ranges asked for below. These strings must stay above
// kShapeCases, which is built from them during static initialization in the order of definition.
const std::string kStale = "\r\n+CPBR: 99,\"+19999999\",145,\"CIZI\"\r\n\r\nOK\r\n";
// It has line breaks but no result, so the cases put kOk somewhere behind it to end the answer.
const std::string kNoise = "\r\n\x7f#@!~^%\r\n";
const std::string kOk = "\r\nOK\r\n";
// A listing's header gives 23 octets after the service centre's "00".
const std::string kPdu = "00" + std::string(46, 'A');

struct ShapeCase {
  const char* name;
  std::string command;
  std::string answer;
  bool trusted;
};

class AnswerShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(AnswerShapeTest, Judges) {
  const ShapeCase& c = GetParam();
  // Fed in pieces of three bytes, as a slow line delivers it.
  AnswerScan scan(c.command, "");
  // Each call passes the whole answer received so far, not just the new piece: 8 bytes arrive as
  // prefixes of 3, 6 and 8, because substr stops at the end. The scan has to cope with lines that
  // are cut at arbitrary places.
  for (size_t at = 0; at < c.answer.size(); at += 3)
    scan.Scan(std::string_view(c.answer).substr(0, at + 3));
  // Trust is a question only for an answer that has ended with OK, so a case with any other
  // verdict stops here.
  ASSERT_EQ(scan.Verdict(c.answer).end, AnswerEnd::Ok);
  EXPECT_EQ(scan.Trusted(), c.trusted) << (scan.Doubt() ? scan.Doubt() : "trusted");
}

// What is missing matters as much as what is foreign: a range of entries may be empty, but the
// list of memories may not. A listing header must be followed by data of the announced length: 23
// octets are 46 digits, or 48 with the leading "00", while 30 digits are refused. Reports between
// the lines do no harm, not even between a header and its data, but noise and an OK ahead of the
// own lines do.
const ShapeCase kShapeCases[] = {
    {"Memories", "AT+CPBS=?", "\r\n+CPBS: (\"SM\",\"ME\")\r\n" + kOk, true},
    {"MemoriesAfterAStaleAnswer", "AT+CPBS=?", kStale, false},
    {"MemoriesWithLineFeedsOnly", "AT+CPBS=?", "\n+CPBS: (\"SM\")\n\nOK\n", true},
    {"MemoriesMissing", "AT+CPBS=?", kOk, false},
    {"EntriesInTheRange", "AT+CPBR=1,50",
     "\r\n+CPBR: 1,\"5\",129,\"A\"\r\n+CPBR: 50,\"6\",129,\"B\"\r\n" + kOk, true},
    {"NoEntriesInTheRange", "AT+CPBR=1,50", kOk, true},
    {"EntryOutsideTheRange", "AT+CPBR=1,50", kStale, false},
    {"NoiseBeforeAnEntry", "AT+CPBR=3", kNoise + "\r\n+CPBR: 3,\"5\",129,\"A\"\r\n" + kOk, false},
    {"UnsolicitedCodesInsideAnEntryList", "AT+CPBR=1,2",
     "\r\nRING\r\n\r\n+CPBR: 1,\"5\",129,\"A\"\r\n\r\n+CMTI: \"SM\",3\r\n\r\n+CREG: 1,\"2AF8\","
     "\"0D57\"\r\n^SCTM_B: 1\r\n\r\n+CDS: 6\r\n0006A1B2C3D4\r\n" +
         kOk,
     true},
    {"Listing", "AT^SMGL=4", "\r\n^SMGL: 1,0,,23\r\n" + kPdu + "\r\n" + kOk, true},
    {"ListingInTheStandardForm", "AT^SMGL=4", "\r\n+CMGL: 1,0,,23\r\n" + kPdu + "\r\n" + kOk, true},
    {"ListingWithoutTheCentre", "AT+CMGL=4",
     "\r\n+CMGL: 1,0,,23\r\n" + kPdu.substr(2) + "\r\n" + kOk, true},
    {"ListingAfterNoise", "AT^SMGL=4", kNoise + kOk, false},
    {"ListingAfterAStaleAnswer", "AT^SMGL=4", kStale, false},
    {"ListingHeaderWithoutItsPdu", "AT^SMGL=4", "\r\n^SMGL: 1,0,,23\r\n" + kOk, false},
    {"ListingPduCutShort", "AT^SMGL=4",
     "\r\n^SMGL: 1,0,,23\r\n" + kPdu.substr(0, 30) + "\r\n" + kOk, false},
    {"ListingReportBetweenHeaderAndPdu", "AT^SMGL=4",
     "\r\n^SMGL: 1,0,,23\r\n\r\n+CMTI: \"SM\",3\r\n" + kPdu + "\r\n" + kOk, true},
    {"Serial", "AT+CGSN", "\r\n351234567890123\r\n" + kOk, true},
    {"SerialQuotedWithPrefix", "AT+CGSN", "\r\n+CGSN: \"351234567890123\"\r\n" + kOk, true},
    {"SerialAfterAStaleAnswer", "AT+CGSN", kStale, false},
    {"SerialThatIsNoise", "AT+CGSN", kNoise + kOk, false},
    {"Manufacturer", "AT+CGMI", "AT+CGMI\r\r\nMOBILIX\r\n" + kOk, true},
    {"ManufacturerWithPrefix", "AT+CGMI", "\r\n+CGMI: MOBILIX\r\n" + kOk, true},
    {"ManufacturerAfterNoise", "AT+CGMI", kNoise + "\r\nMOBILIX\r\n" + kOk, false},
    {"PreferredOperatorsEchoedInLowerCase", "AT^SPLR=1,8",
     "at^splr=1,8\r\r\n^SPLR: 1,\"23001\"\r\n" + kOk, true},
    {"PreferredOperatorOutsideTheRange", "AT^SPLR=1,8", "\r\n^SPLR: 99,\"23001\"\r\n" + kOk, false},
    {"PreferredOperatorsAfterAStaleAnswer", "AT^SPLR=1,8", kStale, false},
    {"OkBeforeTheOwnLines", "AT^SPLR=1,8", kOk + "\r\n^SPLR: 1,\"23001\"\r\n" + kOk, false},
    {"ObjectPart", "AT^SBNR=\"vcf\",1", "\r\n^SBNR: \"vcf\",1,1,1\r\n4142\r\n" + kOk, true},
    {"EmptyObjectSlot", "AT^SBNR=\"vcf\",1", "\r\n^SBNR: \"vcf\",1,0,0\r\n" + kOk, true},
    {"ObjectPartThatIsNoise", "AT^SBNR=\"vcf\",1",
     "\r\n^SBNR: \"vcf\",1,1,1\r\n\x7f#@!~^%\r\n" + kOk, false},
    {"RegistrationReportBeforeTheQuerysAnswer", "AT+CREG?",
     "\r\n+CREG: 1,\"2AF8\",\"0D57\"\r\n\r\n+CREG: 2,1,\"2AF8\",\"0D57\"\r\n" + kOk, true},
    {"SignalMissing", "AT+CSQ", "\r\n+CREG: 1\r\n" + kOk, false},
    // Commands without a listed answer keep to the general rules.
    {"UnlistedCommandWithAnyLine", "ATI", "\r\nMOBILIX M55\r\n" + kOk, true},
    {"WriteAfterAStaleAnswer", "AT+CPBW=1,\"5\",129,\"A\"", kStale, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, AnswerShapeTest, testing::ValuesIn(kShapeCases), CaseName());

TEST(AnswerShape, OnlyReadsAreAskedTwice) {
  // The answer depends on the command alone, so nothing is scanned first. In a chain each part
  // counts: two ^SBNR reads may be repeated, but a +CPBW behind a +CPBR spoils the whole line.
  // Repeating a write could dial, send or store a second time.
  for (const char* read : {"AT+CPBR=1", "AT+CPBS=?", "AT^SMGL=4", "AT+CGSN", "AT^SPLR=1,8",
                           "AT^SBNR=\"vcf\",1;^SBNR=\"vcf\",2", "AT+COPS=?"})
    EXPECT_TRUE(AnswerScan(read, "").Repeatable()) << read;
  for (const char* write :
       {"AT+CPBW=1,\"5\",129,\"A\"", "AT+CMGS=20", "AT+CMGW=20", "AT^SPLW=1,\"23001\"",
        "AT^SBNW=\"vcf\",1,1,1", "ATD603123456;", "AT+CCFC=0,3,\"603\"",
        "AT+CLCK=\"SC\",1,\"1234\"", "AT+CMGD=3", "AT", "AT+CPBR=1;+CPBW=2"})
    EXPECT_FALSE(AnswerScan(write, "").Repeatable()) << write;
}

}  // namespace
}  // namespace kavlor
