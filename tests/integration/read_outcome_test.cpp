// Every read a backup makes tells a refusal and a silent phone from an empty
// phone: the same read against the refusing, the silent and the empty
// simulated phone.
#include <functional>
#include <optional>

#include "integration/sim_fixture.h"
#include "services/cards_calendar.h"
#include "services/networks.h"
#include "services/phonebook.h"
#include "services/sms.h"
#include "services/status.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

// Runs each backup read against a phone that refuses one chosen command, one that stops answering
// and one started from the empty seed, and compares only the outcome. A table row names the read,
// the command to refuse and the outcome due from the empty phone. Thin wrappers give the reads one
// signature and own the containers they fill. Faults are switched on after the connection is up,
// so they meet the read and not the initialisation.
struct ReadCase {
  const char* name;
  const char* refused;  // the command the phone answers with ERROR
  ReadOutcome onEmptyPhone;
  std::function<ReadOutcome(PhoneLink&)> read;
};

ReadOutcome ReadSm(PhoneLink& link) {
  EntryList list(EntryOrder::ByMemory);
  PhoneMemories memories;
  return ReadPhonebookMemory(link, list, kMemorySM, memories);
}

ReadOutcome ReadSms(PhoneLink& link) {
  SmsList list;
  return ReadAllSms(link, list);
}

ReadOutcome ReadCalendar(PhoneLink& link) {
  PhoneObjects objects(link);
  std::optional<CalendarList> calendar;
  return ReadAllCalendar(objects, calendar);
}

ReadOutcome ReadCards(PhoneLink& link) {
  PhoneObjects objects(link);
  ContactList contacts;
  return ReadAllCards(objects, contacts);
}

ReadOutcome ReadPreferred(PhoneLink& link) {
  NetworkLists lists;
  return ReadPreferredOperators(link, lists);
}

ReadOutcome ReadInfo(PhoneLink& link) {
  DeviceInfo info;
  return ReadDeviceInfo(link, info);
}

// A read of several commands can fail at different points: SmsMemories refuses the opening query
// of ReadSms, SmsListing a command sent only after a memory has been selected.
const ReadCase kCases[] = {
    {"PhonebookMemorySelection", "AT+CPBS=\"SM\"", ReadOutcome::Empty, ReadSm},
    {"PhonebookPosition", "AT+CPBR=1", ReadOutcome::Empty, ReadSm},
    {"SmsMemories", "AT+CPMS=?", ReadOutcome::Empty, ReadSms},
    {"SmsListing", "AT^SMGL=4", ReadOutcome::Empty, ReadSms},
    {"CalendarSlot", "AT^SBNR=\"VCS\"", ReadOutcome::Empty, ReadCalendar},
    {"CardSlot", "AT^SBNR=\"VCF\"", ReadOutcome::Empty, ReadCards},
    {"PreferredOperators", "AT^SPLR=1", ReadOutcome::Empty, ReadPreferred},
    // The identity of an empty phone is still there.
    {"Battery", "AT+CBC", ReadOutcome::Done, ReadInfo},
};

class ReadOutcomeTest : public SimLinkTest, public ::testing::WithParamInterface<ReadCase> {
 protected:
  // The seed has to be set before the start, as the options are moved into the simulator. Callers
  // assert the result because link() dereferences a pointer that stays null when the simulator
  // fails to start.
  bool Start(phonesim::Seed seed = phonesim::Seed::kDemo) {
    phonesim::Options options;
    options.Seeding = seed;
    return StartPhone(std::move(options)) && Connect();
  }
};

TEST_P(ReadOutcomeTest, ARefusalIsNeverAnEmptyRead) {
  ASSERT_TRUE(Start());
  const std::string refused = GetParam().refused;
  phone().ChangeSwitches([&](phonesim::Switches& s) { s.ErrorFor = refused; });
  EXPECT_EQ(GetParam().read(link()), ReadOutcome::Refused);
}

TEST_P(ReadOutcomeTest, ASilentPhoneIsNotAnswered) {
  ASSERT_TRUE(Start());
  phone().ChangeSwitches([](phonesim::Switches& s) { s.NoAnswer = true; });
  EXPECT_EQ(GetParam().read(link()), ReadOutcome::NotAnswered);
}

TEST_P(ReadOutcomeTest, AnEmptyPhoneIsEmpty) {
  ASSERT_TRUE(Start(phonesim::Seed::kEmpty));
  EXPECT_EQ(GetParam().read(link()), GetParam().onEmptyPhone);
  EXPECT_TRUE(ui.Errors.empty());
}

// Three tests over eight rows make 24 runs; a new row is picked up without further change.
INSTANTIATE_TEST_SUITE_P(Reads, ReadOutcomeTest, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace kavlor::testing
