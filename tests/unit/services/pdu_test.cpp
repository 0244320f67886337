/*
 * Checks how an outgoing message becomes PDU octets, how PDU text is read back, and how a long
 * text is cut into parts. The encoding tests build a message, pass it through EncodeHex and
 * compare digits written out by hand; the decoding tests mostly frame user data with Deliver and
 * read it through Decode. RoundTripTest joins the two directions. The message reference comes from
 * a counter shared by the whole process, so a test that compares this octet sets the counter
 * before it builds its message.
 */
#include "services/pdu.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "encoding/conversion.h"
#include "unit/exact_bytes.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// Encodes and gives the hexadecimal the phone receives (centre included).
std::string EncodeHex(SubmitMessage& m, int* tpduLength = nullptr) {
  std::array<uint8_t, 1000> buffer{};
  // The returned length covers the TPDU only. The centre in front of it is counted by
  // m.CentreLength, so the loop adds the two: for the worked case below, 8 + 18 = 26 octets.
  const int length = EncodeSubmit(m, buffer);
  if (tpduLength) *tpduLength = length;
  std::string hex;
  for (int i = 0; i < m.CentreLength + length; ++i)
    hex += ByteToHex(buffer[static_cast<size_t>(i)]);
  return hex;
}

// The default validity of 4320 minutes is three days and is encoded as A9.
SubmitMessage Submit(const Text& body, bool report = false, bool flash = false,
                     int32_t validity = 4320) {
  return NewSubmit(body, "+420000000001", "+420000000002", report, false, flash, validity);
}

// Parses from an exact-size heap copy, so that AddressSanitizer sees any
// read past the PDU. The length is the TPDU's, as the phone reports it.
ReceivedMessage Decode(const std::string& hex, int hexLength = -1) {
  // A negative length means that it is worked out from the text: all digits less the centre's
  // length octet and the octets it counts. Tests of truncated PDUs pass their own length, and the
  // empty text has to, as it has no first octet to read.
  if (hexLength < 0) {
    const int centre = static_cast<int>(HexTextToByte(hex.substr(0, 2)));
    hexLength = static_cast<int>(hex.size()) - 2 * (centre + 1);
  }
  const ExactBytes copy(hex);
  // Index 7, status 1 and memory ME are arbitrary marks that the tests below look for in the
  // result.
  return NewReceived(1, 7, kSmsMemoryME, copy.View(), hexLength);
}

// A deliver from +420601234567 stamped 15.10.2002 9:05:00, around the
// given TP-DCS and user data (TP-UDL first).
std::string Deliver(const std::string& firstOctet, const std::string& dcs,
                    const std::string& userData) {
  // The address is 0C for 12 digits, 91 for international, then the digits with each pair swapped:
  // 24 60 10 is 420601. The time stamp is swapped likewise, so 20 01 51 90 50 reads 02-10-15
  // 09:05. The leading 00 is an empty service centre.
  return "00" + firstOctet + "0C91246010325476" + "00" + dcs + "20015190500000" + userData;
}

TEST(EncodeSubmit, WorkedCaseByteForByte) {
  // 200 is C8, the second octet of the TPDU expected below.
  MessageReferenceCounter() = 200;
  SubmitMessage m = Submit("Ahoj");
  int length = 0;
  // The three rows are the centre, the TPDU up to the protocol identifier, and the coding,
  // validity and text. The text packs seven-bit codes from the low bit up: h (68) lends its lowest
  // bit to the octet of A (41), its other six bits give 34, and the two low bits of o (6F) on top
  // make F4.
  EXPECT_EQ(EncodeHex(m, &length),
            "0791240000000020"
            "11C80C9124000000001000"
            "00A90441F45B0D");
  EXPECT_FALSE(m.Failed);
  EXPECT_EQ(m.CentreLength, 8);
  EXPECT_EQ(length, 18);
  EXPECT_EQ(MessageReferenceCounter(), 201);
}

// The reference is a single octet, so 255 has to be followed by 0 and not by a third digit pair
// that would shift the rest of the PDU.
TEST(EncodeSubmit, ReferenceCounterWraps) {
  MessageReferenceCounter() = 255;
  SubmitMessage a = Submit("a");
  SubmitMessage b = Submit("b");
  // The reference starts at digit 18: 16 digits of centre and 2 of the first octet stand before
  // it.
  EXPECT_EQ(EncodeHex(a).substr(18, 2), "FF");
  EXPECT_EQ(EncodeHex(b).substr(18, 2), "00");
}

TEST(EncodeSubmit, FirstOctetCarriesReportAndHeader) {
  // 11 is a submit (01) with a relative validity (10). A status report adds 20 and a user data
  // header adds 40, so both together give 71. The first row names the tuple type, and the other
  // rows are converted to it.
  for (auto [report, concatenated, expected] : {std::tuple{false, false, "11"},
                                                {true, false, "31"},
                                                {false, true, "51"},
                                                {true, true, "71"}}) {
    SubmitMessage m = Submit("x", report);
    m.Concatenated = concatenated;
    // The part fields are filled in for the rows without concatenation too, which shows that the
    // Concatenated flag alone turns the header bit on.
    m.TotalParts = 2;
    m.PartNumber = 1;
    EXPECT_EQ(EncodeHex(m).substr(16, 2), expected) << report << concatenated;
  }
}

struct ValidityCase {
  const char* name;
  int32_t minutes;
  int expected;
};

class RelativeValidityTest : public testing::TestWithParam<ValidityCase> {};

// The octet has four ranges: steps of 5 minutes up to 143, of 30 minutes up to 167, of days up to
// 196, then of weeks. 720 minutes gives 720 / 5 - 1 = 143 and 750 gives 144. 721 falls back to
// 143, but 1441 goes up to two days (168) and 43201 to five weeks (197). Zero and negative values
// give 0, and anything past 63 weeks stays at 255.
TEST_P(RelativeValidityTest, Octet) {
  EXPECT_EQ(RelativeValidity(GetParam().minutes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Minutes, RelativeValidityTest,
    testing::Values(ValidityCase{"None", 0, 0}, ValidityCase{"Negative", -5, 0},
                    ValidityCase{"FiveMinutes", 5, 0}, ValidityCase{"TwelveHours", 720, 143},
                    ValidityCase{"JustOverTwelveHours", 721, 143},
                    ValidityCase{"HalfHourStep", 750, 144}, ValidityCase{"JustOverADay", 1441, 168},
                    ValidityCase{"ThreeDays", 4320, 169},
                    ValidityCase{"JustOverThirtyDays", 43201, 197},
                    ValidityCase{"ThreeHundredDays", 432000, 235},
                    ValidityCase{"SixtyThreeWeeks", 635040, 255},
                    ValidityCase{"Largest", INT32_MAX, 255}),
    CaseName());

TEST(EncodeSubmit, DataCodingOfEveryOption) {
  struct Row {
    bool eightBit, flash, unicode;
    int dcs;
  };
  // With F0, F4 and F5 the low two bits hold the message class, and class 0 is flash. Plain 8-bit
  // data therefore goes out as class 1, F5, and flash turns it into F4. For Unicode, flash adds 10
  // to 08.
  for (const Row& row : {Row{false, false, false, 0x00}, Row{false, true, false, 0xF0},
                         Row{true, false, false, 0xF5}, Row{true, true, false, 0xF4},
                         Row{false, false, true, 0x08}, Row{false, true, true, 0x18}}) {
    SubmitMessage m = NewSubmit("x", "123", "", false, row.eightBit, row.flash, 0);
    // Unicode is not a parameter of NewSubmit, so tests set it on the message afterwards and
    // before encoding.
    m.Unicode = row.unicode;
    EXPECT_EQ(SubmitDataCoding(m), row.dcs) << row.eightBit << row.flash << row.unicode;
  }
}

TEST(EncodeSubmit, AddressesTooShortFailButEmptyCentreIsTheSimsOwn) {
  // Two digits are too few for a destination, while the three of "123" are accepted further down.
  SubmitMessage shortDestination = NewSubmit("x", "12", "+420000000002", false, false, false, 0);
  EncodeHex(shortDestination);
  EXPECT_TRUE(shortDestination.Failed);

  // "+12" has three characters but only two digits, and fails. An empty centre, by contrast, is
  // valid.
  SubmitMessage shortCentre = NewSubmit("x", "123", "+12", false, false, false, 0);
  EncodeHex(shortCentre);
  EXPECT_TRUE(shortCentre.Failed);

  // The upper limit is tested with 31 digits, which must fail and not be cut to fit.
  SubmitMessage tooLong = NewSubmit("x", std::string(31, '1'), "", false, false, false, 0);
  EncodeHex(tooLong);
  EXPECT_TRUE(tooLong.Failed);

  MessageReferenceCounter() = 1;
  SubmitMessage m = NewSubmit("x", "123", "", false, false, false, 0);
  int length = 0;
  // Zero-length centre; destination of 3 digits: length 03, national, 21 F3.
  EXPECT_EQ(EncodeHex(m, &length),
            "00"
            "1101"
            "038121F3"
            "0000"
            "00"
            "0178");
  EXPECT_FALSE(m.Failed);
  // An empty centre still takes one octet, its zero length, so the TPDU starts at the second octet
  // of the buffer.
  EXPECT_EQ(m.CentreLength, 1);
  EXPECT_EQ(length, 11);

  // A leading 00 is read as the international prefix: it is dropped and the type becomes 91. The
  // centre's length counts octets, here the type and three digit pairs, which gives 04. A
  // destination's length counts digits instead.
  SubmitMessage zeros = NewSubmit("x", "00420123", "00420603", false, false, false, 0);
  EXPECT_EQ(EncodeHex(zeros).substr(0, 10), "0491246030");
}

TEST(EncodeSubmit, BufferTooSmallFails) {
  SubmitMessage m = Submit("Ahoj");
  // This message needs 26 octets, so 20 hold the centre and the beginning of the TPDU but not the
  // text. The encoder has to report that through Failed.
  std::array<uint8_t, 20> buffer{};
  EncodeSubmit(m, buffer);
  EXPECT_TRUE(m.Failed);
}

// The header with a 16-bit reference takes 7 octets, which is 56 bits or exactly 8 septets. The
// text thus starts on an octet boundary and gives the same 41F45B0D as in a message without a
// header.
TEST(EncodeSubmit, ConcatenationHeaderIsFollowedByTextWithoutFillBits) {
  MessageReferenceCounter() = 0;
  SubmitMessage m = Submit("Ahoj");
  m.Concatenated = true;
  m.Reference = 0x1234;
  m.TotalParts = 3;
  m.PartNumber = 2;
  const std::string hex = EncodeHex(m);
  // UDL 12 = 8 septets of header + 4 characters; the text packs as alone.
  EXPECT_EQ(hex.substr(hex.size() - 2 * (1 + 7 + 4)),
            "0C"
            "06080412340302"
            "41F45B0D");
}

TEST(EncodeSubmit, ExtensionCharactersTakeTheEscape) {
  SubmitMessage m = Submit("[\x80]");
  const std::string hex = EncodeHex(m);
  // Six septets: 1B 3C 1B 65 1B 3E.
  EXPECT_EQ(hex.substr(hex.size() - 2 * 7),
            "06"
            "1BDEA6BCF101");
  SubmitMessage plain = Submit("`");
  // The backquote takes one septet, 60, with no escape. Only the last four digits are compared, so
  // it does not matter that the message is encoded twice.
  EXPECT_EQ(EncodeHex(plain).substr(EncodeHex(plain).size() - 4), "0160");
}

TEST(EncodeSubmit, UnicodeCarriesCzechLetters) {
  SubmitMessage m = Submit(
      "\xC8"
      "a\x80");  // "Ča€"
  m.Unicode = true;
  const std::string hex = EncodeHex(m);
  // In Unicode the length octet counts octets, not characters: three characters of two octets each
  // give 06.
  EXPECT_EQ(hex.substr(hex.size() - 2 * 7),
            "06"
            "010C006120AC");
}

// Every option survives the trip through our own decoder.
struct RoundTripCase {
  const char* name;
  const char* body;
  bool unicode, eightBit, flash, report, concatenated;
};

// RoundTripCase keeps only a pointer to its body, so this string needs static lifetime to be there
// when the test runs. 160 characters exactly fill one 7-bit message.
const std::string kFull160(160, 'x');

class RoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, DecodesToWhatWasEncoded) {
  const RoundTripCase& c = GetParam();
  // A validity of 90 minutes is a multiple of five, octet 17, so it comes back unchanged. A value
  // between two steps would return rounded and break the comparison below.
  SubmitMessage m =
      NewSubmit(c.body, "+420601234567", "+420603052000", c.report, c.eightBit, c.flash, 90);
  m.Unicode = c.unicode;
  if (c.concatenated) {
    m.Concatenated = true;
    // Both octets of the reference differ from zero and from each other, so a lost or swapped half
    // would show.
    m.Reference = 0xBEEF;
    m.TotalParts = 4;
    m.PartNumber = 4;
  }
  const std::string hex = EncodeHex(m);
  // A failed encoding must end the test here, as the decoder would otherwise be judged on an
  // unfinished PDU.
  ASSERT_FALSE(m.Failed);
  const ReceivedMessage r = Decode(hex);
  EXPECT_EQ(r.MessageType, 1);
  EXPECT_EQ(r.Address, "+420601234567");
  // The centre comes back without its plus sign, and the international type is kept apart in
  // CentreType. The sender's address carries the plus in its text.
  EXPECT_EQ(r.ServiceCentre, "420603052000");
  EXPECT_EQ(r.CentreType, kTypeInternational);
  EXPECT_EQ(r.Body, c.body);
  EXPECT_EQ(r.Unicode, c.unicode);
  EXPECT_EQ(r.EightBit, c.eightBit && !c.unicode);
  EXPECT_EQ(r.Flash, c.flash);
  EXPECT_EQ(r.StatusReport, c.report);
  EXPECT_EQ(r.ValidityMinutes, 90);
  EXPECT_EQ(r.Concatenated, c.concatenated);
  if (c.concatenated) {
    EXPECT_EQ(r.Reference, 0xBEEF);
    EXPECT_EQ(r.TotalParts, 4);
    EXPECT_EQ(r.PartNumber, 4);
  }
}

// The letter á in the Plain case is not in the default alphabet. It survives because encoder and
// decoder use the same pair for it, so a change to only one side fails here.
INSTANTIATE_TEST_SUITE_P(
    Options, RoundTripTest,
    testing::Values(
        RoundTripCase{"Plain", "Ahoj, jak se m\xE1\xB9?", false, false, false, false, false},
        RoundTripCase{"Extension", "{x} [y] \\ ^ ~ | \x80", false, false, false, true, false},
        RoundTripCase{"Concatenated7Bit", "d\xEDl \x80", false, false, false, false, true},
        RoundTripCase{"Flash", "Pozor", false, false, true, false, false},
        RoundTripCase{"EightBit", "data", false, true, false, false, true},
        RoundTripCase{"UnicodeCzech", "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2", true,
                      false, false, false, false},
        RoundTripCase{"UnicodeFlashConcatenated", "\xC8\x8A\x8E\xD8\xD9 \x84quote\x93", true, false,
                      true, false, true},
        RoundTripCase{"Full160", kFull160.c_str(), false, false, false, false, false}),
    CaseName());

TEST(NewReceived, DeliverFieldsAndTimeStamp) {
  const ReceivedMessage r = Decode(
      "07912470338016F0"
      "04"
      "0C91246010325476"
      "00"
      "00"
      "20015190500000"
      "04"
      "41F45B0D");
  // The number has 11 digits, so its last octet is F0: the swapped pair is 0 and the filler F,
  // which must not appear in the result.
  EXPECT_EQ(r.ServiceCentre, "42073308610");
  EXPECT_EQ(r.CentreType, 1);
  EXPECT_EQ(r.CentrePlan, 1);
  EXPECT_EQ(r.MessageType, 0);
  // Bit 04 of the first octet is set, which in a deliver says that no more messages are waiting.
  EXPECT_TRUE(r.NoMoreOrRejectDuplicates);
  EXPECT_EQ(r.Address, "+420601234567");
  // The two time texts differ on purpose: this one puts the day first, while TimeStamp starts with
  // the year and pads the hour with a space.
  EXPECT_EQ(r.TimeStampText, "15.10.2002 9:05:00");
  EXPECT_EQ(r.TimeStamp, "2002/10/15  9:05:00");
  EXPECT_EQ(r.Body, "Ahoj");
  EXPECT_EQ(r.JoinedText, "Ahoj");
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Index, 7);
  EXPECT_EQ(r.Memory, kSmsMemoryME);
  EXPECT_EQ(r.Parts, (std::vector<SmsPartRef>{{kSmsMemoryME, 7}}));
}

// A zero length means that not even a type octet follows. Skipping one here would read the first
// octet of the TPDU as part of the centre and shift the rest.
TEST(NewReceived, EmptyCentreIsFollowedByTheTpdu) {
  const ReceivedMessage r = Decode(Deliver("04", "00", "0441F45B0D"));
  EXPECT_EQ(r.ServiceCentre, "");
  EXPECT_EQ(r.Address, "+420601234567");
  EXPECT_EQ(r.Body, "Ahoj");
}

struct DecodeCase {
  const char* name;
  std::string hex;
  const char* body;
  bool flash, eightBit, unicode, concatenated;
  int reference, total, part;
};

class DecodeUserDataTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUserDataTest, TextFlagsAndConcatenation) {
  const DecodeCase& c = GetParam();
  const ReceivedMessage r = Decode(c.hex);
  EXPECT_EQ(r.Body, c.body);
  EXPECT_EQ(r.Flash, c.flash);
  EXPECT_EQ(r.EightBit, c.eightBit);
  EXPECT_EQ(r.Unicode, c.unicode);
  EXPECT_EQ(r.Concatenated, c.concatenated);
  EXPECT_EQ(r.Reference, c.reference);
  EXPECT_EQ(r.TotalParts, c.total);
  EXPECT_EQ(r.PartNumber, c.part);
  // A single part is not the whole text, so JoinedText stays empty until the parts are put
  // together. For a message that stands alone it equals the body.
  EXPECT_EQ(r.JoinedText, c.concatenated ? "" : c.body);
}

// The user data length includes the header and counts septets for 7-bit text, octets otherwise. In
// the second case a header of 12 octets is 96 bits; the text starts at the next septet, bit 98,
// after two fill bits, so 16 septets leave 2 characters. Characters that code page 1250 lacks
// become question marks, one for a whole surrogate pair, and an escape with nothing after it reads
// as a space.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUserDataTest,
    testing::Values(
        // 8-bit reference; 7 septets of header, one fill bit skipped.
        DecodeCase{"Concatenated8BitReference", Deliver("44", "00", "090500032A03019069"), "Hi",
                   false, false, false, true, 42, 3, 1},
        // The concatenation element is the second one of the header.
        DecodeCase{"ConcatenationAfterAnotherElement",
                   Deliver("44", "00", "100B0A030005000804123402013C97"), "OK", false, false, false,
                   true, 0x1234, 2, 1},
        // Part 0 names no part: the element is ignored.
        DecodeCase{"InvalidPartNumberIgnored", Deliver("44", "00", "090500032A03009069"), "Hi",
                   false, false, false, false, 0, 0, 0},
        DecodeCase{"Ucs2FlashGroupOne", Deliver("04", "18", "04010D0061"),
                   "\xE8"
                   "a",
                   true, false, true, false, 0, 0, 0},
        DecodeCase{"Ucs2GeneralGroup", Deliver("04", "08", "0C0050015900ED006C00690161"),
                   "P\xF8\xEDli\x9A", false, false, true, false, 0, 0, 0},
        DecodeCase{"Ucs2OutsideLatinAndSurrogatePair",
                   Deliver("04", "08", "0A20AC03A9D83DDE000041"), "\x80??A", false, false, true,
                   false, 0, 0, 0},
        DecodeCase{"Ucs2MessageWaitingGroup", Deliver("04", "E0", "0400C1010C"), "\xC1\xC8", false,
                   false, true, false, 0, 0, 0},
        DecodeCase{"Ucs2Concatenated", Deliver("44", "08", "0A0500030703020041010D"), "A\xE8",
                   false, false, true, true, 7, 3, 2},
        DecodeCase{"EightBitGeneralGroup", Deliver("04", "04", "024142"), "AB", false, true, false,
                   false, 0, 0, 0},
        DecodeCase{"EightBitDataGroupFlash", Deliver("04", "F4", "024100"), "A@", true, true, false,
                   false, 0, 0, 0},
        DecodeCase{"FlashClassZero7Bit", Deliver("04", "10", "02C834"), "Hi", true, false, false,
                   false, 0, 0, 0},
        DecodeCase{"ClassTwoIsNoFlash", Deliver("04", "F2", "02C834"), "Hi", false, false, false,
                   false, 0, 0, 0},
        DecodeCase{"ExtensionTable", Deliver("04", "00", "049BF28607"), "\x80[", false, false,
                   false, false, 0, 0, 0},
        DecodeCase{"LoneEscapeAtEnd", Deliver("04", "00", "02C80D"), "H ", false, false, false,
                   false, 0, 0, 0},
        DecodeCase{"ReservedGroupReadsAs7Bit", Deliver("04", "80", "02C834"), "Hi", false, false,
                   false, false, 0, 0, 0},
        DecodeCase{"CompressedReadsAsData", Deliver("04", "20", "024142"), "AB", false, true, false,
                   false, 0, 0, 0}),
    CaseName());

TEST(NewReceived, AlphanumericSenderIsLetters) {
  // The address length counts half octets, not letters: five letters are 35 bits, which need 9
  // half octets and are stored in five octets. Type D0 marks the address as packed 7-bit text
  // instead of swapped digits.
  const ReceivedMessage r = Decode(
      "00"
      "04"
      "09D0C2B07B1D06"
      "0000"
      "20015190500000"
      "02CF25");
  EXPECT_EQ(r.Address, "Banka");
  EXPECT_EQ(r.AddressType, kTypeAlphanumeric);
  // Letters cannot be dialled, so a reply or call must be refused for this sender, while the
  // number in the check below passes.
  EXPECT_FALSE(IsDiallable(r));
  EXPECT_EQ(r.Body, "OK");
  EXPECT_TRUE(IsDiallable(Decode(Deliver("04", "00", "0441F45B0D"))));
}

// Bits 18 of the first octet choose the validity format: 11 has one relative octet, 19 a time
// stamp of seven octets, 09 an enhanced form of seven octets. Reading "Ahoj" correctly proves that
// the right number of octets was passed over.
TEST(NewReceived, StoredSubmitValidity) {
  // Relative: A9 is 3 days; A8 2 days; 8F 720 minutes; C5 5 weeks.
  for (auto [octet, minutes, days, weeks] : {std::tuple{"A9", 0, 3, 0},
                                             {"8F", 720, 0, 0},
                                             {"90", 750, 0, 0},
                                             {"C5", 0, 0, 5},
                                             {"00", 5, 0, 0}}) {
    const ReceivedMessage r = Decode(std::string("00"
                                                 "1100"
                                                 "0C91246010325476"
                                                 "0000") +
                                     octet + "0441F45B0D");
    EXPECT_EQ(r.ValidityMinutes, minutes) << octet;
    EXPECT_EQ(r.ValidityDays, days) << octet;
    EXPECT_EQ(r.ValidityWeeks, weeks) << octet;
    EXPECT_EQ(r.Body, "Ahoj") << octet;
    // A submit with a relative validity holds no date at all, so the time stamp has to stay empty.
    EXPECT_EQ(r.TimeStamp, "") << octet;
  }
  // Absolute: the end of the validity shows as the time stamp.
  const ReceivedMessage absolute = Decode(
      "00"
      "1900"
      "0C91246010325476"
      "0000"
      "20015190500000"
      "0441F45B0D");
  EXPECT_EQ(absolute.TimeStampText, "15.10.2002 9:05:00");
  EXPECT_EQ(absolute.Body, "Ahoj");
  // Enhanced: seven octets skipped.
  EXPECT_EQ(Decode("00"
                   "0900"
                   "0C91246010325476"
                   "0000"
                   "01020304050607"
                   "0441F45B0D")
                .Body,
            "Ahoj");
}

TEST(NewReceived, OtherMessageTypesLeaveTheTextEmpty) {
  // The low two bits of the first octet are 2, neither deliver nor submit. The octets after it
  // would read as "Ahoj" if they were treated as a deliver, and that must not happen.
  const ReceivedMessage r = Decode(
      "00"
      "06"
      "0C91246010325476"
      "0000"
      "20015190500000"
      "0441F45B0D");
  EXPECT_EQ(r.MessageType, 2);
  EXPECT_EQ(r.Body, "");
}

struct ShortPdu {
  const char* name;
  std::string hex;
  int hexLength;  // -1: the TPDU as the text holds it
};

class ShortPduTest : public testing::TestWithParam<ShortPdu> {};

// Octets the PDU's lengths promise but it lacks are never read as zeros.
TEST_P(ShortPduTest, IsIncompleteWithNoFieldInvented) {
  const ReceivedMessage r = Decode(GetParam().hex, GetParam().hexLength);
  EXPECT_TRUE(r.Incomplete);
  EXPECT_EQ(r.MessageType, 0);
  EXPECT_EQ(r.ServiceCentre, "");
  EXPECT_EQ(r.Address, "");
  EXPECT_EQ(r.TimeStamp, "");
  EXPECT_EQ(r.UserDataLength, 0);
  EXPECT_EQ(r.Body, "");
  EXPECT_EQ(r.JoinedText, "");
  // The place in the phone's memory comes from the caller and not from the PDU, so it is kept even
  // when the PDU cannot be read.
  EXPECT_EQ(r.Index, 7);
  EXPECT_EQ(r.Memory, kSmsMemoryME);
  EXPECT_EQ(r.Parts, (std::vector<SmsPartRef>{{kSmsMemoryME, 7}}));
}

const std::string kWhole = Deliver("04", "00", "0441F45B0D");

// kWhole has 48 digits. The first case takes off 2 for the centre and 4 more, so the reading must
// stop two octets short of the text's end. In the third, A0 promises 160 septets, or 140 octets,
// where only 10 follow. FF promises a centre of 255 octets.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortPduTest,
    testing::Values(
        // The phone's length stops the reading before the user data ends.
        ShortPdu{"PhoneLengthCutsTheUserData", kWhole, static_cast<int>(kWhole.size()) - 2 - 4},
        ShortPdu{"TextCutMidOctets", kWhole.substr(0, kWhole.size() - 4), 400},
        ShortPdu{"UserDataLengthPastTheText", Deliver("04", "00", "A0" + std::string(20, '4')), -1},
        ShortPdu{"CentreOnly", "07917283010010F504", -1},
        ShortPdu{"CentreLongerThanTheText", "FF", 1000}, ShortPdu{"Empty", "", 0}),
    CaseName());

TEST(NewReceived, LengthBeyondTheTextReadsOnlyWhatIsThere) {
  // The TPDU has 46 digits while the length says 400. The reading is bounded by the text, and as
  // the user data is whole, the message does not count as incomplete.
  const ReceivedMessage r = Decode(kWhole, 400);
  EXPECT_FALSE(r.Incomplete);
  EXPECT_EQ(r.Body, "Ahoj");
}

TEST(SplitSmsText, PartsFollowTheAlphabet) {
  const Text x160(160, 'x');
  EXPECT_EQ(SplitSmsText(x160, SmsAlphabet::Gsm7), std::vector<Text>{x160});
  // One character over the limit shrinks the first part to 152, because each part now gives 8 of
  // its 160 septets to the header.
  EXPECT_EQ(SplitSmsText(x160 + "y", SmsAlphabet::Gsm7),
            (std::vector<Text>{Text(152, 'x'), Text(8, 'x') + "y"}));
  const std::vector<Text> thousand = SplitSmsText(Text(1000, 'a'), SmsAlphabet::Gsm7);
  ASSERT_EQ(thousand.size(), 7u);
  EXPECT_EQ(thousand[6].size(), 1000u - 6 * 152);
  // An empty text still makes one message with an empty body. An empty list is the answer for a
  // text that is too long, so the two must stay distinct.
  EXPECT_EQ(SplitSmsText("", SmsAlphabet::Gsm7), std::vector<Text>{""});

  // Extension characters count two septets and are never cut apart.
  EXPECT_EQ(SplitSmsText(Text(159, 'x') + "\x80", SmsAlphabet::Gsm7).size(), 2u);
  const std::vector<Text> euro =
      SplitSmsText(Text(151, 'x') + "\x80" + "y" + Text(10, 'z'), SmsAlphabet::Gsm7);
  ASSERT_EQ(euro.size(), 2u);
  // One septet is left in the first part and the euro sign needs two, so it moves on whole. The
  // second part then has 2 + 1 + 10 = 13 septets.
  EXPECT_EQ(euro[0], Text(151, 'x'));
  EXPECT_EQ(SeptetCount(euro[1]), 13);

  EXPECT_EQ(SplitSmsText(Text(70, '\xE8'), SmsAlphabet::Ucs2).size(), 1u);
  const std::vector<Text> unicode = SplitSmsText(Text(71, '\xE8'), SmsAlphabet::Ucs2);
  ASSERT_EQ(unicode.size(), 2u);
  // 140 octets less the 7 of the header leave 133, room for 66 characters of two octets with one
  // octet unused. 8-bit data can use all 133.
  EXPECT_EQ(unicode[0].size(), 66u);
  EXPECT_EQ(SplitSmsText(Text(140, 'x'), SmsAlphabet::Eight).size(), 1u);
  EXPECT_EQ(SplitSmsText(Text(141, 'x'), SmsAlphabet::Eight)[0].size(), 133u);

  EXPECT_EQ(SplitSmsText(Text(255 * 152, 'x'), SmsAlphabet::Gsm7).size(), 255u);
  // The header holds the number of parts in one octet, so 255 is the most. One character more
  // gives an empty list instead of a shortened text.
  EXPECT_TRUE(SplitSmsText(Text(255 * 152 + 1, 'x'), SmsAlphabet::Gsm7).empty());
}

// Every part of a split message encodes within one message's user data.
TEST(SplitSmsText, EveryPartFitsItsMessage) {
  const Text mixed = [] {
    Text t;
    // A euro sign at each seventh place mixes characters of one and two septets, so the cuts fall
    // at varying points. The text has 572 septets, which make four 7-bit parts.
    for (int i = 0; i < 500; ++i) t += (i % 7 == 0) ? '\x80' : static_cast<char>('a' + i % 26);
    return t;
  }();
  for (SmsAlphabet alphabet : {SmsAlphabet::Gsm7, SmsAlphabet::Ucs2}) {
    const std::vector<Text> parts = SplitSmsText(mixed, alphabet);
    for (const Text& part : parts) {
      SubmitMessage m = NewSubmit(part, "123", "", false, false, false, 0);
      m.Unicode = alphabet == SmsAlphabet::Ucs2;
      m.Concatenated = true;
      m.TotalParts = static_cast<uint8_t>(parts.size());
      // The same part number serves for each part, since it takes one octet whatever its value and
      // only the length is measured.
      m.PartNumber = 1;
      std::array<uint8_t, 1000> buffer{};
      const int length = EncodeSubmit(m, buffer);
      // First octet, MR, address (4), PID, DCS, VP, UDL before the user data.
      EXPECT_LE(length - 10, kMaxUserDataOctets);
    }
  }
}

}  // namespace
}  // namespace kavlor
