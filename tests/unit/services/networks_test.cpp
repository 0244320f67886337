/*
 * Checks the network code found in a label, the label made for a known network, and the two kinds
 * of network list. One list is ordered by country and code, the other by position. The edit tests
 * start from a small list of preferred networks and call ApplyPreferredOperator() with a label and
 * a position as typed, then look at both the outcome and the list.
 */
#include "services/networks.h"

#include <gtest/gtest.h>

#include "encoding/code_page_1250.h"
#include "texts/message_texts.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

struct CodeCase {
  std::string name;
  std::string text;
  int32_t code;
};

class NetworkCodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(NetworkCodeTest, TakesTheLastFiveDigitGroup) {
  EXPECT_EQ(NetworkCodeFromText(Utf8ToCp1250(GetParam().text)), GetParam().code);
}

// A group counts only if it has exactly five digits: 123456 holds no code, not even its last five
// digits, and the result is then 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkCodeTest,
    testing::Values(CodeCase{"Label", "Česká republika <EUROTEL - CZ> 23002", 23002},
                    CodeCase{"EndsInSixDigits", "Síť 123456", 0},
                    CodeCase{"OnlyGroupInTheMiddle", "a 23003 b 1234 c", 23003},
                    CodeCase{"LastGroupWins", "23001 23002", 23002},
                    CodeCase{"WholeText", "26201", 26201},
                    CodeCase{"ThirteenDigits", "1234567890123", 0}, CodeCase{"None", "EUROTEL", 0},
                    CodeCase{"Empty", "", 0}),
    CaseName());

TEST(KnownNetworkLabel, CountryNameCodeAndCut) {
  EXPECT_EQ(KnownNetworkLabel({0, 0, "EUROTEL - CZ", 23002}),
            Utf8ToCp1250("Česká republika <EUROTEL - CZ> 23002"));
  // Uncut, the label would have 15 + 1 + 26 + 1 + 5 = 48 characters, counting the angle brackets
  // with the name.
  EXPECT_EQ(KnownNetworkLabel({0, 0, "A VERY LONG NETWORK NAME", 23002}).size(), 39u);
}

TEST(NetworkList, OrdersByCountryThenCodeAndRefusesDuplicates) {
  NetworkList list(NetworkList::Order::ByCountry);
  EXPECT_TRUE(list.Insert({0, 0, "SK", 23101}));
  EXPECT_TRUE(list.Insert({0, 0, "CZ3", 23003}));
  EXPECT_TRUE(list.Insert({0, 0, "CZ1", 23001}));
  EXPECT_TRUE(list.Insert({0, 0, "Unknown", 99901}));
  // The same code under another name is a duplicate. Position 0 repeats in the entries above
  // without harm, since this order does not use it as a key.
  EXPECT_FALSE(list.Insert({0, 0, "again", 23001}));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].Code, 23001);
  EXPECT_EQ(list[1].Code, 23003);
  EXPECT_EQ(list[2].Code, 99901);  // "Neznámá země" sorts as a name
  EXPECT_EQ(list[3].Code, 23101);
  EXPECT_EQ(list[0].Name, "CZ1");
}

class PreferredEditTest : public testing::Test {
 protected:
  void SetUp() override {
    known.Insert({0, 0, "EUROTEL - CZ", 23002});
    // Positions 1 and 3 are taken, which leaves a gap at 2 and makes 4 the next free one after
    // that.
    preferred.Insert({1, 0, "A", 23001});
    preferred.Insert({3, 0, "B", 26201});
  }
  NetworkList known{NetworkList::Order::ByCountry};
  NetworkList preferred{NetworkList::Order::ByPosition};
};

TEST_F(PreferredEditTest, AddsAtTheFirstFreePositionWithTheKnownName) {
  // A blank position asks for the first free one. Code 23002 is in the known list, so its name
  // there replaces the typed "xx 23002".
  EXPECT_EQ(ApplyPreferredOperator(preferred, &known, "xx 23002", " ", std::nullopt, false),
            PreferredOutcome::Applied);
  const NetworkEntry* added = FindPreferred(preferred, 2);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Name, "EUROTEL - CZ");
  EXPECT_EQ(added->Code, 23002);
  EXPECT_EQ(FirstFreePosition(preferred), 4);
}

TEST_F(PreferredEditTest, AskesBeforeOverwritingAndRefusesLabelsWithoutCode) {
  EXPECT_EQ(ApplyPreferredOperator(preferred, &known, "Moje 23110", "3", std::nullopt, false),
            PreferredOutcome::NeedsOverwrite);
  // Asking leaves the list as it was; the change happens in the second call, with the overwrite
  // flag set.
  EXPECT_EQ(FindPreferred(preferred, 3)->Code, 26201);
  EXPECT_EQ(ApplyPreferredOperator(preferred, &known, "Moje 23110", "3", std::nullopt, true),
            PreferredOutcome::Applied);
  EXPECT_EQ(FindPreferred(preferred, 3)->Code, 23110);
  // A code missing from the known list keeps the typed label, digits included, as its name.
  EXPECT_EQ(FindPreferred(preferred, 3)->Name, "Moje 23110");
  EXPECT_EQ(preferred.size(), 2u);
  EXPECT_EQ(ApplyPreferredOperator(preferred, &known, "EUROTEL", "", std::nullopt, false),
            PreferredOutcome::Refused);
  EXPECT_EQ(ApplyPreferredOperator(preferred, &known, "23002", "x", std::nullopt, false),
            PreferredOutcome::BadPosition);
  EXPECT_EQ(MessageText(38), Utf8ToCp1250("Název musí obsahovat pětimístné číslo sítě!"));
}

// The argument 1 before the flag is the position being edited. Moving to 5 removes the entry from
// 1, so the size stays 2.
TEST_F(PreferredEditTest, EditingMovesTheEntry) {
  // Its own position needs no question.
  EXPECT_EQ(ApplyPreferredOperator(preferred, &known, "23002", "1", 1, false),
            PreferredOutcome::Applied);
  EXPECT_EQ(FindPreferred(preferred, 1)->Code, 23002);
  EXPECT_EQ(ApplyPreferredOperator(preferred, &known, "23002", "5", 1, false),
            PreferredOutcome::Applied);
  EXPECT_EQ(FindPreferred(preferred, 1), nullptr);
  EXPECT_EQ(FindPreferred(preferred, 5)->Code, 23002);
  EXPECT_EQ(preferred.size(), 2u);
}

}  // namespace
}  // namespace kavlor
