// An independent AT client, Gammu (Debian's gammu), runs its jobs on
// kavlor-phonesim in both profiles: the simulated phone is one that other
// clients accept, so a misunderstanding shared by our client and our
// simulator cannot hide behind it.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"
#include "unit/texts/named_case.h"

namespace {

using kavlor::testing::Outcome;
using kavlor::testing::Phonesim;
using kavlor::testing::ReadFile;
using kavlor::testing::RunProgram;
using kavlor::testing::TempFolder;
using kavlor::testing::WriteFile;

// Each case starts its own simulated phone, points Gammu at the phone's device through a generated
// configuration file, runs one Gammu job and looks for expected pieces of text in what it prints.
// The cases are a table of profile, arguments and texts, so a new job needs only a new row.
// Nothing is shared between cases: the phone, its log and the configuration belong to one run. The
// phone must still be alive at the end, as its own exit code is checked too.
constexpr const char* kGammu = "/usr/bin/gammu";

struct GammuJob {
  const char* name;
  // Goes to the simulator's --profile, so it selects the phone that answers, not anything in
  // Gammu.
  const char* profile;
  std::vector<std::string> args;
  std::vector<std::string> printed;  // each must appear in what Gammu prints
};

class GammuOnPhonesim : public ::testing::TestWithParam<GammuJob> {};

TEST_P(GammuOnPhonesim, RunsTheJob) {
  const GammuJob& job = GetParam();
  TempFolder folder;
  const std::string log = folder / "phone.log";
  // The speed agrees with connection = at115200 in the configuration written below; change both
  // together.
  Phonesim sim({"--profile", job.profile, "--baud", "115200", "--log", log});
  // Without a device name there is nothing to write into the configuration, so the case stops
  // here.
  ASSERT_FALSE(sim.Device().empty());
  const std::string config = folder / "gammurc";
  WriteFile(config, "[gammu]\ndevice = " + sim.Device() + "\nconnection = at115200\n");
  // -c makes Gammu read this file instead of a configuration of the user who runs the tests.
  std::vector<std::string> argv = {kGammu, "-c", config};
  argv.insert(argv.end(), job.args.begin(), job.args.end());
  // The expected texts are English messages with Czech names in UTF-8, so the locale is fixed and
  // not inherited; HOME keeps Gammu out of the user's own folder.
  const Outcome gammu =
      RunProgram(argv, {.env = {{"LC_ALL", "C.UTF-8"}, {"TZ", "UTC"}, {"HOME", folder.Path()}}});
  EXPECT_EQ(gammu.exit, 0) << "is gammu installed? (scripts/setup --tests)\n"
                           << gammu.out << gammu.err << "\nthe phone's log:\n"
                           << ReadFile(log);
  for (const std::string& text : job.printed)
    EXPECT_NE(gammu.out.find(text), std::string::npos) << text << " not in:\n" << gammu.out;
  // The simulator must end in order on SIGTERM; a crash during the job would show here.
  EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

// The seeded phones: the maker's Czech names in its own alphabet, the
// modem's plain ones; the same messages on both (a Czech UCS2 one among
// them).
const std::vector<std::string> kMessages = {"Příliš žluťoučký kůň úpěl ďábelské ódy. Čau, Řehoř",
                                            "Zustatek na uctu: 12 345,67 Kc",
                                            "Ahoj, zitra v 10 u kina?", "Banka"};

// Most jobs run once for each profile, and the expected texts show where the phones differ:
// +420603123456 is Jana Horáková on the maker's phone and Jana Horakova on the generic one.
// Battery, clock, service centre and messages are expected alike on both. GenericNetworkInfo has
// no maker row.
INSTANTIATE_TEST_SUITE_P(
    Jobs, GammuOnPhonesim,
    ::testing::Values(
        GammuJob{"MakerIdentify",
                 "maker",
                 {"identify"},
                 {"MOBILIX", "MX35", "350123456789012", "230011234567890"}},
        GammuJob{"MakerSecurityStatus", "maker", {"getsecuritystatus"}, {"Nothing to enter"}},
        GammuJob{"MakerBattery", "maker", {"battery"}, {"75 percent"}},
        GammuJob{"MakerDateTime", "maker", {"getdatetime"}, {"Mar  7 09:05:00 2004"}},
        GammuJob{"MakerServiceCentre", "maker", {"getsmsc"}, {"+420603052000"}},
        GammuJob{"MakerSimPhonebook",
                 "maker",
                 {"getallmemory", "SM"},
                 {"Jana Horáková", "+420603123456", "Tísnové volání", "Lenka Ondrácková", "*100#"}},
        GammuJob{"MakerDialledCalls",
                 "maker",
                 {"getallmemory", "DC"},
                 {"Jana - práce", "+420603123456", "0223456789"}},
        GammuJob{"MakerMessages", "maker", {"getallsms"}, kMessages},
        GammuJob{"GenericIdentify",
                 "generic",
                 {"identify"},
                 {"GENERIC", "GSM MODEM 900/1800", "351234567890128", "230029876543210"}},
        GammuJob{"GenericSecurityStatus", "generic", {"getsecuritystatus"}, {"Nothing to enter"}},
        GammuJob{"GenericBattery", "generic", {"battery"}, {"75 percent"}},
        GammuJob{"GenericDateTime", "generic", {"getdatetime"}, {"Mar  7 09:05:00 2004"}},
        GammuJob{"GenericServiceCentre", "generic", {"getsmsc"}, {"+420603052000"}},
        GammuJob{"GenericSimPhonebook",
                 "generic",
                 {"getallmemory", "SM"},
                 {"Jana Horakova", "+420603123456", "Tomas Marek", "*100#"}},
        GammuJob{"GenericDialledCalls", "generic", {"getallmemory", "DC"}, {"+420602987654"}},
        GammuJob{"GenericMessages", "generic", {"getallsms"}, kMessages},
        GammuJob{"GenericNetworkInfo",
                 "generic",
                 {"networkinfo"},
                 {"230 01", "LAC 2AF8", "CID 0D57", "T-Mobile CZ", "attached"}}),
    kavlor::CaseName());

}  // namespace
