// What kavlor does when the phone refuses or falls silent: a refused value
// shows as unknown, a refused or cut listing fails with its message and
// exit 1, and nothing is written from it.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

struct FaultCase {
  const char* name;
  std::vector<std::string> phone;  // the simulator's switches
  std::vector<std::string> command;
  int exit;
  const char* said;  // in the output or the error text
};

const FaultCase kFaults[] = {
    {"RefusedBatteryIsUnknown", {"--error-for", "AT+CBC"}, {"info"}, 0, "Kapacita baterie: ?"},
    {"RefusedSignalIsUnknown", {"--error-for", "AT+CSQ"}, {"info"}, 0, "Intenzita signálu: ?"},
    {"RefusedListingIsNoEmptyList",
     {"--profile", "generic", "--error-for", "AT+CMGL"},
     {"sms", "list"},
     1,
     "Zprávy SMS: telefon čtení odmítl"},
    {"RefusedPositionFailsTheRead",
     {"--error-for", "AT+CPBR=1"},
     {"phonebook", "read", "--memory", "SM"},
     1,
     "Paměť SM: telefon čtení odmítl"},
    // Connecting takes eight commands, the calendar's catalogue one more.
    {"SilentCalendarIsNoFile",
     {"--silent-after", "10"},
     {"calendar", "read", "--output", "kalendar.vcs"},
     1,
     "Kalendář: telefon neodpověděl"},
    // Three cards are read, the fourth is never answered.
    {"SilentCardsAreNoFile",
     {"--silent-after", "12"},
     {"cards", "read", "--output", "vizitky.vcf"},
     1,
     "Vizitky: telefon neodpověděl"},
    {"SilentLockChangeIsNoSuccess",
     {"--silent-after", "8"},
     {"lock", "CS", "off"},
     1,
     "Požadavek nelze nastavit"},
};

class PhoneFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PhoneFaultTest, FailsCleanlyOrShowsTheRightData) {
  const FaultCase& c = GetParam();
  TempFolder home;
  Phonesim phone(c.phone);
  std::vector<std::string> argv{KavlorPath(), "--device", phone.Device()};
  const auto isOutput = [](const std::string& arg) {
    return arg == "kalendar.vcs" || arg == "vizitky.vcf";
  };
  for (const std::string& arg : c.command) argv.push_back(isOutput(arg) ? home / arg : arg);
  const Outcome o = RunProgram(argv, {.env = {{"KAVLOR_HOME", home.Path()}}});
  EXPECT_EQ(o.exit, c.exit) << o.out << o.err;
  EXPECT_NE((o.out + o.err).find(c.said), std::string::npos) << o.out << o.err;
  EXPECT_FALSE(std::filesystem::exists(home / "kalendar.vcs"));
  EXPECT_FALSE(std::filesystem::exists(home / "vizitky.vcf"));
}

INSTANTIATE_TEST_SUITE_P(Faults, PhoneFaultTest, ::testing::ValuesIn(kFaults), CaseName());

}  // namespace
}  // namespace kavlor::testing
