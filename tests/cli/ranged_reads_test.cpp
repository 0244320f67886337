// Phonebook reads of the CLI ask for ranges of positions, and a phone that
// refuses or cuts them still gives the whole memory, one position a command.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

struct Reads {
  int ranges = 0;  // AT+CPBR=<first>,<last>
  int single = 0;  // AT+CPBR=<index>
};

// The phonebook reads in the simulator's log.
Reads CountReads(const std::string& log) {
  static const std::regex kRange(R"(> AT\+CPBR=\d+,\d+$)");
  static const std::regex kSingle(R"(> AT\+CPBR=\d+$)");
  Reads reads;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, kRange)) ++reads.ranges;
    if (std::regex_search(line, kSingle)) ++reads.single;
  }
  return reads;
}

struct ReadCase {
  const char* name;
  std::vector<std::string> phone;  // the simulator's switches
  std::vector<std::string> command;
  bool ranges;  // the read stays with ranges to its end
};

class RangedReadTest : public ::testing::TestWithParam<ReadCase> {};

// What the job prints, or the file it writes, on a phone with these switches.
std::string Result(const ReadCase& c, const std::vector<std::string>& phoneArgs, Reads& reads) {
  TempFolder home;
  const std::string log = home / "phone.log";
  std::vector<std::string> args = phoneArgs;
  args.insert(args.end(), {"--log", log});
  Phonesim phone(args);
  std::vector<std::string> argv = {KavlorPath(), "--device", phone.Device()};
  for (const std::string& word : c.command)
    argv.push_back(word == "@OUT@" ? home / "out.csv" : word);
  const Outcome job = RunProgram(argv, {.env = {{"KAVLOR_HOME", home.Path()}}});
  EXPECT_EQ(job.exit, 0) << job.out << job.err;
  EXPECT_EQ(phone.Stop(SIGTERM), 0);
  reads = CountReads(ReadFile(log));
  return c.command.back() == "phone" ? ReadFile(home / "out.csv") : job.out;
}

TEST_P(RangedReadTest, ReadsInRangesOrFallsBackToTheSameEntries) {
  const ReadCase& c = GetParam();
  Reads plain;
  const std::string expected = Result(c, {}, plain);
  EXPECT_GT(plain.ranges, 0);
  EXPECT_EQ(plain.single, 0);
  Reads reads;
  EXPECT_EQ(Result(c, c.phone, reads), expected);
  EXPECT_GT(reads.ranges, 0);
  if (c.ranges) {
    EXPECT_EQ(reads.single, 0);
  } else {
    EXPECT_GT(reads.single, 0);
  }
}

const std::vector<std::string> kRead = {"phonebook", "read", "--memory", "SM"};
const std::vector<std::string> kExport = {"local", "export", "@OUT@", "--view", "phone"};

INSTANTIATE_TEST_SUITE_P(
    Reads, RangedReadTest,
    ::testing::Values(ReadCase{"Read", {"--empty-not-found"}, kRead, true},
                      ReadCase{"ReadRefused", {"--ranges-refused"}, kRead, false},
                      ReadCase{"ReadCut", {"--half-ranges"}, kRead, false},
                      ReadCase{"Export", {"--empty-not-found"}, kExport, true},
                      ReadCase{"ExportRefused", {"--ranges-refused"}, kExport, false}),
    kavlor::CaseName());

}  // namespace
}  // namespace kavlor::testing
