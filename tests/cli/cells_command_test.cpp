// kavlor cells as a program: one line per change, on the terminal and in
// Kavlor.log.
#include <gtest/gtest.h>

#include "cli/process.h"
#include "encoding/code_page_1250.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

TEST(CellsCommand, PrintsAndLogsALineOnlyWhenTheCellChanged) {
  TempFolder home;
  // Two polls a second apart (a period of 0 is one second) in one cell.
  Outcome o = RunProgram({KavlorPath(), "--demo", "cells", "--interval", "0", "--count", "2"},
                         {.env = {{"KAVLOR_HOME", home.Path()}}});
  ASSERT_EQ(o.exit, 0) << o.err;
  const std::string text = "\"T-Mobile CZ,-79dB,Registrován ,LAC=2AF8, CI=0D57\"";
  ASSERT_GE(o.out.size(), 21u);
  EXPECT_EQ(o.out.substr(20), text + "\n") << o.out;
  EXPECT_EQ(ReadFile(home / "demo/Kavlor.log"),
            Utf8ToCp1250(o.out.substr(0, o.out.size() - 1)) + "\r\n");
}

TEST(CellsCommand, RefusesACountBelowOne) {
  EXPECT_EQ(RunProgram({KavlorPath(), "--demo", "cells", "--count", "0"}).exit, 2);
  EXPECT_EQ(RunProgram({KavlorPath(), "--demo", "cells", "--interval", "x"}).exit, 2);
}

}  // namespace
}  // namespace kavlor::testing
