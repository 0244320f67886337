// The manual pages a full build makes from each program's help (help2man).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "cli/process.h"

namespace kavlor::testing {
namespace {

TEST(ManPages, EachProgramHasItsPageFromItsHelp) {
  if (access("/usr/bin/help2man", X_OK) != 0) GTEST_SKIP() << "help2man is not installed";
  const std::string folder = std::string(KAVLOR_BIN_DIR) + "/generated/man/";
  const struct {
    const char* program;
    const char* title;
  } pages[] = {{"kavlor", ".TH KAVLOR "}, {"kavlor-phonesim", ".TH KAVLOR-PHONESIM "}};
  for (const auto& [program, title] : pages) {
    SCOPED_TRACE(program);
    const Outcome page = RunProgram({"/bin/zcat", folder + program + ".1.gz"});
    ASSERT_EQ(page.exit, 0) << page.err;
    EXPECT_NE(page.out.find(title), std::string::npos) << page.out.substr(0, 200);
  }
  // kavlor's page lists its commands, the new ones too.
  const std::string kavlor = RunProgram({"/bin/zcat", folder + "kavlor.1.gz"}).out;
  for (const char* form : {"ussd K", "smsc [", "sms list [", "phonebook read [", "restore ["}) {
    EXPECT_NE(kavlor.find(form), std::string::npos) << form;
  }
}

}  // namespace
}  // namespace kavlor::testing
