/*
 * Checks how a +CUSD answer is recognised and decoded, and which codes may be dialled. Raw phone
 * output from the case table goes through ParseUssdAnswer, which gives no value until the whole
 * answer line has arrived. A complete answer is compared by outcome, status, coding scheme and
 * UTF-8 text. A separate test covers IsUssdCode, the check on the outgoing side.
 */
#include "services/ussd.h"

#include <gtest/gtest.h>

#include <string>

#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

struct AnswerCase {
  const char* name;
  std::string answer;
  // When false, the parser must return no value and the remaining expected fields are not looked
  // at.
  bool complete;
  UssdOutcome outcome;
  int status;
  int scheme;
  const char* utf8;
};

class UssdAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(UssdAnswerTest, DecodesByTheDataCodingScheme) {
  const AnswerCase& row = GetParam();
  const std::optional<UssdReply> reply = ParseUssdAnswer(row.answer);
  ASSERT_EQ(reply.has_value(), row.complete);
  if (!reply) return;
  EXPECT_EQ(reply->Outcome, row.outcome);
  EXPECT_EQ(reply->Status, row.status);
  EXPECT_EQ(reply->Scheme, row.scheme);
  EXPECT_EQ(reply->Utf8, row.utf8);
}

// Scheme 15 or 0 is GSM text, 72 is UCS2 in hex, 68 is 8-bit data kept as upper-case hex, and 96
// and 128 leave the text undecoded. In UCS2, 004B 010D gives two letters, while the pair D83D DE00
// joins into a single character. An answer with no text reports scheme -1. "SchemeStillComing"
// ends in 1 without a line end, which could still grow into 15, so it counts as incomplete.
INSTANTIATE_TEST_SUITE_P(
    Answers, UssdAnswerTest,
    ::testing::Values(AnswerCase{"GsmAfterOk", "\r\nOK\r\n\r\n+CUSD: 0,\"Kredit 250 Kc\",15\r\n",
                                 true, UssdOutcome::Answered, 0, 15, "Kredit 250 Kc"},
                      // '@' is GSM 0x00 only in the phone's table; '$' is 0x02.
                      AnswerCase{"GsmLetters", "+CUSD: 0,\"\x02 5\x05\",0\r\n", true,
                                 UssdOutcome::Answered, 0, 0, "$ 5é"},
                      AnswerCase{"Ucs2", "+CUSD: 0,\"004B010D\",72\r\nOK\r\n", true,
                                 UssdOutcome::Answered, 0, 72, "Kč"},
                      AnswerCase{"Ucs2OutsideTheCodePage", "+CUSD: 1,\"04140430D83DDE00\",72\r\n",
                                 true, UssdOutcome::Answered, 1, 72, "Да😀"},
                      AnswerCase{"EightBitAsHex", "+CUSD: 0,\"0102feff\",68\r\n", true,
                                 UssdOutcome::Data, 0, 68, "0102FEFF"},
                      AnswerCase{"Compressed", "+CUSD: 0,\"AB\",96\r\n", true,
                                 UssdOutcome::Unsupported, 0, 96, "AB"},
                      AnswerCase{"Reserved", "+CUSD: 0,\"x\",128\r\n", true,
                                 UssdOutcome::Unsupported, 0, 128, "x"},
                      AnswerCase{"BadUcs2Hex", "+CUSD: 0,\"00G1\",72\r\n", true,
                                 UssdOutcome::Unsupported, 0, 72, "00G1"},
                      AnswerCase{"NotOffered", "\r\n+CUSD: 4\r\n", true, UssdOutcome::Ended, 4, -1,
                                 ""},
                      AnswerCase{"TextStillComing", "+CUSD: 0,\"Kredit", false, {}, 0, 0, ""},
                      AnswerCase{"SchemeStillComing", "+CUSD: 0,\"Kredit\",1", false, {}, 0, 0, ""},
                      AnswerCase{"OnlyOk", "\r\nOK\r\n", false, {}, 0, 0, ""},
                      AnswerCase{"NotAtALineStart", "x+CUSD: 0,\"a\",15\r\n", false, {}, 0, 0, ""}),
    CaseName());

TEST(UssdCode, OnlyDigitsStarsAndHashesGoToThePhone) {
  EXPECT_TRUE(IsUssdCode("*100#"));
  EXPECT_TRUE(IsUssdCode("*#06#"));
  EXPECT_FALSE(IsUssdCode(""));
  // A quote would end the quoted parameter of the AT command and the semicolon would start another
  // command, so such characters are refused.
  EXPECT_FALSE(IsUssdCode("*100#\";AT+CFUN=0"));
  // A length limit applies as well: 161 valid digits are still refused.
  EXPECT_FALSE(IsUssdCode(std::string(161, '1')));
}

}  // namespace
}  // namespace kavlor
