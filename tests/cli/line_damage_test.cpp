// What a damaged line does to a whole job: noise, another command's answer,
// random bytes, odd echoes, LF-only line ends and unsolicited codes put on
// the line by the simulator. Each job ends one of two right ways: as on a
// clean line, or with exit 1 and nothing of the user's replaced; never a
// hang.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

// Runs a command against a simulated phone on a clean line, runs it again with the simulator told
// to damage the line, and compares the two results. Each Damage row feeds both parameterised
// suites: one compares the files of a backup, the other the printed lines of a Job. Within a test
// both runs share one home folder, so the damaged run starts from what the clean one left there.
// Exit 0 demands an equal result, exit 1 is accepted as a failure, and any other exit code fails
// the test.
struct Damage {
  const char* name;
  std::vector<std::string> phone;  // the simulator's switches
};

// A row added here adds one backup test and one test for each job. JobName puts the name into the
// test's name, so it must be unique and made of letters and digits.
const Damage kDamages[] = {
    {"StaleBeforeMemories", {"--stale-before", "AT+CPBS=?"}},
    {"StaleBeforeMemoryStatus", {"--stale-before", "AT+CPBS?"}},
    {"NoiseBeforeEntries", {"--noise-before", "AT+CPBR"}},
    {"StaleBeforeEntries", {"--stale-before", "AT+CPBR"}},
    {"NoiseBeforeMessageMemories", {"--noise-before", "AT+CPMS=?"}},
    {"StaleBeforeMessageMemories", {"--stale-before", "AT+CPMS=?"}},
    {"NoiseBeforeListing", {"--noise-before", "AT^SMGL=4"}},
    {"StaleBeforeListing", {"--stale-before", "AT^SMGL=4"}},
    {"NoiseBeforeEveryListing", {"--noise-before", "AT^SMGL=4", "--damage-times", "0"}},
    {"StaleBeforeEveryMemoryList", {"--stale-before", "AT+CPBS=?", "--damage-times", "0"}},
    {"StaleBeforeSerial", {"--stale-before", "AT+CGSN"}},
    {"NoiseBeforeManufacturer", {"--noise-before", "AT+CGMI"}},
    {"StaleBeforePreferredOperators", {"--stale-before", "AT^SPLR=1"}},
    {"NoiseBeforePreferredOperators", {"--noise-before", "AT^SPLR=1"}},
    {"StaleBeforeObjects", {"--stale-before", "AT^SBNR=\""}},
    {"StaleBeforeKnownNetworks", {"--stale-before", "AT+COPN"}},
    {"RandomBytesBeforeEveryAnswer", {"--garbage", "16"}},
    {"EchoDoubled", {"--echo", "doubled"}},
    {"EchoInLowerCase", {"--echo", "lower"}},
    {"EchoOfTheLineBefore", {"--echo", "other"}},
    {"EchoLeftOn", {"--error-for", "ATE0"}},
    {"LineFeedsOnly", {"--lf-only"}},
    {"UnsolicitedCodesBetweenAndInside", {"--unsolicited-between", "--unsolicited-inside"}},
    {"NoiseEchoesAndLineFeedsTogether", {"--garbage", "16", "--echo", "doubled", "--lf-only"}},
};

// The arguments are taken by value, so inserting the program and device in front leaves the
// caller's list, such as job.args, as it was for the second run.
Outcome Kavlor(const TempFolder& home, const std::string& device, std::vector<std::string> args) {
  args.insert(args.begin(), {KavlorPath(), "--device", device});
  return RunProgram(args, {.env = {{"KAVLOR_HOME", home.Path()}}});
}

// The names of the files that differ between two snapshots of a folder,
// the time in the backup's list left out.
std::string DifferentFiles(std::map<std::string, std::string> a,
                           std::map<std::string, std::string> b) {
  // Both maps are copies, so the lists can be rewritten here without their "cas " lines. A list
  // absent from a snapshot is created empty by operator[] and compared as such.
  for (auto* files : {&a, &b}) {
    std::stringstream in((*files)["KAVLORDE_zaloha.txt"]);
    std::string list;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("cas ", 0) != 0) list += line + "\n";
    (*files)["KAVLORDE_zaloha.txt"] = list;
  }
  // The first loop names files that are gone or changed, the second those found only in b. A
  // changed file is named once, since the second loop looks at presence alone. An empty result
  // means the snapshots are equal.
  std::string names;
  for (const auto& [name, bytes] : a)
    if (!b.contains(name) || b[name] != bytes) names += name + " ";
  for (const auto& [name, bytes] : b)
    if (!a.contains(name)) names += name + " ";
  return names;
}

class LineDamageBackup : public ::testing::TestWithParam<Damage> {};

TEST_P(LineDamageBackup, EqualsACleanBackupOrKeepsTheEarlierOne) {
  TempFolder home;
  {
    Phonesim clean;
    ASSERT_EQ(Kavlor(home, clean.Device(), {"backup"}).exit, 0);
  }
  const std::map<std::string, std::string> earlier = FolderFiles(home.Path());
  Phonesim damaged(GetParam().phone);
  const Outcome o = Kavlor(home, damaged.Device(), {"backup"});
  ASSERT_TRUE(o.exit == 0 || o.exit == 1) << o.exit << o.out << o.err;
  // A backup that succeeds may differ from the earlier one in its time only. After a failure the
  // snapshots are compared whole, so even a list rewritten with a new time counts as damage.
  if (o.exit == 0) {
    EXPECT_EQ(DifferentFiles(earlier, FolderFiles(home.Path())), "") << o.out;
  } else {
    EXPECT_TRUE(FolderFiles(home.Path()) == earlier) << o.out << o.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Damages, LineDamageBackup, ::testing::ValuesIn(kDamages), CaseName());

struct Job {
  const char* name;
  std::vector<std::string> args;
};

const Job kJobs[] = {
    {"SmsList", {"sms", "list"}},
    {"Networks", {"networks"}},
    {"Info", {"info"}},
    {"PhonebookRead", {"phonebook", "read"}},
};

class LineDamageJob : public ::testing::TestWithParam<std::tuple<Job, Damage>> {};

// A value the phone did not give shows as unknown ("Výrobce: ?"); every
// other line is as on a clean line.
TEST_P(LineDamageJob, PrintsWhatACleanLineGivesOrFails) {
  const auto& [job, damage] = GetParam();
  TempFolder home;
  std::string cleanOut;
  {
    Phonesim clean;
    const Outcome o = Kavlor(home, clean.Device(), job.args);
    ASSERT_EQ(o.exit, 0) << o.err;
    cleanOut = o.out;
  }
  Phonesim damaged(damage.phone);
  const Outcome o = Kavlor(home, damaged.Device(), job.args);
  ASSERT_TRUE(o.exit == 0 || o.exit == 1) << o.exit << o.out << o.err;
  // A failed job's output is not compared.
  if (o.exit == 1) return;
  std::stringstream expected(cleanOut);
  std::stringstream got(o.out);
  std::string want;
  std::string line;
  // The two outputs are read in step, so a missing or extra line shows as a mismatch from there
  // on.
  while (std::getline(expected, want)) {
    ASSERT_TRUE(std::getline(got, line)) << "missing " << want << "\n" << o.out;
    if (line != want) {
      // Only the value may be lost, not its label: the parts before the first colon must match. A
      // wanted line without a colon is taken whole and so can never be excused.
      EXPECT_TRUE(line.ends_with(": ?") &&
                  want.substr(0, want.find(':')) == line.substr(0, line.find(':')))
          << line << " for " << want;
    }
  }
  EXPECT_FALSE(std::getline(got, line)) << "more than on a clean line: " << line;
}

// Gives names such as SmsList_EchoDoubled; 4 jobs and 24 damages make 96 tests.
std::string JobName(const ::testing::TestParamInfo<std::tuple<Job, Damage>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Damages, LineDamageJob,
                         ::testing::Combine(::testing::ValuesIn(kJobs),
                                            ::testing::ValuesIn(kDamages)),
                         JobName);

}  // namespace
}  // namespace kavlor::testing
