// The record of what phones accepted: what is written reads back the same,
// and what does not read whole is no record.
#include "storage/phone_capabilities.h"

#include <gtest/gtest.h>

#include <vector>

#include "storage/atomic_file.h"
#include "unit/storage/temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

// A record with both answers, Yes and No, and with SlotsPerLine left as UnknownPhone sets it, so
// an untouched field has to survive the trip beside the learnt ones. The MID entry has a second
// number below its first, -1 after 0, which must come back as it is and not spoil the BMP entry
// before it.
PhoneCapabilities Learnt() {
  PhoneCapabilities record = UnknownPhone("MOBILIX", "MX35", "21");
  record.Ranges = Learned::Yes;
  record.RangeBlock = 50;
  record.Concatenation = Learned::No;
  record.Memories = WithMemory(WithMemory(0, kMemorySM), kMemoryRC);
  record.Objects = {{{"BMP", 0, 3}, {"MID", 0, -1}}};
  record.Ucs2Names = Learned::No;
  return record;
}

struct RoundTrip {
  const char* name;
  std::vector<PhoneCapabilities> records;
};

class CapabilitiesRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CapabilitiesRoundTrip, ReadsBackWhatWasWritten) {
  const std::vector<PhoneCapabilities>& records = GetParam().records;
  EXPECT_EQ(ParseCapabilities(RenderCapabilities(records)), records);
}

// Covers what Learnt leaves out: a byte above ASCII, blanks, dots and brackets in the names, and
// lists that are set but hold nothing. The zero memory set and the empty object list must read
// back equal to these values.
PhoneCapabilities NothingSeen() {
  PhoneCapabilities record = UnknownPhone("V\xfdrobce s.r.o.", "Modem (USB)", "1.0 beta");
  record.Ranges = Learned::No;
  record.Concatenation = Learned::Yes;
  record.SlotsPerLine = 8;
  record.Memories = MemorySet{0};
  record.Objects = std::vector<ObjectSlots>{};
  return record;
}

INSTANTIATE_TEST_SUITE_P(Records, CapabilitiesRoundTrip,
                         ::testing::Values(RoundTrip{"None", {}},
                                           RoundTrip{"NotTriedYet",
                                                     {UnknownPhone("GENERIC", "MODEM", "1")}},
                                           RoundTrip{"Learnt", {Learnt()}},
                                           RoundTrip{"EmptyListsAndBlanksInside", {NothingSeen()}},
                                           RoundTrip{"TwoPhones", {Learnt(), NothingSeen()}}),
                         CaseName());

struct Damage {
  const char* name;
  std::string content;
};

class DamagedCapabilities : public ::testing::TestWithParam<Damage> {};

// With a "Ranges=yes" line between them, kKey and kRest make one whole record. A damaged case can
// then differ from it in a single place, which shows what made the reader refuse it.
const std::string kKey = "[Telefon1]\nMaker=M\nModel=X\nRevision=1\n";
const std::string kRest =
    "RangeBlock=50\nConcatenation=?\nSlotsPerLine=0\nMemories=SM\nObjects=BMP 0-3\n";

TEST_P(DamagedCapabilities, YieldsNoRecord) {
  EXPECT_TRUE(ParseCapabilities(GetParam().content).empty());
}

// One bad value costs the whole record, not just its own field: "SM,XX" does not read as SM alone,
// and "BMP 3" is refused where "BMP 0-3" would do. The binary case passes its length, 12, because
// the text starts with a zero byte and would otherwise end there.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedCapabilities,
    ::testing::Values(
        Damage{"Binary", std::string("\0\x01\xff[Telefon\x1a", 12)},
        Damage{"OtherSettings", "[KavlorDesk]\nPort=1\nMaker=M\n"},
        Damage{"CutShort", kKey + "Ranges=yes\nRangeBlock=50\n"},
        Damage{"UnknownAnswer", kKey + "Ranges=maybe\n" + kRest},
        Damage{"HugeBlock", kKey + "Ranges=yes\nRangeBlock=99999\nConcatenation=?\n"
                                   "SlotsPerLine=0\nMemories=SM\nObjects=BMP 0-3\n"},
        Damage{"UnknownMemory", kKey + "Ranges=yes\nRangeBlock=50\nConcatenation=?\n"
                                       "SlotsPerLine=0\nMemories=SM,XX\nObjects=BMP 0-3\n"},
        Damage{"SlotsWithoutRange", kKey + "Ranges=yes\nRangeBlock=50\nConcatenation=?\n"
                                           "SlotsPerLine=0\nMemories=SM\nObjects=BMP 3\n"},
        Damage{"NoMaker", "[Telefon1]\nMaker=\nModel=X\nRevision=1\nRanges=yes\n" + kRest}),
    CaseName());

TEST(PhoneCapabilities, AStoreReplacesThePhonesRecordAndKeepsTheOthers) {
  TempFolder folder;
  // A damaged file is replaced whole.
  ASSERT_TRUE(WriteFileAtomically(folder / kCapabilitiesFileName, "\x01\x02garbage"));
  PhoneCapabilities other = UnknownPhone("OTHER", "PHONE", "2");
  ASSERT_TRUE(StoreCapabilities(folder.Path(), other));
  // A blank record for the same phone goes in first, so the next store has something to replace.
  // Were it added instead, three records would load.
  ASSERT_TRUE(StoreCapabilities(folder.Path(), UnknownPhone("MOBILIX", "MX35", "21")));
  ASSERT_TRUE(StoreCapabilities(folder.Path(), Learnt()));
  const std::vector<PhoneCapabilities> records = LoadCapabilities(folder.Path());
  EXPECT_EQ(records, (std::vector<PhoneCapabilities>{other, Learnt()}));
  const PhoneCapabilities* found = FindCapabilities(records, "MOBILIX", "MX35", "21");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, Learnt());
  // The revision counts in the search as well: the same maker and model with 22 instead of 21 is
  // another phone.
  EXPECT_EQ(FindCapabilities(records, "MOBILIX", "MX35", "22"), nullptr);
  // A name the file cannot hold is not written, nor stored over another.
  EXPECT_TRUE(RenderCapabilities({UnknownPhone("A;B", "X", "1")}).find("A;B") == std::string::npos);
}

}  // namespace
}  // namespace kavlor::testing
