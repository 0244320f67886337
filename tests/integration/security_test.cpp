// Codes, locks, forwarding and calls over the real channel against the
// simulated phone.
#include "services/security.h"

#include <sstream>

#include "integration/phone_fixture.h"
#include "link/trace.h"
#include "services/phonebook.h"

namespace kavlor::testing {
namespace {

// Drives PIN entry, locks, call forwarding and dialling through the real link and checks both
// ends: the command lines the phone received, and the results, errors and time-out left on the
// link. A test gets its connected phone from Ready(), sets the SIM state or a fault switch where
// it needs one, calls the services and reads the command log, clearing it where earlier commands
// would disturb the comparison. The phone keeps its state within a test, so later steps depend on
// what earlier ones changed.
class SecurityTest : public PhoneTest {};

TEST_F(SecurityTest, PinStateIsAskedOfThePhoneEveryTime) {
  ASSERT_TRUE(Ready());
  EXPECT_EQ(QueryPinState(link()), kPinNone);
  EXPECT_EQ(phone().Commands(), (std::vector<std::string>{"AT+CPIN?"}));

  SetSim(phonesim::SimState::kPin);
  EXPECT_EQ(QueryPinState(link()), kSimPin);

  // A fixed-dialling write wants PIN2: the error names it, and "SIM PIN2"
  // is not taken for "SIM PIN".
  SetSim(phonesim::SimState::kReady);
  PhonebookEntry entry;
  entry.Memory = kMemoryFD;
  entry.Index = 3;
  entry.Name = "Servis";
  entry.Number = "+420601000000";
  EXPECT_FALSE(WriteOneEntry(link(), entry));
  phone().ClearCommands();
  // The SIM is ready, which alone would give kPinNone as above, so kSimPin2 has to come from the
  // write refused just before. The query is sent all the same.
  EXPECT_EQ(QueryPinState(link()), kSimPin2);
  EXPECT_EQ(Sent("AT+CPIN"), (std::vector<std::string>{"AT+CPIN?"}));
  EXPECT_TRUE(EnterPin(link(), "4321"));
  EXPECT_TRUE(WriteOneEntry(link(), entry));
}

TEST_F(SecurityTest, AnAcceptedPinIsNotWantedAgainAfterATimeOut) {
  ASSERT_TRUE(Ready());
  SetSim(phonesim::SimState::kPin);
  PhonebookEntry entry;
  EXPECT_EQ(ReadEntry(link(), kMemorySM, 1, entry), ReadOutcome::Refused);
  EXPECT_EQ(QueryPinState(link()), kSimPin);
  EXPECT_TRUE(EnterPin(link(), "1234"));
  phone().ChangeSwitches([](phonesim::Switches& s) { s.NoAnswer = true; });
  // The silent phone gives no fresh state, so a PIN demand remembered from the refused read would
  // show here. kPinNone means the accepted PIN cleared it, while the link's outcome still reports
  // the silence.
  EXPECT_EQ(QueryPinState(link()), kPinNone);
  EXPECT_EQ(link().Outcome(), ReadOutcome::NotAnswered);
}

TEST_F(SecurityTest, APukAndItsNewPinGoAsTwoQuotedValues) {
  ASSERT_TRUE(Ready());
  SetSim(phonesim::SimState::kPuk);
  EXPECT_EQ(QueryPinState(link()), kSimPuk);
  phone().ClearCommands();
  EXPECT_TRUE(EnterPin(link(), "12345678", "4321"));
  EXPECT_EQ(phone().Commands(), (std::vector<std::string>{"AT+CPIN=\"12345678\",\"4321\""}));
  // The phone's own SIM data is checked because an accepted command alone would not show that the
  // second value became the PIN.
  EXPECT_EQ(Sim().Sim, phonesim::SimState::kReady);
  EXPECT_EQ(Sim().Pin, "4321");
  EXPECT_EQ(Sim().PukTries, 10);
}

struct LockCase {
  const char* name;
  int facility;
  // Not the number sent: for facility 4, class 0 goes out as 1 and class 1 as 2. The PIN lock row
  // passes 2, yet its command has no class and its query asks for 1.
  int callClass;
  bool on;
  const char* password;
  const char* line;
  const char* readBack;  // the query that confirms an accepted change
};

TEST_F(SecurityTest, LockCommandLines) {
  ASSERT_TRUE(Ready());
  const LockCase cases[] = {
      // No password: no comma after the mode of a lock ...
      {"KeyboardOff", 0, 0, false, "", "AT+CLCK=\"CS\",0", "AT+CLCK=\"CS\",2,,1"},
      // ... while a barring keeps its empty password field and the class.
      {"BarringOffNoPassword", 4, 0, false, "", "AT+CLCK=\"AO\",0,,1", nullptr},
      {"BarringOnForData", 4, 1, true, "0000", "AT+CLCK=\"AO\",1,\"0000\",2",
       "AT+CLCK=\"AO\",2,,2"},
      {"PinLockOff", 2, 2, false, "1234", "AT+CLCK=\"SC\",0,\"1234\"", "AT+CLCK=\"SC\",2,,1"},
      {"WrongPhonePassword", 1, 0, true, "9999", "AT+CLCK=\"PS\",1,\"9999\"", nullptr},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    phone().ClearCommands();
    // A null readBack stands for a change that must fail, and then no confirming query may follow.
    EXPECT_EQ(SetLock(link(), c.facility, c.callClass, c.on, c.password), c.readBack != nullptr);
    // A refusal before puts the set-up sequence in front.
    std::vector<std::string> lines{c.line};
    if (c.readBack) lines.push_back(c.readBack);
    EXPECT_EQ(Sent("AT+CLCK"), lines);
    EXPECT_EQ(link().ResponseTimeout, kDefaultResponseTimeout);
    EXPECT_FALSE(link().QuietErrors);
  }
  // Refusals are quiet: the lock dialog shows its own text.
  EXPECT_TRUE(ui.Errors.empty());
  phone().ClearCommands();
  // The answers rest on the table's changes: facility 4 was switched on for class 1 alone, so
  // class 1 is active and class 0 is not, and the PIN lock was switched off.
  EXPECT_FALSE(QueryLock(link(), 0, 0));
  EXPECT_TRUE(QueryLock(link(), 4, 1));
  EXPECT_FALSE(QueryLock(link(), 4, 0));
  EXPECT_FALSE(QueryLock(link(), 2, 0));
  EXPECT_EQ(Sent("AT+CLCK"),
            (std::vector<std::string>{"AT+CLCK=\"CS\",2,,1", "AT+CLCK=\"AO\",2,,2",
                                      "AT+CLCK=\"AO\",2,,1", "AT+CLCK=\"SC\",2,,1"}));
}

TEST_F(SecurityTest, ForwardingPerReasonAndClass) {
  ASSERT_TRUE(Ready());
  // "Neodpovídám" installed for data calls.
  EXPECT_TRUE(SetForward(link(), 2, 1, 3, "+420 603 123 456", 20));
  // The blanks leave the number, class 1 is sent as 2 and the time of 20 comes last. The second
  // line is SetForward's own query to confirm the change.
  EXPECT_EQ(Sent("AT+CCFC"),
            (std::vector<std::string>{"AT+CCFC=2,3,+420603123456,,2,20", "AT+CCFC=2,2,,,2"}));
  const ForwardState data = QueryForward(link(), 2, 1);
  EXPECT_EQ(phone().Commands().back(), "AT+CCFC=2,2,,,2");
  EXPECT_TRUE(data.Active);
  EXPECT_EQ(data.Number, "+420603123456");
  EXPECT_EQ(data.Time, 20);
  EXPECT_FALSE(QueryForward(link(), 2, 0).Active);
  EXPECT_FALSE(QueryForward(link(), 0, 1).Active);
  phone().ClearCommands();
  EXPECT_TRUE(SetForward(link(), 2, 1, 0, "", 0));
  EXPECT_EQ(Sent("AT+CCFC"), (std::vector<std::string>{"AT+CCFC=2,0,,,2,0", "AT+CCFC=2,2,,,2"}));
  EXPECT_FALSE(QueryForward(link(), 2, 1).Active);
  // Enabling needs a number the network knows.
  EXPECT_FALSE(SetForward(link(), 1, 0, 1, "", 0));
  EXPECT_EQ(link().ResponseTimeout, kDefaultResponseTimeout);
}

TEST_F(SecurityTest, AChangeThePhoneNeverAnsweredIsNoSuccess) {
  ASSERT_TRUE(Ready());
  phone().ChangeSwitches([](phonesim::Switches& s) { s.NoAnswer = true; });
  EXPECT_FALSE(SetLock(link(), 4, 0, false, ""));
  // A time-out asks for a re-initialisation before the next command. Clearing the flag lets the
  // forwarding command itself meet the silence.
  link().ReinitPending = false;
  EXPECT_FALSE(SetForward(link(), 0, 0, 3, "+420603123456", 0));
}

TEST_F(SecurityTest, ServiceTimeoutsHoldForOneExchangeOnly) {
  ASSERT_TRUE(Ready());
  phone().ChangeSwitches([](phonesim::Switches& s) { s.NoAnswer = true; });
  struct Step {
    const char* name;
    std::function<void()> run;
    int64_t centis;
  };
  const Step steps[] = {
      {"Lock", [&] { QueryLock(link(), 2, 0); }, 500},
      {"Forward", [&] { QueryForward(link(), 0, 0); }, 500},
      {"Dial", [&] { Dial(link(), "112"); }, 800},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    link().ReinitPending = false;
    const int64_t start = clock.NowCentis();
    step.run();
    const int64_t waited = clock.NowCentis() - start;
    // The clock counts hundredths of a second. The margin of 100 allows for polling in steps but
    // not for a second wait: a lock query has to give up between 500 and 600, and two would take
    // 1000.
    EXPECT_GT(waited, step.centis);
    EXPECT_LT(waited, step.centis + 100);
    EXPECT_EQ(link().ResponseTimeout, kDefaultResponseTimeout);
  }
}

TEST_F(SecurityTest, DialHangUpAndForgetTheDialledNumbers) {
  ASSERT_TRUE(Ready());
  EXPECT_TRUE(Dial(link(), " +420 (603) 123-456 "));
  EXPECT_EQ(phone().Commands().back(), "ATD+420603123456;");
  EXPECT_EQ(Slots("DC").at(1).Number, "+420603123456");
  EXPECT_TRUE(HangUp(link()));
  EXPECT_EQ(phone().Commands().back(), "AT+CHUP");
  EXPECT_TRUE(DeleteDialledNumbers(link()));
  EXPECT_EQ(phone().Commands().back(), "AT^SDLD");
  EXPECT_TRUE(Slots("DC").empty());
  EXPECT_TRUE(Slots("LD").empty());
  EXPECT_FALSE(Slots("MC").empty());
}

TEST_F(SecurityTest, AGenericModemKeepsItsDialledNumbers) {
  ASSERT_TRUE(Ready(phonesim::Profile::kGeneric));
  EXPECT_TRUE(DeleteDialledNumbers(link()));
  EXPECT_TRUE(phone().Commands().empty());
}

TEST_F(SecurityTest, ValuesThatWouldChangeTheCommandAreRefused) {
  ASSERT_TRUE(Ready());
  EXPECT_FALSE(Dial(link(), "123;ATZ"));
  // A carriage return would end the dial command and turn the rest into a command of its own.
  EXPECT_FALSE(Dial(link(), "123\r\nAT+CPBW=1"));
  EXPECT_FALSE(SetForward(link(), 0, 0, 3, "123,,1,0\rAT", 0));
  EXPECT_FALSE(EnterPin(link(), "12\"34"));
  EXPECT_FALSE(EnterPin(link(), "12345678", "1\x1A"));
  EXPECT_FALSE(SetLock(link(), 2, 0, true, "1,2"));
  EXPECT_TRUE(phone().Commands().empty());
  EXPECT_EQ(ui.Errors.size(), 6u);
  EXPECT_EQ(ui.Errors[0], "Číslo obsahuje nepovolený znak: 123;ATZ");
  EXPECT_EQ(ui.Errors[3], "Kód smí obsahovat pouze číslice");
}

TEST_F(SecurityTest, CodesNeverReachTheTrace) {
  ASSERT_TRUE(Ready());
  std::ostringstream record;
  LinkTrace trace(record);
  link().SetTrace(&trace);
  SetSim(phonesim::SimState::kPuk);
  EXPECT_TRUE(EnterPin(link(), "12345678", "2468"));
  EXPECT_TRUE(SetLock(link(), 2, 0, false, "2468"));
  EXPECT_TRUE(SetLock(link(), 7, 0, true, "0000"));
  // The link outlives this local trace, so it must let go of the pointer before the test returns.
  link().SetTrace(nullptr);
  const std::string text = record.str();
  // The commands must be in the record, or the missing codes would prove nothing.
  EXPECT_NE(text.find("AT+CPIN="), std::string::npos);
  EXPECT_NE(text.find("AT+CLCK=\"AI\",1,"), std::string::npos);
  for (const char* secret : {"12345678", "2468", "0000"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
  }
}

}  // namespace
}  // namespace kavlor::testing
