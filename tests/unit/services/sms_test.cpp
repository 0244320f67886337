/*
 * Checks the path of a short message in both directions and the texts shown for it. The list tests
 * build messages with Part, insert them in a mixed order into an SmsList and let JoinConcatenated
 * merge the parts of one message in that same list. The encoding tests cut a text with
 * EncodeSmsParts and read the hex back with NewReceived, so most of their expectations are about
 * the decoded message. Texts are single-byte strings with the Czech letters written as hex
 * escapes.
 */
#include "services/sms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/conversion.h"

namespace kavlor {
namespace {

// With total 0 the message is a plain one and its body is already its joined text. With a total
// above 0 JoinedText stays empty until JoinConcatenated fills it. The default reference is the
// same for every call, so parts belong together unless a test sets them apart.
ReceivedMessage Part(int memory, int index, const char* body, int part = 0, int total = 0,
                     int reference = 42, const char* sender = "+420601234567") {
  ReceivedMessage m;
  m.Memory = memory;
  m.Index = index;
  m.Status = 1;
  m.Address = sender;
  m.Body = body;
  // A message starts out listing only its own place; after a join the head lists the places of all
  // its parts.
  m.Parts = {{memory, index}};
  if (total > 0) {
    m.Concatenated = true;
    m.Reference = static_cast<uint16_t>(reference);
    m.TotalParts = static_cast<uint8_t>(total);
    m.PartNumber = static_cast<uint8_t>(part);
  } else {
    m.JoinedText = body;
  }
  return m;
}

std::vector<Text> Joined(const SmsList& list) {
  std::vector<Text> texts;
  for (const ReceivedMessage& m : list) texts.push_back(m.JoinedText);
  return texts;
}

// Each key decides only where the ones before it are equal. SM with status 0 comes first: 2002 at
// indices 1 and 5, then 2003 at index 2. Status 3 follows with index 9, whose empty time does not
// move it forward, and ME with index 4 is last.
TEST(SmsList, OrderedByMemoryStatusTimeAndIndexWithoutDuplicates) {
  SmsList list;
  auto make = [](int memory, int status, const char* time, int index) {
    ReceivedMessage m = Part(memory, index, "");
    m.Status = status;
    m.TimeStamp = time;
    return m;
  };
  list.Insert(make(kSmsMemoryME, 1, "2002/10/15  9:05:00", 4));
  list.Insert(make(kSmsMemorySM, 3, "", 9));
  list.Insert(make(kSmsMemorySM, 0, "2003/01/01 10:00:00", 2));
  list.Insert(make(kSmsMemorySM, 0, "2002/10/15  9:05:00", 5));
  list.Insert(make(kSmsMemorySM, 0, "2002/10/15  9:05:00", 1));
  list.Insert(make(kSmsMemorySM, 0, "2002/10/15  9:05:00", 1));  // the same key again
  std::vector<int> indices;
  for (const ReceivedMessage& m : list) indices.push_back(m.Index);
  EXPECT_EQ(indices, (std::vector<int>{1, 5, 2, 9, 4}));
}

// The parts go in as 3, 1, 2 and lie in two memories. Part 1 becomes the head, and both its text
// and its Parts follow the part numbers, not the storage order.
TEST(JoinConcatenated, PartsJoinInPartOrderAcrossMemories) {
  SmsList list;
  list.Insert(Part(kSmsMemorySM, 3, "tri", 3, 3));
  list.Insert(Part(kSmsMemoryME, 8, "jedna ", 1, 3));
  list.Insert(Part(kSmsMemorySM, 1, "dva ", 2, 3));
  list.Insert(Part(kSmsMemorySM, 2, "samotna"));
  JoinConcatenated(list);
  // The head keeps its place in the list (SM sorts before ME).
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list[0].JoinedText, "samotna");
  EXPECT_EQ(list[0].Parts, (std::vector<SmsPartRef>{{kSmsMemorySM, 2}}));
  EXPECT_EQ(list[1].Index, 8);
  EXPECT_EQ(list[1].JoinedText, "jedna dva tri");
  EXPECT_EQ(list[1].Parts,
            (std::vector<SmsPartRef>{{kSmsMemoryME, 8}, {kSmsMemorySM, 1}, {kSmsMemorySM, 3}}));
}

// With part 1 absent, the lowest part present heads the message and the text starts there, so
// nothing received is hidden.
TEST(JoinConcatenated, ContinuationWithoutItsFirstPartStaysVisible) {
  SmsList list;
  list.Insert(Part(kSmsMemorySM, 5, "tri", 3, 3));
  list.Insert(Part(kSmsMemorySM, 4, "dva ", 2, 3));
  JoinConcatenated(list);
  ASSERT_EQ(list.Size(), 1u);
  EXPECT_EQ(list[0].PartNumber, 2);
  EXPECT_EQ(list[0].JoinedText, "dva tri");
  EXPECT_EQ(list[0].Parts, (std::vector<SmsPartRef>{{kSmsMemorySM, 4}, {kSmsMemorySM, 5}}));
}

// All six share reference 7. Sender, part count and message type must match as well: D1 differs
// from A1 in its type alone and still stands by itself.
TEST(JoinConcatenated, SharedReferenceOfOtherMessagesIsNotJoined) {
  SmsList list;
  list.Insert(Part(kSmsMemorySM, 1, "A1 ", 1, 2, 7, "+420601111111"));
  list.Insert(Part(kSmsMemorySM, 2, "B1 ", 1, 2, 7, "+420602222222"));  // another sender
  list.Insert(Part(kSmsMemorySM, 3, "C1 ", 1, 3, 7, "+420601111111"));  // another part count
  list.Insert(Part(kSmsMemorySM, 4, "A2", 2, 2, 7, "+420601111111"));
  list.Insert(Part(kSmsMemorySM, 5, "B2", 2, 2, 7, "+420602222222"));
  ReceivedMessage stored = Part(kSmsMemorySM, 6, "D1", 1, 2, 7, "+420601111111");
  stored.MessageType = 1;  // a stored message to the first sender
  list.Insert(stored);
  JoinConcatenated(list);
  EXPECT_EQ(Joined(list), (std::vector<Text>{"A1 A2", "B1 B2", "C1 ", "D1"}));
}

TEST(EncodeSmsParts, SplittingAndPartNumbering) {
  const SmsOptions options{.ValidityMinutes = 4320};
  auto decode = [](const EncodedPart& part) {
    // The first octet gives the length of the service centre field. TpduLength counts neither that
    // octet nor the field, hence centre + 1 more octets, at two hex digits each.
    const int centre = HexTextToByte(part.Hex.substr(0, 2));
    EXPECT_EQ(static_cast<int>(part.Hex.size()), 2 * (centre + 1 + part.TpduLength));
    return NewReceived(2, 1, kSmsMemorySM, part.Hex, 2 * part.TpduLength);
  };
  const std::vector<EncodedPart> one =
      EncodeSmsParts(Text(160, 'a'), " +420601234567 ", "", options, 9);
  ASSERT_EQ(one.size(), 1u);
  const ReceivedMessage single = decode(one[0]);
  EXPECT_FALSE(single.HeaderPresent);
  EXPECT_EQ(single.Address, "+420601234567");  // trimmed
  EXPECT_EQ(single.Body, Text(160, 'a'));

  // A joined part carries a 7-octet header with a 16-bit reference, which takes 8 of the 160
  // septets. That leaves 152, so 161 characters split into 152 and 9.
  const std::vector<EncodedPart> two =
      EncodeSmsParts(Text(161, 'b'), "+420601234567", "+420603052000", options, 513);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(decode(two[0]).Body.size(), 152u);
  EXPECT_EQ(decode(two[1]).Body.size(), 9u);

  // Six full parts hold 912 characters and the seventh the other 88. The reference needs both of
  // its bytes, so a cut to 8 bits would show.
  const std::vector<EncodedPart> seven =
      EncodeSmsParts(Text(1000, 'c'), "+420601234567", "", options, 65534);
  ASSERT_EQ(seven.size(), 7u);
  Text whole;
  for (size_t i = 0; i < seven.size(); ++i) {
    const ReceivedMessage r = decode(seven[i]);
    EXPECT_TRUE(r.Concatenated);
    EXPECT_EQ(r.Reference, 65534);
    EXPECT_EQ(r.TotalParts, 7);
    EXPECT_EQ(r.PartNumber, i + 1);
    whole += r.Body;
  }
  EXPECT_EQ(whole, Text(1000, 'c'));
}

TEST(EncodeSmsParts, UnicodeOptionKeepsCzechLetters) {
  const Text czech = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 ";  // 20 characters
  SmsOptions options;
  options.Unicode = true;
  options.Flash = true;
  const std::vector<EncodedPart> parts =
      EncodeSmsParts(czech + czech + czech + czech, "+420601234567", "", options, 1);
  ASSERT_EQ(parts.size(), 2u);
  const ReceivedMessage first =
      NewReceived(2, 1, kSmsMemorySM, parts[0].Hex, 2 * parts[0].TpduLength);
  // 0x10 says that a class is given, class 0 being flash, and 0x08 selects UCS2.
  EXPECT_EQ(first.DataCoding, 0x18);
  // The 140 octets less the 7-octet header leave 133, room for 66 whole two-byte characters.
  EXPECT_EQ(first.Body, (czech + czech + czech + czech).substr(0, 66));
}

// One bad number, the recipient's or the service centre's, gives an empty result, even for a text
// that would need several parts.
TEST(EncodeSmsParts, AddressThatDoesNotFitSendsNothing) {
  EXPECT_TRUE(EncodeSmsParts(Text(500, 'x'), "12", "", {}, 0).empty());
  EXPECT_TRUE(EncodeSmsParts("x", "", "", {}, 0).empty());
  EXPECT_TRUE(EncodeSmsParts("x", "+420601234567", "+1", {}, 0).empty());
}

TEST(MessageTexts, FlagsStateAndExportLine) {
  ReceivedMessage m = Part(kSmsMemoryME, 12, "", 1, 2);
  m.Status = 2;
  m.Flash = true;
  m.StatusReport = true;
  m.TimeStampText = "15.10.2002 9:05:00";
  m.JoinedText = Text(300, 'x') + "\"\r\n";
  // The second argument decides whether the EMS mark is added; the state text includes it.
  EXPECT_EQ(MessageFlagsText(m, false), " disp potv");
  EXPECT_EQ(MessageStateText(m), " ME  disp potv EMS");
  // Quotes doubled; a text that a spreadsheet would run goes behind an apostrophe.
  EXPECT_EQ(
      MessageExportLine(m, "=1+1"),
      "\"STO_UNSENT\",12,\"'=1+1\",\"15.10.2002 9:05:00\",\"'+420601234567\",\" disp potv\",\"" +
          Text(300, 'x') + "\"\"\r\n\"\r\n");
  m.EightBit = true;
  // A status without a name exports as an empty field, and an empty second argument gets no
  // apostrophe.
  m.Status = 7;
  EXPECT_EQ(MessageExportLine(m, "").substr(0, 8), "\"\",12,\"\"");
  EXPECT_EQ(MessageFlagsText(m, true), " 8b disp potv EMS");
}

// The alphabet the text chooses: GSM while every character has a code there
// (the extension table included), UCS2 as soon as one has none.
TEST(ChooseSmsAlphabet, UcsTwoOnlyForACharacterTheGsmAlphabetLacks) {
  EXPECT_EQ(ChooseSmsAlphabet("Ahoj, [10] {x} ~ | \\ ^ \x80 @ $ _"), SmsAlphabet::Gsm7);
  EXPECT_EQ(ChooseSmsAlphabet("\xE9t\xE9 \xC4 \xD6 \xDC \xFC"), SmsAlphabet::Gsm7);  // é Ä Ö Ü ü
  EXPECT_EQ(ChooseSmsAlphabet("P\xF8\xEDli\x9A"), SmsAlphabet::Ucs2);                // "Příliš"
  EXPECT_EQ(ChooseSmsAlphabet("`"), SmsAlphabet::Ucs2);
  // Each character without a code becomes one question mark, so the length stays the same.
  EXPECT_EQ(GsmAlphabetText("P\xF8\xEDli\x9A"), "P?\xEDli?");
}

}  // namespace
}  // namespace kavlor
