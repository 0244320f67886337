// A phone whose SIM waits for its PIN: kavlor says so before it reads
// anything the SIM keeps, takes the code from standard input when that is not
// a terminal, and gives up with its message when none comes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

struct PinCase {
  const char* name;
  std::vector<std::string> command;
  const char* read;  // the command that reads what the SIM keeps
};

const PinCase kReads[] = {
    {"PhonebookRead", {"phonebook", "read", "--memory", "SM"}, "AT+CPBR="},
    {"SmsList", {"sms", "list"}, "AT^SMGL=4"},
    {"Backup", {"backup", "--only", "phonebook"}, "AT+CPBR="},
};

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PinWantedTest : public ::testing::TestWithParam<PinCase> {
 protected:
  Outcome Run(const std::string& input, std::string& log) {
    const std::string logPath = home_ / "phonesim.log";
    Outcome o;
    {
      Phonesim phone({"--sim-pin", "--log", logPath});
      std::vector<std::string> argv{KavlorPath(), "--device", phone.Device()};
      argv.insert(argv.end(), GetParam().command.begin(), GetParam().command.end());
      o = RunProgram(argv, {.env = {{"KAVLOR_HOME", home_.Path()}}, .input = input});
    }
    log = FileText(logPath);
    return o;
  }
  TempFolder home_;
};

TEST_P(PinWantedTest, NoCodeMeansNothingIsRead) {
  std::string log;
  const Outcome o = Run("", log);
  EXPECT_EQ(o.exit, 1) << o.out << o.err;
  EXPECT_NE(o.err.find("Telefon čeká na SIM PIN"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("Kód nebyl zadán"), std::string::npos) << o.err;
  EXPECT_EQ(log.find(GetParam().read), std::string::npos) << log;
}

TEST_P(PinWantedTest, TheCodeFromStandardInputUnlocksTheRead) {
  std::string log;
  const Outcome o = Run("1234\n", log);
  EXPECT_EQ(o.exit, 0) << o.out << o.err;
  const size_t pin = log.find("AT+CPIN=");
  ASSERT_NE(pin, std::string::npos) << log;
  EXPECT_GT(log.find(GetParam().read, pin), pin) << log;
  EXPECT_EQ(o.err.find("1234"), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Reads, PinWantedTest, ::testing::ValuesIn(kReads), CaseName());

}  // namespace
}  // namespace kavlor::testing
