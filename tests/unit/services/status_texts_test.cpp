// The display texts of the status and settings answers.
#include <gtest/gtest.h>

#include "encoding/code_page_1250.h"
#include "services/phone_settings.h"
#include "services/security.h"
#include "services/status.h"

namespace kavlor {
namespace {

TEST(DescribeRegistrationTest, LocationAndState) {
  // The first number is the report setting and the second the state, so "2,1" means state 1. The
  // texts come back in code page 1250 and are converted before comparing with the UTF-8 literals.
  auto full = DescribeRegistration("2,1,\"2AF8\",\"0D57\"");
  EXPECT_EQ(full.Network, "LAC=2AF8, CI=0D57");
  EXPECT_EQ(Cp1250ToUtf8(full.State), "Registrován");
  // Without a location the labels remain with nothing after them, whereas an empty answer below
  // gives an entirely empty text.
  auto bare = DescribeRegistration("0,5");
  EXPECT_EQ(bare.Network, "LAC=, CI=");
  EXPECT_EQ(bare.State, "Roaming");
  // A state without a text gives an empty string rather than a number.
  EXPECT_EQ(DescribeRegistration("2,7").State, "");
  auto none = DescribeRegistration("");
  EXPECT_EQ(none.Network, "");
  EXPECT_EQ(none.State, "");
}

TEST(DescribeOperatorTest, OperatorAndSelection) {
  auto manual = DescribeOperator("1,0,\"T-Mobile CZ\"");
  EXPECT_EQ(manual.Operator, "T-Mobile CZ");
  EXPECT_EQ(Cp1250ToUtf8(manual.Selection), "Ruční");
  // The first field picks the selection text, 0 for automatic and 1 for manual. The second is the
  // format of the name, and a numeric name is passed on as it is.
  auto numeric = DescribeOperator("0,2,\"23001\"");
  EXPECT_EQ(numeric.Operator, "23001");
  EXPECT_EQ(Cp1250ToUtf8(numeric.Selection), "Automatická");
  EXPECT_EQ(DescribeOperator("4,0,\"X\"").Selection, "");
  EXPECT_EQ(DescribeOperator("").Operator, "");
}

// One registration answer fills rows 5 and 6, and one operator answer fills rows 7 and 8. Fields
// left empty still take their row, so the positions are fixed.
TEST(DeviceInfoRowsTest, TwelveRowsWithTheDerivedOnes) {
  DeviceInfo info;
  info.Manufacturer = "MOBILIX";
  info.Registration = "2,1,\"2AF8\",\"0D57\"";
  info.Operator = "0,0,\"Eurotel\"";
  info.SimNumber = "8942";
  const auto rows = DeviceInfoRows(info);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(Cp1250ToUtf8(rows[0].Label), "Výrobce");
  EXPECT_EQ(rows[0].Value, "MOBILIX");
  EXPECT_EQ(Cp1250ToUtf8(rows[5].Label), "Registrovaná síť");
  EXPECT_EQ(rows[5].Value, "LAC=2AF8, CI=0D57");
  EXPECT_EQ(rows[6].Number, 0);
  EXPECT_EQ(Cp1250ToUtf8(rows[6].Value), "Registrován");
  EXPECT_EQ(rows[7].Value, "Eurotel");
  EXPECT_EQ(Cp1250ToUtf8(rows[8].Value), "Automatická");
  EXPECT_EQ(Cp1250ToUtf8(rows[11].Label), "Číslo SIM karty");
  EXPECT_EQ(rows[11].Value, "8942");
}

TEST(ClockTextTest, TwoDigitsEach) {
  // Years are reduced to their last two digits, so 1999 gives 99 and 2100 gives 00.
  EXPECT_EQ(ClockText(2004, 3, 7, 9, 5, 0), "04/03/07,09:05:00");
  EXPECT_EQ(ClockText(1999, 12, 31, 23, 59, 59), "99/12/31,23:59:59");
  EXPECT_EQ(ClockText(2100, 1, 1, 0, 0, 0), "00/01/01,00:00:00");
}

TEST(LockTablesTest, HintsAndCodes) {
  EXPECT_EQ(LockPasswordHint(0), "");
  EXPECT_EQ(LockPasswordHint(1), " (PH PIN)");
  EXPECT_EQ(LockPasswordHint(2), " (SIM PIN)");
  EXPECT_EQ(LockPasswordHint(3), " (SIM PIN2)");
  EXPECT_EQ(LockPasswordHint(4), "");
  // Codes are found regardless of letter case, and -1 marks one that is not in the table.
  EXPECT_EQ(LockFacilityOfCode("sc"), 2);
  EXPECT_EQ(LockFacilityOfCode("AC"), 11);
  EXPECT_EQ(LockFacilityOfCode("XX"), -1);
  EXPECT_EQ(LockFacilityCode(12), "");
  // The digit is the class bit, 1 shifted left by the index: 0, 1 and 2 give 1, 2 and 4.
  EXPECT_EQ(CallClassDigit(0), '1');
  EXPECT_EQ(CallClassDigit(1), '2');
  EXPECT_EQ(CallClassDigit(2), '4');
}

}  // namespace
}  // namespace kavlor
