// Networks and preferred operators over the real channel against the
// simulated phone.
#include "services/networks.h"

#include <gtest/gtest.h>

#include "integration/sim_fixture.h"
#include "sim/networks.h"
#include "sim/phone.h"

namespace kavlor::testing {
namespace {

// The tests share `lists` between calls, as the services do: what one read stores there, a later
// one may use. Start empties the command record, so expected commands begin with the service's
// own.
class NetworksTest : public SimLinkTest {
 protected:
  bool Start(phonesim::Profile profile = phonesim::Profile::kMaker) {
    if (!StartPhone(profile) || !Connect()) return false;
    phone().ClearCommands();
    return true;
  }
  // Alters the simulated phone's networks directly, before the service asks for them.
  template <class F>
  void Change(F&& change) {
    phone().WithPhone([&](phonesim::Phone& p) { change(*p.Get<phonesim::NetworksArea>()); });
  }
  NetworkLists lists;
};

TEST_F(NetworksTest, TheSearchGivesTheNetworkGroupsOnly) {
  ASSERT_TRUE(Start());
  const int saved = link().ResponseTimeout;
  ReadAvailableNetworks(link(), lists, 3000);
  // The search must leave the link's response time as it found it, or later commands would wait by
  // the wrong limit.
  EXPECT_EQ(link().ResponseTimeout, saved);
  ASSERT_TRUE(lists.Available);
  const NetworkList& available = *lists.Available;
  ASSERT_EQ(available.size(), 4u);
  EXPECT_EQ(available[0], (NetworkEntry{2, 0, "T-Mobile CZ", 23001}));
  EXPECT_EQ(available[3].Code, 23102);  // Slovensko after Česká republika
  // In the answer to AT+COPS=?, status 3 marks a forbidden network; it is listed all the same.
  EXPECT_EQ(available[3].Status, 3);
  EXPECT_EQ(phone().Commands(), std::vector<std::string>{"AT+COPS=?"});
}

TEST_F(NetworksTest, AGroupWithASmallCodeEndsTheWalk) {
  ASSERT_TRUE(Start());
  Change([](phonesim::NetworksArea& n) {
    // Code 99 ends the walk at the second group, so the valid 23003 behind it is not taken either
    // and one entry remains.
    n.Available = {{1, "A", "A", 23001}, {1, "B", "B", 99}, {1, "C", "C", 23003}};
  });
  ReadAvailableNetworks(link(), lists, 3000);
  ASSERT_EQ(lists.Available->size(), 1u);
}

TEST_F(NetworksTest, TheBuiltInNetworksDoNotOverrideThePhonesTable) {
  ASSERT_TRUE(Start());
  Change([](phonesim::NetworksArea& n) {
    // The phone's own name for 23002 must win, and of the two rows for 26201 the first is kept.
    // That leaves two networks from the phone, and two built-in ones make four.
    n.Known = {{23002, "EUROTEL PRAHA"}, {26201, "T-Mobile D"}, {26201, "twice"}};
  });
  ReadKnownNetworks(link(), lists);
  const NetworkList& known = *lists.Known;
  ASSERT_EQ(known.size(), 4u);
  EXPECT_EQ(known[0], (NetworkEntry{0, 0, "PAEGAS-CZ", 23001}));
  EXPECT_EQ(known[1].Name, "EUROTEL PRAHA");
  EXPECT_EQ(known[2].Name, "OSKAR - CZ");
  EXPECT_EQ(known[3].Name, "T-Mobile D");
}

TEST_F(NetworksTest, PreferredOperatorsAreNamedFromTheKnownNetworks) {
  ASSERT_TRUE(Start());
  // Has to come first: the preferred operators take their names from lists.Known.
  ReadKnownNetworks(link(), lists);
  ReadPreferredOperators(link(), lists);
  ASSERT_TRUE(lists.Preferred);
  ASSERT_EQ(lists.Preferred->size(), 3u);
  EXPECT_EQ((*lists.Preferred)[0], (NetworkEntry{1, 0, "T-Mobile CZ", 23001}));
  EXPECT_EQ((*lists.Preferred)[2], (NetworkEntry{3, 0, "A1", 23201}));
  // The range is asked first, and its limits 1 and 8 then go into a single read.
  EXPECT_EQ(phone().Commands(), (std::vector<std::string>{"AT+COPN", "AT^SPLR=?", "AT^SPLR=1,8"}));
}

TEST_F(NetworksTest, WritingSendsEveryPositionOfTheRange) {
  ASSERT_TRUE(Start());
  lists.Preferred.emplace(NetworkList::Order::ByPosition);
  // The names stay empty because only position and code are sent.
  lists.Preferred->Insert({1, 0, "", 23001});
  lists.Preferred->Insert({3, 0, "", 23002});
  WritePreferredOperators(link(), lists);
  // One query for the range, then all eight positions. Those without an entry go out without a
  // code, which clears them on the phone.
  EXPECT_EQ(phone().Commands(),
            (std::vector<std::string>{"AT^SPLW=?", "AT^SPLW=1,\"23001\"", "AT^SPLW=2",
                                      "AT^SPLW=3,\"23002\"", "AT^SPLW=4", "AT^SPLW=5", "AT^SPLW=6",
                                      "AT^SPLW=7", "AT^SPLW=8"}));
  phone().WithPhone([](phonesim::Phone& p) {
    EXPECT_EQ(p.Get<phonesim::NetworksArea>()->Preferred,
              (std::map<int, int>{{1, 23001}, {3, 23002}}));
  });
  EXPECT_TRUE(ui.Errors.empty());
}

TEST_F(NetworksTest, AnAbsurdRangeIsNotWalkedForHours) {
  ASSERT_TRUE(Start());
  // The phone claims two thousand million positions. The list is empty, so each position walked
  // would be one clearing command.
  Change([](phonesim::NetworksArea& n) { n.PreferredLast = 2000000000; });
  lists.Preferred.emplace(NetworkList::Order::ByPosition);
  WritePreferredOperators(link(), lists);
  // The 1 is the query for the range; the rest is held to kMaxPreferredPositions.
  EXPECT_EQ(phone().Commands().size(), 1u + kMaxPreferredPositions);
}

TEST_F(NetworksTest, TheGenericModemHasNoPreferredList) {
  ASSERT_TRUE(Start(phonesim::Profile::kGeneric));
  ReadKnownNetworks(link(), lists);
  ReadPreferredOperators(link(), lists);
  ReadAvailableNetworks(link(), lists, 3000);
  // Left unset, not empty, which tells a phone without such a list from one whose list has no
  // entries. The commands below show that AT^SPLR is not even tried.
  EXPECT_FALSE(lists.Preferred);
  EXPECT_FALSE(lists.Known->empty());
  // Its search result carries the access technology after each code.
  ASSERT_EQ(lists.Available->size(), 4u);
  EXPECT_EQ((*lists.Available)[0], (NetworkEntry{2, 0, "T-Mobile CZ", 23001}));
  EXPECT_EQ(phone().Commands(), (std::vector<std::string>{"AT+COPN", "AT+COPS=?"}));
}

}  // namespace
}  // namespace kavlor::testing
