// The list operations of the phonebook that need no phone.
#include <gtest/gtest.h>

#include "encoding/code_page_1250.h"
#include "services/phonebook.h"
#include "unit/services/make_entry.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

// Numbers are compared from the end, so a number stored without its country code matches one that
// arrives with it, and the other way round.
TEST(NameForNumberTest, MatchesTrailingDigitsPhoneListFirst) {
  EntryList phone;
  phone.Insert(MakeEntry(kMemorySM, 1, "Jana", "601234567"));
  EntryList local;
  local.Insert(MakeEntry(kMemorySM, 1, "Local Jana", "+420601234567"));
  local.Insert(MakeEntry(kMemorySM, 2, "Petr", "+420777111222"));
  // The local entry equals the number in full, yet the phone's shorter one wins: the order of the
  // lists counts, not the length of the match.
  EXPECT_EQ(NameForNumber("+420601234567", &phone, &local), "Jana");
  EXPECT_EQ(NameForNumber("777111222", &phone, &local), "Petr");
  // Either list may be null and is then passed over.
  EXPECT_EQ(NameForNumber("+420601234567", nullptr, &local), "Local Jana");
  // Fewer than four common characters never match.
  EntryList shortOnes;
  shortOnes.Insert(MakeEntry(kMemorySM, 1, "Short", "567"));
  // Even an identical number of three digits is not a match, and the number itself is returned in
  // place of a name.
  EXPECT_EQ(NameForNumber("567", &shortOnes, nullptr), "567");
  EXPECT_EQ(NameForNumber("+420601234999", &phone, &local), "+420601234999");
  // Not a number: shown as it is; none at all: "Žádné číslo".
  EXPECT_EQ(NameForNumber("Vodafone", &phone, &local), "Vodafone");
  // The function answers in code page 1250 while the literal here is UTF-8, so the answer is
  // converted before the two are compared.
  EXPECT_EQ(Cp1250ToUtf8(NameForNumber("", &phone, &local)), "Žádné číslo");
}

struct PrefixCase {
  const char* name;
  const char* number;
  const char* expected;
  bool changed;
};

class AddCountryPrefixTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(AddCountryPrefixTest, Rewrites) {
  const PrefixCase& c = GetParam();
  EntryList list;
  list.Insert(MakeEntry(kMemoryME, 1, "x", c.number));
  AddCountryPrefix(list, "+420");
  EXPECT_EQ(list[0].Number, c.expected);
  // The entry is marked as changed only when its number was really rewritten. Numbers left as they
  // were keep the mark clear.
  EXPECT_EQ(list[0].Changed, c.changed);
}

// A leading 00 must be tested before a single 0, or 00421905123456 would become a Czech number.
// Eight digits stay as they are while nine get the prefix, and a star or hash keeps a service code
// untouched whatever its length.
INSTANTIATE_TEST_SUITE_P(
    Numbers, AddCountryPrefixTest,
    testing::Values(PrefixCase{"LeadingZeroReplaced", "0601234567", "+420601234567", true},
                    PrefixCase{"NoZeroPrefixed", "601234567", "+420601234567", true},
                    PrefixCase{"DoubleZeroBecomesPlus", "00421905123456", "+421905123456", true},
                    PrefixCase{"EightDigitsStay", "12345678", "12345678", false},
                    PrefixCase{"ServiceCodeStays", "*123#4567890", "*123#4567890", false},
                    PrefixCase{"HashStays", "#31#601234567", "#31#601234567", false},
                    PrefixCase{"InternationalStays", "+420601234567", "+420601234567", false}),
    CaseName());

TEST(AddCountryPrefixTest, KeepsANumberOrderedList) {
  // The number is the sort key of this list, so rewriting it in place could leave the order wrong.
  // +420601234567 belongs between +111111111 and +999999999, so "a" must end up second.
  EntryList list(EntryOrder::ByNumber);
  list.Insert(MakeEntry(kMemoryME, 1, "a", "0601234567"));  // becomes +420...
  list.Insert(MakeEntry(kMemoryME, 2, "b", "+111111111"));
  list.Insert(MakeEntry(kMemoryME, 3, "c", "+999999999"));
  AddCountryPrefix(list, "+420");
  EXPECT_EQ(list[0].Name, "b");
  EXPECT_EQ(list[1].Name, "a");
  EXPECT_EQ(list[2].Name, "c");
}

TEST(CopyListsTest, PhoneToLocalClearsChangedAndCounts) {
  EntryList phone;
  auto changed = MakeEntry(kMemorySM, 1, "A", "111111");
  changed.Changed = true;
  phone.Insert(changed);
  phone.Insert(MakeEntry(kMemorySM, 2, "B", "222222"));
  phone.Insert(MakeEntry(kMemoryON, 1, "C", "333333"));
  EntryList local;
  // This older entry must be gone afterwards: the copy replaces the local list and does not merge
  // into it.
  local.Insert(MakeEntry(kMemoryME, 9, "old", "999999"));
  // The counts are indexed by memory, so each entry is counted under the memory it came from.
  const auto counts = CopyPhoneListTo(phone, local);
  ASSERT_EQ(local.size(), 3u);
  EXPECT_EQ(local.FindEntry(kMemoryME, 9), -1);
  for (const auto& e : local) EXPECT_FALSE(e.Changed);
  EXPECT_EQ(counts[kMemorySM], 2);
  EXPECT_EQ(counts[kMemoryON], 1);
}

TEST(CopyListsTest, LocalToPhoneStandsForThePhone) {
  EntryList local;
  local.Insert(MakeEntry(kMemorySM, 1, "A", "111111"));
  local.Insert(MakeEntry(kMemorySM, 3, "B", "222222"));
  local.Insert(MakeEntry(kMemoryMC, 1, "C", "333333"));
  PhoneMemories memories;
  // The figures for a memory without local entries are left over from earlier. Its use must drop
  // to 0 after the copy, while the memory stays among the supported ones.
  memories.Status[kMemoryRC] = {true, 5, 10, 10};
  memories.SupportedMemories = WithMemory(0, kMemoryRC);
  EntryList phone;
  CopyLocalListTo(local, phone, memories);
  EXPECT_EQ(phone.size(), 3u);
  EXPECT_EQ(memories.Status[kMemorySM].Used, 2);
  // The capacity stays 0, because a local list tells how many entries there are but not how many
  // would fit.
  EXPECT_EQ(memories.Status[kMemorySM].Total, 0);
  EXPECT_EQ(memories.Status[kMemoryRC].Used, 0);
  // Memories up to kMemoryON count as read even when they hold no entry, and those after it do
  // not.
  for (int m = 0; m < kMemoryCount; ++m) {
    EXPECT_EQ(memories.Status[static_cast<size_t>(m)].Read, m <= kMemoryON) << m;
    // Nothing of the phone has been seen: a send must not delete unasked.
    EXPECT_EQ(memories.Status[static_cast<size_t>(m)].SeenUpTo, 0) << m;
  }
  EXPECT_TRUE(MemoryInSet(memories.SupportedMemories, kMemorySM));
  EXPECT_TRUE(MemoryInSet(memories.SupportedMemories, kMemoryMC));
  EXPECT_TRUE(MemoryInSet(memories.SupportedMemories, kMemoryRC));
  // Only memories that hold a local entry are added to the supported set, and ME has none here.
  EXPECT_FALSE(MemoryInSet(memories.SupportedMemories, kMemoryME));
}

TEST(PhonebookViewMemoriesTest, HonoursTheSkipSettings) {
  // The order of the result is part of the check. With both settings on, ON and FD drop out and
  // the other two keep their order.
  EXPECT_EQ(PhonebookViewMemories(false, false),
            (std::vector<int>{kMemoryON, kMemoryME, kMemoryFD, kMemorySM}));
  EXPECT_EQ(PhonebookViewMemories(true, true), (std::vector<int>{kMemoryME, kMemorySM}));
}

}  // namespace
}  // namespace kavlor
