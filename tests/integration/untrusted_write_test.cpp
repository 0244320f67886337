// A write or a send whose answer is not its own (another command's answer
// came first) is never sent again. It is done only when the phone says so
// after all: a phonebook position read back, or for a message the prompt
// and the answer after its data, which are its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "integration/sim_fixture.h"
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
     true},
    {"PhonebookDelete", "AT+CPBW=3",
     [](PhoneLink& link) { return SelectMemory(link, kMemorySM) && DeleteEntry(link, 3); }, true},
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
