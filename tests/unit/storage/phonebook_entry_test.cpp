/*
 * Checks the table of phone memories and the sorted list that holds phonebook entries. The table
 * gives each memory a code and a rank, and the sort orders use the rank, not the memory's number.
 * The list keeps its order on every insert, while a key changed through At needs a Resort
 * afterwards. Lookups go by memory and index together, because the same index may occur in several
 * memories.
 */
#include "storage/phonebook_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "unit/services/make_entry.h"

namespace kavlor {
namespace {

TEST(MemoryTable, CodesAndOrdersFollowTheTable) {
  const char* codes[] = {"FD", "SM", "ME", "AD", "ON", "DC", "LD", "MC", "RC"};
  // The rank of each memory in the order of codes above; ON comes first with 1 and AD last with 9.
  const int orders[] = {2, 4, 3, 9, 1, 7, 8, 5, 6};
  for (int m = 0; m < kMemoryCount; ++m) {
    EXPECT_EQ(MemoryCode(m), codes[m]);
    EXPECT_EQ(MemoryOfCode(codes[m]), m);
    EXPECT_EQ(MemoryOrder(m), orders[m]);
  }
  // Codes must match exactly, in case and in length; anything else gives -1.
  EXPECT_EQ(MemoryOfCode("sm"), -1);
  EXPECT_EQ(MemoryOfCode("S"), -1);
  // The memories are numbered 0 to 8, so 9 is the first number outside and gives an empty code.
  EXPECT_EQ(MemoryCode(9), "");
  EXPECT_EQ(Memory(kMemoryME).NameText, 82);
}

struct OrderCase {
  const char* label;
  EntryOrder order;
  PhonebookEntry a;  // sorts first
  PhonebookEntry b;
};

class EntryOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(EntryOrderTest, FirstSortsBeforeSecond) {
  const auto& c = GetParam();
  // Checked both ways round, so a comparison that always answers "less" would fail.
  EXPECT_LT(CompareEntries(c.order, c.a, c.b), 0);
  EXPECT_GT(CompareEntries(c.order, c.b, c.a), 0);
  EntryList list(c.order);
  // The later entry goes in first, so the right order can only come from sorting.
  list.Insert(c.b);
  list.Insert(c.a);
  EXPECT_EQ(list[0], c.a);
}

// By memory, names compare with a to z folded, so Jan and JAN are equal and the index decides. By
// name, raw bytes decide: "Bob" comes before "adam" because 0x42 is below 0x61, and 0xE8 must
// count as a high value, not a negative one. Equal names fall back on the memory's rank, ME (3)
// before SM (4). In the index order MC (5) precedes DC (7) even with a higher index. Numbers
// compare as text, so '+' comes before '6'.
INSTANTIATE_TEST_SUITE_P(
    Orders, EntryOrderTest,
    testing::Values(
        // ON (order 1) before SM (order 4) whatever the names.
        OrderCase{"MemoryFirst", EntryOrder::ByMemory, MakeEntry(kMemoryON, 9, "Zuzana"),
                  MakeEntry(kMemorySM, 1, "Adam")},
        OrderCase{"MemoryNameFoldsAsciiCase", EntryOrder::ByMemory, MakeEntry(kMemorySM, 5, "adam"),
                  MakeEntry(kMemorySM, 1, "Bob")},
        // Only a..z fold: 0xE8 (c caron) stays above every ASCII letter.
        OrderCase{"MemoryNameKeepsCzechLetters", EntryOrder::ByMemory,
                  MakeEntry(kMemorySM, 1, "Zdena"),
                  MakeEntry(kMemorySM, 2,
                            "\xE8"
                            "ernik")},
        OrderCase{"MemoryThenIndex", EntryOrder::ByMemory, MakeEntry(kMemorySM, 1, "Jan"),
                  MakeEntry(kMemorySM, 2, "JAN")},
        OrderCase{"NameByBytes", EntryOrder::ByName, MakeEntry(kMemoryON, 1, "Bob"),
                  MakeEntry(kMemoryON, 1, "adam")},
        OrderCase{"NameHighBytesLast", EntryOrder::ByName, MakeEntry(kMemoryON, 1, "z"),
                  MakeEntry(kMemoryON, 1, "\xE8")},
        OrderCase{"NameThenMemory", EntryOrder::ByName, MakeEntry(kMemoryME, 7, "Jan"),
                  MakeEntry(kMemorySM, 1, "Jan")},
        OrderCase{"MemoryIndexBeforeName", EntryOrder::ByMemoryIndex,
                  MakeEntry(kMemoryMC, 1, "Zuzana"), MakeEntry(kMemoryMC, 2, "Adam")},
        OrderCase{"MemoryIndexMemoryFirst", EntryOrder::ByMemoryIndex, MakeEntry(kMemoryMC, 9, "A"),
                  MakeEntry(kMemoryDC, 1, "A")},
        OrderCase{"NumberFirst", EntryOrder::ByNumber, MakeEntry(kMemorySM, 9, "Zuzana", "+420"),
                  MakeEntry(kMemoryON, 1, "Adam", "601")},
        OrderCase{"NumberThenName", EntryOrder::ByNumber, MakeEntry(kMemorySM, 9, "Adam", "601"),
                  MakeEntry(kMemoryON, 1, "Bob", "601")}),
    [](const testing::TestParamInfo<OrderCase>& param) { return std::string(param.param.label); });

TEST(EntryList, EqualKeysKeepInsertionOrder) {
  EntryList list(EntryOrder::ByMemory);
  // These differ only in the number, which this order does not look at. The list keeps both, and
  // the lookup finds the one inserted first.
  auto first = MakeEntry(kMemorySM, 3, "Jan", "1");
  auto second = MakeEntry(kMemorySM, 3, "Jan", "2");
  list.Insert(first);
  list.Insert(second);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Number, "1");
  EXPECT_EQ(list[1].Number, "2");
  EXPECT_EQ(list.FindEntry(kMemorySM, 3), 0);
}

TEST(EntryList, FindEntryMatchesMemoryAndIndex) {
  EntryList list;
  list.Insert(MakeEntry(kMemorySM, 4, "A"));
  list.Insert(MakeEntry(kMemoryME, 4, "B"));
  EXPECT_EQ(list[list.FindEntry(kMemoryME, 4)].Name, "B");
  EXPECT_EQ(list.FindEntry(kMemoryFD, 4), -1);
  EXPECT_EQ(list.FindEntry(kMemorySM, 5), -1);
}

TEST(EntryList, FirstFreeIndexFillsTheFirstGap) {
  EntryList list;
  EXPECT_EQ(list.FirstFreeIndex(kMemorySM), 1);
  // Leaves index 3 free in SM. The ME entry at 3 must not fill that gap, and ME itself still has 1
  // free.
  for (int i : {1, 2, 4}) list.Insert(MakeEntry(kMemorySM, i, "x"));
  list.Insert(MakeEntry(kMemoryME, 3, "other memory"));
  EXPECT_EQ(list.FirstFreeIndex(kMemorySM), 3);
  list.Insert(MakeEntry(kMemorySM, 3, "x"));
  EXPECT_EQ(list.FirstFreeIndex(kMemorySM), 5);
  EXPECT_EQ(list.FirstFreeIndex(kMemoryME), 1);
}

TEST(EntryList, HoldsAtMostTheLimit) {
  EntryList list(EntryOrder::ByMemoryIndex);
  for (size_t i = 0; i < kMaxListItems; ++i) {
    // The indexes repeat after 30000, which the list allows, since it does not require them to be
    // unique.
    ASSERT_GE(list.Insert(MakeEntry(kMemoryME, static_cast<int>(i % 30000), "n")), 0);
  }
  // ON would sort before everything in the list. When full, the list refuses the new entry and
  // does not push out the last one.
  EXPECT_EQ(list.Insert(MakeEntry(kMemoryON, 1, "ignored")), -1);
  EXPECT_EQ(list.size(), kMaxListItems);
  EXPECT_EQ(list.FindEntry(kMemoryON, 1), -1);
}

TEST(EntryList, ResortAfterKeyChangeAndCounts) {
  EntryList list(EntryOrder::ByNumber);
  list.Insert(MakeEntry(kMemorySM, 1, "A", "1"));
  list.Insert(MakeEntry(kMemoryME, 2, "B", "2"));
  // Changing the sort key in place leaves the list unsorted until Resort; with 3 against 2 the
  // entry then moves behind B.
  list.At(0).Number = "3";
  list.Resort();
  EXPECT_EQ(list[0].Name, "B");
  const auto counts = list.CountByMemory();
  EXPECT_EQ(counts[kMemorySM], 1);
  EXPECT_EQ(counts[kMemoryME], 1);
  EXPECT_EQ(counts[kMemoryFD], 0);
  list.Remove(0);
  list.Remove(7);  // outside: nothing
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace kavlor
