/*
 * Checks how link traffic is written to a trace and how PINs and passwords are blanked in it. Each
 * chunk becomes one line marked by its direction, with control bytes escaped. Masking works on
 * single chunks, so the caller keeps a flag that carries an unfinished secret over to the next
 * one.
 */
#include "link/trace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

TEST(Trace, EscapesLineEndsAndControlBytes) {
  std::ostringstream out;
  LinkTrace trace(out);
  trace.Sent("AT+CMGS=20\r");
  trace.Received("\r\n> ");
  trace.Sent(std::string("0011\x1A", 5));
  trace.Received("\r\nOK\r\n");
  // In the second line `<` is the direction mark, while the `>` after the escaped line end is the
  // received prompt itself.
  EXPECT_EQ(out.str(), "> AT+CMGS=20\\r\n< \\r\\n> \n> 0011\\x1A\n< \\r\\nOK\\r\\n\n");
}

struct MaskCase {
  const char* name;
  const char* bytes;
  const char* masked;
};

class MaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, HidesSecrets) {
  bool masking = false;
  EXPECT_EQ(MaskSecrets(GetParam().bytes, masking), GetParam().masked);
  EXPECT_FALSE(masking);
}

// The lock and facility arguments stay readable; the mask starts at the first password and runs to
// the carriage return, so two passwords become one `****`.
const MaskCase kMaskCases[] = {
    {"Pin", "AT+CPIN=\"1234\"\r", "AT+CPIN=****\r"},
    {"PukAndNewPin", "AT+CPIN=\"12345678\",\"4321\"\r", "AT+CPIN=****\r"},
    {"LowerCase", "at+cpin=1234\r", "at+cpin=****\r"},
    {"LockPassword", "AT+CLCK=\"SC\",1,\"1234\"\r", "AT+CLCK=\"SC\",1,****\r"},
    {"LockQueryHasNoPassword", "AT+CLCK=\"SC\",2\r", "AT+CLCK=\"SC\",2\r"},
    {"PasswordChange", "AT+CPWD=\"SC\",\"1234\",\"5678\"\r", "AT+CPWD=\"SC\",****\r"},
    {"EchoedInAnAnswer", "AT+CPIN=\"1234\"\r\r\nOK\r\n", "AT+CPIN=****\r\r\nOK\r\n"},
    {"PinStateQuery", "AT+CPIN?\r", "AT+CPIN?\r"},
    {"OtherCommands", "AT+CPBR=1\r", "AT+CPBR=1\r"},
};

INSTANTIATE_TEST_SUITE_P(Lines, MaskTest, testing::ValuesIn(kMaskCases), CaseName());

TEST(Trace, SecretSplitAcrossChunksStaysHidden) {
  bool masking = false;
  // No carriage return has come yet, so the flag stays set and the next call masks from its first
  // byte.
  EXPECT_EQ(MaskSecrets("AT+CPIN=\"12", masking), "AT+CPIN=****");
  EXPECT_TRUE(masking);
  EXPECT_EQ(MaskSecrets("34\"\r\r\nOK", masking), "****\r\r\nOK");
  EXPECT_FALSE(masking);
}

}  // namespace
}  // namespace kavlor
