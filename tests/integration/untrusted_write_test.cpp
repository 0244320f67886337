// A write or a send whose answer is not its own (another command's answer
// came first) is never sent again. It is done only when the phone says so
// after all: what it holds read back (a phonebook position, a preferred
// operator, a lock, a forwarding), or for a message the prompt and the
// answer after its data, which are its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "integration/sim_fixture.h"
#include "services/networks.h"
#include "services/phonebook.h"
#include "services/security.h"
#include "services/sms.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

struct WriteCase {
  const char* name;
  const char* command;  // the command the stale answer comes before
  std::function<bool(PhoneLink&)> write;
  bool done;  // what the write reports
  const char* readBack = nullptr;  // the read that settles it, where there is one
};

const WriteCase kWrites[] = {
    {"PhonebookEntry", "AT+CPBW=3,",
     [](PhoneLink& link) {
       PhonebookEntry entry;
       entry.Memory = kMemorySM;
       entry.Index = 3;
       entry.Number = "+420603123456";
       entry.Name = "Jana";
       return SelectMemory(link, kMemorySM) && WriteEntry(link, entry);
     },
     true, "AT+CPBR=3"},
    {"PhonebookDelete", "AT+CPBW=3",
     [](PhoneLink& link) { return SelectMemory(link, kMemorySM) && DeleteEntry(link, 3); }, true,
     "AT+CPBR=3"},
    {"PreferredOperator", "AT^SPLW=2",
     [](PhoneLink& link) {
       NetworkLists lists;
       lists.Preferred.emplace(NetworkList::Order::ByPosition);
       lists.Preferred->Insert({1, 0, "", 23001});
       lists.Preferred->Insert({2, 0, "", 23002});
       return WritePreferredOperators(link, lists);
     },
     true, "AT^SPLR=2,2"},
    {"Lock", "AT+CLCK=\"AO\",1",
     [](PhoneLink& link) { return SetLock(link, 4, 1, true, "0000"); }, true,
     "AT+CLCK=\"AO\",2"},
    {"Forwarding", "AT+CCFC=2,3",
     [](PhoneLink& link) { return SetForward(link, 2, 1, 3, "+420603123456", 20); }, true,
     "AT+CCFC=2,2"},
    {"SentMessage", "AT+CMGS",
     [](PhoneLink& link) { return SendOrStoreSms(link, true, "Ahoj", "+420601234567", "", {}); },
     true},
    {"StoredMessage", "AT+CMGW",
     [](PhoneLink& link) { return SendOrStoreSms(link, false, "Ahoj", "+420601234567", "", {}); },
     true},
    {"Call", "ATD", [](PhoneLink& link) { return Dial(link, "603123456"); }, false},
};

class UntrustedWriteTest : public SimLinkTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(UntrustedWriteTest, IsSentOnceAndNotConfirmed) {
  const WriteCase& c = GetParam();
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  phone().ChangeSwitches([&](phonesim::Switches& s) {
    s.StaleBefore = c.command;
    s.DamageTimes = 0;
  });
  phone().ClearCommands();
  EXPECT_EQ(c.write(link()), c.done);
  const std::vector<std::string> sent = phone().Commands();
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [&](const std::string& line) { return line.rfind(c.command, 0) == 0; }),
            1);
  EXPECT_TRUE(link().Connected);
}

// The same writes when the read-back is refused: nothing says the phone
// took them.
TEST_P(UntrustedWriteTest, IsNotConfirmedWhenTheReadBackCannotSay) {
  const WriteCase& c = GetParam();
  if (c.readBack == nullptr) GTEST_SKIP() << "nothing to read back";
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  phone().ChangeSwitches([&](phonesim::Switches& s) {
    s.StaleBefore = c.command;
    s.DamageTimes = 0;
    s.ErrorFor = c.readBack;
  });
  phone().ClearCommands();
  EXPECT_FALSE(c.write(link()));
  const std::vector<std::string> sent = phone().Commands();
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [&](const std::string& line) { return line.rfind(c.command, 0) == 0; }),
            1);
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [&](const std::string& line) { return line.rfind(c.readBack, 0) == 0; }),
            1);
}

class ReadBackTest : public SimLinkTest {};

// Where the read-back finds something else, the write is not confirmed.
TEST_F(ReadBackTest, AnEntryTheReadBackDoesNotFindIsNotConfirmed) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  phone().ChangeSwitches([](phonesim::Switches& s) {
    s.StaleBefore = "AT+CPBW=3,";
    s.ErrorFor = "AT+CPBR=3";
  });
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Index = 3;
  entry.Number = "+420603123456";
  entry.Name = "Jana";
  ASSERT_TRUE(SelectMemory(link(), kMemorySM));
  EXPECT_FALSE(WriteEntry(link(), entry));
}

INSTANTIATE_TEST_SUITE_P(Writes, UntrustedWriteTest, ::testing::ValuesIn(kWrites), CaseName());

}  // namespace
}  // namespace kavlor::testing
