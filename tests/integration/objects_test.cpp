// Phone objects over the real channel against the simulated phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "integration/objects_fixture.h"
#include "services/cards_calendar.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

// Exercises the object services end to end: which types and slots the phone offers, writing an
// object in parts, reading it back, deleting it, and reading many slots with few command lines.
// The fixture has asked for the object types before a test begins, so a changed catalogue answer
// counts from the next query on. Results are checked from three sides: the returned count or
// outcome, the commands the phone received, and the objects it then holds. Many tests also check
// that the link's timeout or last result is left as the callers need it.
class ObjectsTest : public PhoneObjectsTest {
 protected:
  // Replaces the phone's reply to the question for its types. The catalogue read by Start stays in
  // force until QueryObjectTypes or AddCardsMemory asks again.
  void SetTestAnswer(std::string answer) {
    phone().WithPhone(
        [&](phonesim::Phone& p) { p.Get<phonesim::ObjectsArea>()->TestAnswer = answer; });
  }
};

TEST_F(ObjectsTest, TheCatalogueListsTheTypesAndRanges) {
  ASSERT_TRUE(Start());
  const ObjectCatalogue& c = objects().Catalogue;
  // Types is a set of bits; the bit of value 8 must stay clear. Both ends of a range belong to it,
  // so 0 to 3 means four slots.
  EXPECT_EQ(c.Types, 1 | 2 | 4 | 16);
  EXPECT_EQ(c.Range(kObjectBmp), (SlotRange{0, 3}));
  EXPECT_EQ(c.Range(kObjectVcf), (SlotRange{1, 100}));
}

TEST_F(ObjectsTest, ACatalogueWithoutCardsOrCalendarOffersNoContactsMemory) {
  ASSERT_TRUE(Start());
  SetTestAnswer("^SBNR: (\"bmp\",(0-3)),(\"mid\",(0-9))");
  PhoneMemories memories;
  AddCardsMemory(objects(), memories);
  EXPECT_FALSE(MemoryInSet(memories.SupportedMemories, kMemoryAD));
  // A type the phone lacks gives {0, 0}, unlike a reversed range, which keeps its high end below
  // its low end.
  EXPECT_EQ(objects().Catalogue.Range(kObjectVcs), (SlotRange{0, 0}));
  EXPECT_EQ(objects().Catalogue.Range(kObjectVcf), (SlotRange{0, 0}));
  // A type the phone lacks: asked once more, then nothing is sent.
  phone().ClearCommands();
  std::string data;
  EXPECT_EQ(objects().ReadObject(kObjectVcf, 1, data, kObjectCapacity), ReadOutcome::Refused);
  EXPECT_EQ(objects().WriteObject(kObjectVcs, 1, "x"), 0u);
  // One of the two questions comes from the read, the other from the write: each looks for the
  // missing type again before giving up.
  EXPECT_EQ(phone().Commands(), (std::vector<std::string>{"AT^SBNR=?", "AT^SBNR=?"}));
}

TEST_F(ObjectsTest, AbsurdRangesAreKeptWithinBounds) {
  ASSERT_TRUE(Start());
  // The first upper end does not fit a 32-bit int, the second range spans over two thousand
  // million slots, and the third runs backwards. A loop over the slots must stay short for each of
  // them.
  SetTestAnswer("^SBNR: (\"vcf\",(1-99999999999)),(\"vcs\",(40000-2147483647)),(\"bmp\",(7-2))");
  objects().QueryObjectTypes();
  const ObjectCatalogue& c = objects().Catalogue;
  SlotRange vcs = c.Range(kObjectVcs);
  EXPECT_GE(vcs.Low, 0);
  EXPECT_LE(vcs.High - vcs.Low + 1, kMaxObjectSlots);
  EXPECT_LE(c.Range(kObjectVcf).High - c.Range(kObjectVcf).Low + 1, kMaxObjectSlots);
  EXPECT_LT(c.Range(kObjectBmp).High, c.Range(kObjectBmp).Low);  // empty: no slot is read
}

// The split: parts of 119 bytes, the last part takes the rest.
class ObjectSplitTest : public ObjectsTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ObjectSplitTest, WritesInPartsAndReadsBackWhole) {
  ASSERT_TRUE(Start());
  const size_t size = GetParam();
  std::string data;
  // The factor 7 is odd, so any 256 bytes in a row hold every byte value, zero and Ctrl-Z
  // included. The larger sizes thus show that such bytes pass through the hexadecimal form
  // unharmed.
  for (size_t i = 0; i < size; ++i) data += static_cast<char>((i * 7 + 3) & 0xFF);
  const int saved = link().ResponseTimeout;
  EXPECT_EQ(objects().WriteObject(kObjectMid, 5, data), size);
  EXPECT_EQ(link().ResponseTimeout, saved);
  const size_t parts = ObjectPartCount(size);
  // The divisor is 120 while a part carries 119 bytes, so the last part can be longer than the
  // others. For 20000 bytes there are 167 parts: 166 of them carry 19754 bytes and the last one
  // 246.
  EXPECT_EQ(parts, size / 120 + 1);
  // A deletion of slot 5 would start with the same text, so an exact count also shows that a
  // melody is written without deleting first.
  EXPECT_EQ(Sent("AT^SBNW=\"MID\",5,").size(), parts);
  // The last part's data, hexadecimal and Ctrl-Z.
  EXPECT_EQ(link().TxBuffer.size(), 2 * (size - (parts - 1) * kObjectPartBytes) + 1);
  EXPECT_EQ(phone().Commands().back(),
            "AT^SBNW=\"MID\",5," + std::to_string(parts) + "," + std::to_string(parts));
  EXPECT_EQ(StoredObjects("mid").at(5), data);
  EXPECT_TRUE(ui.Errors.empty());

  std::string back;
  EXPECT_EQ(objects().ReadObject(kObjectMid, 5, back, kObjectCapacity), ReadOutcome::Done);
  EXPECT_EQ(back, data);
  EXPECT_EQ(link().ResponseTimeout, saved);
  // Reading follows the phone's split of 176 bytes, not that of the write: 1000 bytes go out in 9
  // parts and come back in 6.
  const size_t readParts = std::max<size_t>(1, (size + 175) / 176);  // the phone's parts
  EXPECT_EQ(ui.Progress.back(), std::to_string(readParts) + "/" + std::to_string(readParts));
}

// 119 is the largest size that fits one part; 120 needs a second part for a single byte.
INSTANTIATE_TEST_SUITE_P(Sizes, ObjectSplitTest, ::testing::Values(119, 120, 1000, 20000),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                           return "Bytes" + std::to_string(param.param);
                         });

TEST_F(ObjectsTest, DeletingSendsZeroAndReturnsZero) {
  ASSERT_TRUE(Start());
  // Without an object in slot 2 beforehand the deletion would prove nothing.
  ASSERT_TRUE(StoredObjects("bmp").contains(2));
  EXPECT_EQ(objects().WriteObject(kObjectBmp, 2, {}), 0u);
  EXPECT_EQ(phone().Commands(), std::vector<std::string>{"AT^SBNW=\"BMP\",2,0"});
  EXPECT_FALSE(StoredObjects("bmp").contains(2));
  // WriteObject returns 0 for a deletion that worked and for a write that failed; LastOk tells the
  // two apart.
  EXPECT_TRUE(link().LastOk);
  std::string data;
  EXPECT_EQ(objects().ReadObject(kObjectBmp, 2, data, kObjectCapacity), ReadOutcome::Empty);
}

TEST_F(ObjectsTest, ABusinessCardIsDeletedBeforeItIsWritten) {
  ASSERT_TRUE(Start());
  const std::string card = "BEGIN:VCARD\r\nN:A;B\r\nEND:VCARD\r\n";
  // The result counts the bytes of the card alone; the deletion sent before it adds nothing.
  EXPECT_EQ(objects().WriteObject(kObjectVcf, 1, card), card.size());
  EXPECT_EQ(phone().Commands(),
            (std::vector<std::string>{"AT^SBNW=\"VCF\",1,0", "AT^SBNW=\"VCF\",1,1,1"}));
  EXPECT_EQ(StoredObjects("vcf").at(1), card);
}

TEST_F(ObjectsTest, ThreeRefusedAttemptsReportTheSlotAndReturnZero) {
  ASSERT_TRUE(Start());
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT^SBNW=\"BMP\",3,1"; });
  const int saved = link().ResponseTimeout;
  EXPECT_EQ(objects().WriteObject(kObjectBmp, 3, std::string(10, 'x')), 0u);
  // Ten bytes make one part, so each attempt is one command, and three equal commands mean three
  // attempts.
  EXPECT_EQ(Sent("AT^SBNW=\"BMP\",3,1,1").size(), 3u);
  EXPECT_EQ(objects().FailedWrites, 3);
  EXPECT_FALSE(link().LastOk);
  // The timeout has to be restored on the way out of a failure too.
  EXPECT_EQ(link().ResponseTimeout, saved);
  ASSERT_FALSE(ui.Errors.empty());
  EXPECT_EQ(ui.Errors.back(), "Nelze zapsat položku: ID=3");
  EXPECT_FALSE(StoredObjects("bmp").contains(3));
}

TEST_F(ObjectsTest, AReadThatBreaksOffOrDoesNotFitIsAFailure) {
  ASSERT_TRUE(Start());
  std::string data;
  // The phone sends part 1 of 2 and then its final OK.
  phone().WithPhone([](phonesim::Phone& p) {
    p.Table().Add("^SBNR", phonesim::CommandForm::kSet, [](phonesim::Exchange& x) {
      x.Line("^SBNR: \"bmp\",1,1,2");
      x.Line("424D");
      return phonesim::Final::Ok();
    });
  });
  EXPECT_EQ(objects().ReadObject(kObjectBmp, 1, data, kObjectCapacity), ReadOutcome::Refused);
  // The part that did arrive is not handed out, so a caller cannot take half an object for a whole
  // one.
  EXPECT_TRUE(data.empty());
  // Starting the phone again drops the command handler replaced above. The new PhoneObjects then
  // reads without the test having asked for the types.
  ASSERT_TRUE(StartPhone() && Connect());
  PhoneObjects fresh(link());
  EXPECT_EQ(fresh.ReadObject(kObjectMid, 1, data, 100),
            ReadOutcome::Refused);  // a melody > 100 bytes
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT^SBNR=\"MID\""; });
  EXPECT_EQ(fresh.ReadObject(kObjectMid, 1, data, kObjectCapacity), ReadOutcome::Refused);
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor.clear(); });
  // An earlier refusal is not remembered: the same object reads the melody once the phone answers
  // again. Its size, over 100 bytes, confirms why the first read was refused.
  EXPECT_EQ(fresh.ReadObject(kObjectMid, 1, data, kObjectCapacity), ReadOutcome::Done);
  EXPECT_GT(data.size(), 100u);
  EXPECT_EQ(data.substr(0, 4), "MThd");
}

// One kind of phone: the switch that makes the simulator behave so, and what the reader must have
// learned about command lines after all slots are read.
struct LinesCase {
  const char* name;
  void (*change)(phonesim::Switches&);
  SlotLines learned;
  // When false, the number of commands is not checked at all; it does not promise that as many are
  // sent as for single reads.
  bool fewerCommands;
};

class SlotLinesTest : public ObjectsTest, public ::testing::WithParamInterface<LinesCase> {};

// Several slots a command line give each slot what a read of it alone
// gives, whatever the phone makes of the lines; what it took is kept.
TEST_P(SlotLinesTest, EachSlotAsReadAlone) {
  ASSERT_TRUE(Start());
  phone().WithPhone([](phonesim::Phone& p) {
    auto& cards = p.Get<phonesim::ObjectsArea>()->Find("vcf")->Objects;
    cards[7] = std::string(400, 'a');   // in three parts
    cards[12] = std::string(700, 'b');  // more than the reads take
    cards[100] = "END";
  });
  phone().ChangeSwitches(GetParam().change);
  // The range starts at 1, so slot 7 is found at index 6 below and slot 12 at index 11. The object
  // in slot 100 covers the last slot.
  const SlotRange range = objects().Catalogue.Range(kObjectVcf);
  auto readAll = [&] {
    phone().ClearCommands();
    std::vector<std::pair<ReadOutcome, std::string>> slots;
    // Each pass gets its own reader, so no slot of the first pass can be served again in the
    // second. What was learned about lines is kept in the PhoneObjects.
    SlotReader reader(objects(), kObjectVcf, range, 600);
    std::string data;
    for (int slot = range.Low; slot <= range.High; ++slot) {
      const ReadOutcome outcome = reader.Read(slot, data);
      // The data is kept for refused and empty slots as well, so leftovers from a neighbouring
      // slot would show in the comparison.
      slots.emplace_back(outcome, data);
    }
    return slots;
  };
  const auto alone = readAll();
  const size_t aloneCommands = phone().Commands().size();
  ASSERT_EQ(alone[6], std::make_pair(ReadOutcome::Done, std::string(400, 'a')));
  ASSERT_EQ(alone[11].first, ReadOutcome::Refused);
  objects().LineReads = true;
  EXPECT_EQ(readAll(), alone);
  EXPECT_EQ(objects().Lines, GetParam().learned);
  if (GetParam().fewerCommands) {
    // A hundred slots at ten a line need about ten lines; a quarter of the single reads leaves
    // room for slots that take more.
    EXPECT_LT(phone().Commands().size(), aloneCommands / 4);
  }
}

using Verdict = SlotLines::Verdict;
// The number beside the verdict is the count of slots put on a line. It drops to 4 when the phone
// answers four commands of a line. A phone that answers just one is judged Refused, with the count
// left at 10. A "not found" for an empty slot must not count as a refusal of lines.
INSTANTIATE_TEST_SUITE_P(
    Phones, SlotLinesTest,
    ::testing::Values(
        LinesCase{"Concatenation", [](phonesim::Switches&) {}, {Verdict::Accepted, 10}, true},
        LinesCase{"NoConcatenation",
                  [](phonesim::Switches& s) { s.NoConcatenation = true; },
                  {Verdict::Refused, 10},
                  false},
        LinesCase{"PartOfEachLine",
                  [](phonesim::Switches& s) { s.CommandsPerLine = 4; },
                  {Verdict::Accepted, 4},
                  false},
        LinesCase{"OneCommandALine",
                  [](phonesim::Switches& s) { s.CommandsPerLine = 1; },
                  {Verdict::Refused, 10},
                  false},
        LinesCase{"NotFoundForEmpty",
                  [](phonesim::Switches& s) { s.NotFoundForEmpty = true; },
                  {Verdict::Accepted, 10},
                  false}),
    CaseName());

TEST_F(ObjectsTest, TheGenericModemHasNoObjects) {
  ASSERT_TRUE(Start(phonesim::Profile::kGeneric));
  ASSERT_FALSE(link().ExtensionsAvailable);
  std::string data;
  EXPECT_EQ(objects().ReadObject(kObjectBmp, 0, data, kObjectCapacity), ReadOutcome::Refused);
  EXPECT_EQ(objects().WriteObject(kObjectBmp, 0, "x"), 0u);
  // Without the extensions not even the question for the types is sent, unlike for a phone that
  // merely lacks one type.
  EXPECT_TRUE(phone().Commands().empty());
}

}  // namespace
}  // namespace kavlor::testing
