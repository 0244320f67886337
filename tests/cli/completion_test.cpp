// The bash completion of kavlor, loaded by bash and asked as bash asks it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

// Each test starts a fresh bash that sources the completion script, so no state passes between
// cases. One test checks the registration; the table-driven one sets the variables bash would set
// on Tab, calls the completion function directly and compares what it leaves in COMPREPLY. The
// script path goes into the shell text in single quotes, so it must not contain one itself.
const std::string kScript = KAVLOR_TEST_DATA "/../../packaging/kavlor.bash-completion";

TEST(Completion, LoadsWithoutErrorAndRegistersItself) {
  // With && a failed source skips the query and its status becomes the exit code; complete -p also
  // fails when nothing is registered for the name.
  const Outcome o =
      RunProgram({"/bin/bash", "-c", "source '" + kScript + "' && complete -p kavlor"});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "complete -F _kavlor kavlor\n");
}

struct CompletionCase {
  const char* name;
  std::vector<std::string> words;  // after the program; the last is completed
  const char* offered;             // the completions, space-separated
};

class CompletionTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompletionTest, OffersWhatFits) {
  const CompletionCase& row = GetParam();
  // Word 0 is the program, so the index of the last word equals the row's word count: {"sms", "s"}
  // gives COMP_CWORD=2. The quotes keep an empty last word as an array element.
  std::string words = "'" + KavlorPath() + "'";
  for (const std::string& word : row.words) words += " '" + word + "'";
  const Outcome o = RunProgram({"/bin/bash", "-c",
                                "source '" + kScript + "'; COMP_WORDS=(" + words +
                                    "); COMP_CWORD=" + std::to_string(row.words.size()) +
                                    "; _kavlor; echo \"${COMPREPLY[*]}\""});
  // The steps are joined by semicolons, so this is the status of echo; a script that fails to load
  // shows in the output comparison instead.
  EXPECT_EQ(o.exit, 0) << o.err;
  // COMPREPLY is joined with spaces in its own order, so a row also fixes the order of the offers.
  EXPECT_EQ(o.out, std::string(row.offered) + "\n");
}

// In a comma-separated list each offer repeats the part already typed, as "SM,M" gives "SM,ME
// SM,MC", because a completion replaces the whole word.
INSTANTIATE_TEST_SUITE_P(
    Words, CompletionTest,
    ::testing::Values(
        CompletionCase{"Command", {"ph"}, "phonebook"},
        CompletionCase{"CommandAfterGlobalOptions", {"--device", "/dev/x", "us"}, "ussd"},
        CompletionCase{"GlobalOption", {"--de"}, "--device --demo --demo-empty"},
        CompletionCase{"Action", {"sms", "s"}, "send store"},
        CompletionCase{"CommandOption", {"sms", "list", "--un"}, "--unicode --unread"},
        CompletionCase{"MemoryList", {"phonebook", "read", "--memory", "SM,M"}, "SM,ME SM,MC"},
        CompletionCase{"SmsMemory", {"sms", "delete", "--memory", ""}, "SM ME"},
        CompletionCase{"Kinds",
                       {"backup", "--only", "phonebook,ca"},
                       "phonebook,calls phonebook,calendar phonebook,cards"},
        CompletionCase{"ObjectKind", {"object", "put", "m"}, "mid"},
        CompletionCase{"CardsAction", {"cards", ""}, "read import export"},
        CompletionCase{"ExportView", {"local", "export", "x.csv", "--view", "c"}, "calls calendar"},
        CompletionCase{"LockState", {"lock", "SC", "o"}, "on off"}),
    CaseName());

}  // namespace
}  // namespace kavlor::testing
