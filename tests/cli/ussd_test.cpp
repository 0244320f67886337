// kavlor ussd against the simulated network: a GSM, a UCS2 and an 8-bit
// answer, before or after the OK, and a code the network does not offer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

TEST(UssdCommand, DecodesEachAnswerWhereverTheOkFalls) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--ussd-before-ok"}}) {
    SCOPED_TRACE(options.empty() ? "after the OK" : "before the OK");
    Phonesim sim(options);
    TempFolder home;
    auto ussd = [&](std::vector<std::string> args) {
      args.insert(args.begin(), {KavlorPath(), "--device", sim.Device()});
      return RunProgram(args, {.env = {{"KAVLOR_HOME", home.Path()}}});
    };
    Outcome gsm = ussd({"ussd", "*100#"});
    EXPECT_EQ(gsm.exit, 0) << gsm.err;
    EXPECT_EQ(gsm.out, "Vas kredit je 250,00 Kc. Platnost do 31.12.2026.\n");
    Outcome ucs2 = ussd({"--json", "ussd", "*101#"});
    EXPECT_EQ(ucs2.exit, 0) << ucs2.err;
    EXPECT_EQ(ucs2.out,
              "{\"status\":0,\"scheme\":72,\"text\":\"Zůstatek: 125,50 Kč, data 1,5 GB do 31. "
              "12.\"}\n");
    Outcome data = ussd({"ussd", "*102#"});
    EXPECT_EQ(data.exit, 0) << data.err;
    EXPECT_EQ(data.out, "Data (hexadecimálně): 0102FEFF\n");
    Outcome none = ussd({"--json", "ussd", "*999#"});
    EXPECT_EQ(none.exit, 1);
    EXPECT_NE(none.out.find("{\"error\":{\"code\":\"ended\""), std::string::npos) << none.out;
  }
}

}  // namespace
}  // namespace kavlor::testing
