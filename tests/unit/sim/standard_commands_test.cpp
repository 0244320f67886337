// The standard commands other AT clients start with, in both profiles, and
// texts in the TE character set.
#include <gtest/gtest.h>

#include <vector>

#include "pty_client.h"
#include "unit/texts/named_case.h"

namespace phonesim {
namespace {

using testing::PhoneOnPty;

// One exchange with a fresh phone: the setup lines are sent first and their answers ignored, then
// the answer to the command must match to the last byte.
struct StandardCase {
  const char* name;
  Profile profile;
  // Lines sent in this order before the command. The row that resets with ATZ sends ATE0 once
  // more, so that echo is off again whatever the reset brought back.
  std::vector<const char*> setup;
  // May chain several commands in one line, as in AT+CFUN?;+CREG?, which shows their combined
  // effect under a single final result.
  const char* command;
  // Everything the phone sends for the command, including an unsolicited line that follows the OK.
  const char* answer;
};

// Carries nothing but the parameter; the phone is built in the test body, where the profile of the
// row is known.
class SimStandardCommands : public ::testing::TestWithParam<StandardCase> {};

// Plays one row: start, common settings, setup lines, then the one exchange that is compared.
TEST_P(SimStandardCommands, Answers) {
  Options options;
  options.PhoneProfile = GetParam().profile;
  PhoneOnPty sim(options);
  // Without a started phone there is no client to write through, so the test must end here.
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  // AskIdle waits until the phone has nothing more to send, while Ask would return at the first
  // final result and cut off a +CUSD line that comes after the OK.
  sim.AskIdle("ATE0");
  // Errors come as words in these rows, for example "operation not supported", not as the numbers
  // that the phone area tests compare.
  sim.AskIdle("AT+CMEE=2");
  for (const char* line : GetParam().setup) sim.AskIdle(line);
  // Since the whole text is compared, a row also fixes the order of lines. In CpwdChangesThePin
  // the output of the first command in the chain stays, and the error of the second takes the
  // place of the final OK.
  EXPECT_EQ(sim.AskIdle(GetParam().command), GetParam().answer);
  // A command may be refused but must be known to the phone. This holds for the row that expects a
  // plain ERROR for AT+CGATT? too: the profile lacks the function, yet the command does not land
  // among the unknown ones.
  EXPECT_TRUE(sim.phone.UnknownCommands().empty());
}

constexpr Profile kMaker = Profile::kMaker;
constexpr Profile kGeneric = Profile::kGeneric;

// Under UCS2 each UTF-16 unit is four hex digits: 0158006500680061 is Řeha, and reading it back
// under GSM gives ?eha because that alphabet has no Ř. Only the reading loses the letter; the same
// kind of name read under UCS2 comes back whole. An emoji is two units, D83D and DE00, and half of
// such a pair is refused. The CPINR rows give tries left and tries allowed, so one wrong PIN turns
// 3,3 into 2,3. CaseName supplies the test names from the rows.
INSTANTIATE_TEST_SUITE_P(
    Forms, SimStandardCommands,
    ::testing::Values(
        StandardCase{"CfunRead", kMaker, {}, "AT+CFUN?", "\r\n+CFUN: 1\r\n\r\nOK\r\n"},
        StandardCase{
            "CfunTest", kGeneric, {}, "AT+CFUN=?", "\r\n+CFUN: (0,1,4),(0-1)\r\n\r\nOK\r\n"},
        StandardCase{"CfunRadioOffLeavesTheNetwork",
                     kGeneric,
                     {"AT+CFUN=4"},
                     "AT+CFUN?;+CREG?",
                     "\r\n+CFUN: 4\r\n+CREG: 0,0\r\n\r\nOK\r\n"},
        StandardCase{"CfunRefusesAnUnknownLevel",
                     kMaker,
                     {},
                     "AT+CFUN=7",
                     "\r\n+CME ERROR: operation not supported\r\n"},
        StandardCase{"CscsListsTheMakersSets",
                     kMaker,
                     {},
                     "AT+CSCS=?",
                     "\r\n+CSCS: (\"GSM\",\"UCS2\")\r\n\r\nOK\r\n"},
        StandardCase{"CscsListsTheModemsSets",
                     kGeneric,
                     {},
                     "AT+CSCS=?",
                     "\r\n+CSCS: (\"GSM\",\"IRA\",\"UCS2\",\"8859-1\")\r\n\r\nOK\r\n"},
        StandardCase{"CscsStartsInGsm", kMaker, {}, "AT+CSCS?", "\r\n+CSCS: \"GSM\"\r\n\r\nOK\r\n"},
        StandardCase{"CscsRefusesASetTheProfileLacks",
                     kMaker,
                     {},
                     "AT+CSCS=\"8859-1\"",
                     "\r\n+CME ERROR: operation not supported\r\n"},
        StandardCase{"CscsIsResetByAtz",
                     kGeneric,
                     {"AT+CSCS=\"IRA\"", "ATZ", "ATE0"},
                     "AT+CSCS?",
                     "\r\n+CSCS: \"GSM\"\r\n\r\nOK\r\n"},
        StandardCase{"PhonebookNameInUcs2",
                     kMaker,
                     {"AT+CSCS=\"UCS2\""},
                     "AT+CPBR=1",
                     "\r\n+CPBR: 1,\"+420603123456\",145,"
                     "\"004A0061006E006100200048006F007200E1006B006F007600E1\"\r\n\r\nOK\r\n"},
        // The maker's alphabet holds Ň and á at 0x5D and 0x7F.
        StandardCase{"PhonebookNameWrittenInUcs2IsKeptInTheMakersAlphabet",
                     kMaker,
                     {"AT+CSCS=\"UCS2\"", "AT+CPBW=30,\"123\",129,\"014700E1\"", "AT+CSCS=\"GSM\""},
                     "AT+CPBR=30",
                     "\r\n+CPBR: 30,\"123\",129,\"]\\7F\"\r\n\r\nOK\r\n"},
        // Names the alphabet lacks are kept in a UCS2 alpha identifier.
        StandardCase{"PhonebookNameOutsideTheAlphabetInUcs2",
                     kMaker,
                     {"AT+CSCS=\"UCS2\"", "AT+CPBW=30,\"123\",129,\"041804320430043D\""},
                     "AT+CPBR=30",
                     "\r\n+CPBR: 30,\"123\",129,\"041804320430043D\"\r\n\r\nOK\r\n"},
        StandardCase{"PhonebookNameOutsideTheAlphabetUnderGsmIsQuestionMarks",
                     kGeneric,
                     {"AT+CSCS=\"UCS2\"", "AT+CPBW=30,\"123\",129,\"0158006500680061\"",
                      "AT+CSCS=\"GSM\""},
                     "AT+CPBR=30",
                     "\r\n+CPBR: 30,\"123\",129,\"?eha\"\r\n\r\nOK\r\n"},
        StandardCase{"PhonebookEmojiTravelsAsASurrogatePair",
                     kMaker,
                     {"AT+CSCS=\"UCS2\"", "AT+CPBW=30,\"123\",129,\"004AD83DDE00\""},
                     "AT+CPBR=30",
                     "\r\n+CPBR: 30,\"123\",129,\"004AD83DDE00\"\r\n\r\nOK\r\n"},
        StandardCase{"PhonebookLoneSurrogateIsRefused",
                     kMaker,
                     {"AT+CSCS=\"UCS2\""},
                     "AT+CPBW=30,\"123\",129,\"D83D0041\"",
                     "\r\n+CME ERROR: invalid characters in text string\r\n"},
        // The modem hex-encodes numbers under UCS2 and takes them either way.
        StandardCase{"PhonebookNumberHexEncodedByTheModem",
                     kGeneric,
                     {"AT+CSCS=\"UCS2\"", "AT+CPBW=30,\"003100320033\",129,\"0041\""},
                     "AT+CPBR=30",
                     "\r\n+CPBR: 30,\"003100320033\",129,\"0041\"\r\n\r\nOK\r\n"},
        StandardCase{"PhonebookNameInLatin1",
                     kGeneric,
                     {"AT+CSCS=\"8859-1\"", "AT+CPBW=7,\"123\",129,\"Ren\xE9\""},
                     "AT+CPBR=7",
                     "\r\n+CPBR: 7,\"123\",129,\"Ren\xE9\"\r\n\r\nOK\r\n"},
        StandardCase{"ServiceCentreInUcs2",
                     kGeneric,
                     {"AT+CSCS=\"UCS2\"", "AT+CSCA=\"002B003400320030003600300031\",145"},
                     "AT+CSCA?",
                     "\r\n+CSCA: \"002B003400320030003600300031\",145\r\n\r\nOK\r\n"},
        StandardCase{
            "OperatorNameInUcs2",
            kGeneric,
            {"AT+CSCS=\"UCS2\""},
            "AT+COPS?",
            "\r\n+COPS: 0,0,\"0054002D004D006F00620069006C006500200043005A\"\r\n\r\nOK\r\n"},
        StandardCase{"CsmsRead", kMaker, {}, "AT+CSMS?", "\r\n+CSMS: 0,1,1,1\r\n\r\nOK\r\n"},
        StandardCase{"CsmsSet", kGeneric, {}, "AT+CSMS=0", "\r\n+CSMS: 1,1,1\r\n\r\nOK\r\n"},
        StandardCase{"ClipRead", kMaker, {"AT+CLIP=1"}, "AT+CLIP?", "\r\n+CLIP: 1,1\r\n\r\nOK\r\n"},
        StandardCase{"CpwdTest",
                     kGeneric,
                     {},
                     "AT+CPWD=?",
                     "\r\n+CPWD: (\"SC\",8),(\"P2\",8),(\"PS\",4),(\"AO\",4),(\"OI\",4),(\"OX\",4),"
                     "(\"AI\",4),(\"IR\",4),(\"AB\",4),(\"AG\",4),(\"AC\",4)\r\n\r\nOK\r\n"},
        StandardCase{"CpwdChangesThePin",
                     kMaker,
                     {"AT+CPWD=\"SC\",\"1234\",\"4321\""},
                     "AT+CLCK=\"SC\",2;+CPWD=\"SC\",\"1234\",\"1111\"",
                     "\r\n+CLCK: 1\r\n\r\n+CME ERROR: incorrect password\r\n"},
        StandardCase{"CpinrAllCodes",
                     kMaker,
                     {},
                     "AT+CPINR",
                     "\r\n+CPINR: \"SIM PIN\",3,3\r\n+CPINR: \"SIM PUK\",10,10\r\n"
                     "+CPINR: \"SIM PIN2\",3,3\r\n+CPINR: \"SIM PUK2\",10,10\r\n\r\nOK\r\n"},
        StandardCase{"CpinrCountsAWrongPin",
                     kGeneric,
                     {"AT+CLCK=\"SC\",1,\"0000\""},
                     "AT+CPINR=\"SIM PIN\"",
                     "\r\n+CPINR: \"SIM PIN\",2,3\r\n\r\nOK\r\n"},
        StandardCase{"CpinrWildcard",
                     kGeneric,
                     {},
                     "AT+CPINR=\"SIM PU*\"",
                     "\r\n+CPINR: \"SIM PUK\",10,10\r\n+CPINR: \"SIM PUK2\",10,10\r\n\r\nOK\r\n"},
        StandardCase{"CusdGsmAnswerFollowsTheOk",
                     kMaker,
                     {},
                     "AT+CUSD=1,\"*100#\",15",
                     "\r\nOK\r\n\r\n+CUSD: 0,\"Vas kredit je 250,00 Kc. Platnost do "
                     "31.12.2026.\",15\r\n"},
        StandardCase{
            "CusdUcs2Answer",
            kGeneric,
            {},
            "AT+CUSD=1,\"*101#\",15",
            "\r\nOK\r\n\r\n+CUSD: 0,\"005A016F00730074006100740065006B003A00200031003200"
            "35002C003500300020004B010D002C0020006400610074006100200031002C0035002000470042"
            "00200064006F002000330031002E002000310032002E\",72\r\n"},
        StandardCase{
            "CusdRequestAndGsmAnswerInUcs2",
            kMaker,
            {"AT+CSCS=\"UCS2\""},
            "AT+CUSD=1,\"002A0031003000300023\",15",
            "\r\nOK\r\n\r\n+CUSD: 0,\"0056006100730020006B007200650064006900740020006A"
            "00650020003200350030002C003000300020004B0063002E00200050006C00610074006E006F00"
            "73007400200064006F002000330031002E00310032002E0032003000320036002E\",15\r\n"},
        StandardCase{"CusdEightBitAnswerAsHex",
                     kGeneric,
                     {},
                     "AT+CUSD=1,\"*102#\"",
                     "\r\nOK\r\n\r\n+CUSD: 0,\"0102FEFF\",68\r\n"},
        StandardCase{"CusdUnknownCodeIsNotSupported",
                     kGeneric,
                     {},
                     "AT+CUSD=1,\"*999#\"",
                     "\r\nOK\r\n\r\n+CUSD: 4\r\n"},
        StandardCase{"CusdWithoutPresentationAnswersNothing",
                     kGeneric,
                     {},
                     "AT+CUSD=0,\"*100#\"",
                     "\r\nOK\r\n"},
        StandardCase{"CgregOnTheModem",
                     kGeneric,
                     {"AT+CGREG=2"},
                     "AT+CGREG?;+CGATT?",
                     "\r\n+CGREG: 2,1,\"2AF8\",\"0D57\"\r\n+CGATT: 1\r\n\r\nOK\r\n"},
        StandardCase{"CgattDetachLeavesThePacketNetwork",
                     kGeneric,
                     {"AT+CGATT=0"},
                     "AT+CGREG?",
                     "\r\n+CGREG: 0,0\r\n\r\nOK\r\n"},
        StandardCase{"NoPacketDomainOnTheMakersPhone", kMaker, {}, "AT+CGATT?", "\r\nERROR\r\n"}),
    kavlor::CaseName());

// The table expects +CUSD after the OK; with the switch on, the same exchange must come in the
// opposite order.
TEST(SimStandardCommands, UssdAnswerBeforeTheOkOnSwitch) {
  PhoneOnPty sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.AskIdle("ATE0");
  // The switch is set on a phone that is already running and must hold for the next command.
  sim.phone.ChangeSwitches([](Switches& s) { s.UssdBeforeOk = true; });
  // The code *999# is one the phone does not know, so the answer is a bare 4 without text, which
  // leaves the order as the only thing to compare. Ask would serve here as well, since the OK
  // comes last, but AskIdle would also catch a second +CUSD sent after it.
  EXPECT_EQ(sim.AskIdle("AT+CUSD=1,\"*999#\""), "\r\n+CUSD: 4\r\n\r\nOK\r\n");
}

// A right PIN through AT+CLCK gave no tries back: two slips and a right
// PIN left one try, so the next slip asked for the PUK.
TEST(SimStandardCommands, RightPinThroughClckResetsTheCounter) {
  // Uses a phone with default options; its PIN at the start is 1234.
  PhoneOnPty sim;
  ASSERT_TRUE(sim.started) << sim.phone.Error();
  sim.AskIdle("ATE0");
  // The tries left go 3, 2, 1 and, with the right PIN, back to 3. The answers are passed over,
  // because the counter read below tells the whole story.
  for (const char* pin : {"0000", "1111", "1234"})
    sim.AskIdle(std::string("AT+CLCK=\"SC\",1,\"") + pin + "\"");
  // Reading the counter takes no try itself, so the full 3 can be credited to the right PIN. Had
  // it not been reset, the first number would be 1.
  EXPECT_EQ(sim.AskIdle("AT+CPINR=\"SIM PIN\""), "\r\n+CPINR: \"SIM PIN\",3,3\r\n\r\nOK\r\n");
}

}  // namespace
}  // namespace phonesim
