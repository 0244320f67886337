// Interoperability with an independent codec: libGammu (Debian's
// python3-gammu) decodes what we encode and encodes what we decode. It runs
// as a subprocess through tests/data/interop/gammu_pdu.py.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "encoding/code_page_1250.h"
#include "encoding/conversion.h"
#include "services/pdu.h"
#include "unit/shell_output.h"
#include "unit/storage/temp_folder.h"

namespace kavlor {
namespace {

// The interpreter is named by its full path, so the search path of whoever runs the tests does not
// decide which Python, and with it which Gammu module, answers.
const char* const kPython = "/usr/bin/python3";
// KAVLOR_TEST_DATA has to expand to a string literal, because it is joined to the rest of the path
// at compile time.
const std::string kScript = KAVLOR_TEST_DATA "/interop/gammu_pdu.py";

std::string HexOf(std::string_view bytes) {
  std::string hex;
  for (unsigned char c : bytes) hex += ByteToHex(c);
  return hex;
}

// Empty fields between two separators are kept, but an empty field after the last separator is
// lost, as getline then finds nothing to read: "a\t\tb" gives three fields, "a\t" gives one. The
// check for 12 fields below therefore also needs a last field that is not empty.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
  return fields;
}

// Runs the requests through the script; one answer line per request.
std::vector<std::string> RunGammu(const std::vector<std::string>& requests) {
  // The folder object has to outlive the command, since the shell reads the request file from it.
  testing::TempFolder folder;
  const std::string input = folder / "requests";
  std::string lines;
  for (const std::string& r : requests) lines += r + '\n';
  testing::WriteFile(input, lines);
  int status = 0;
  const std::string output =
      testing::ShellOutput(std::string(kPython) + " " + kScript + " < " + input, status);
  std::vector<std::string> answers;
  // Only text ended by a newline counts as an answer. A script that stops halfway gives fewer
  // answers than requests, which is why the callers compare the two counts before they index the
  // result.
  for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos;
       start = end + 1)
    answers.push_back(output.substr(start, end - start));
  return answers;
}

// ByteToHex gives upper-case digits while the script answers in lower case, so the digits are
// lowered here to let the two be compared as text.
std::string Utf8Hex(const Text& cp1250) {
  std::string hex = HexOf(Cp1250ToUtf8(cp1250));
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

// One encoded message with what the other codec is expected to read out of it. Single messages
// hold 0 in reference, part and total, and a total other than 0 tells the test to check the
// concatenation fields.
struct Encoded {
  Text body;
  bool unicode, flash;
  int reference, part, total;
  std::string hex;
};

// A total of 0 makes a single message. The reference 0x4321 does not fit in one octet, so a codec
// that kept only half of it would be noticed: Gammu has to answer 17185.
Encoded EncodePart(const Text& body, bool unicode, bool flash, int32_t validity, const Text& centre,
                   int part = 0, int total = 0) {
  SubmitMessage m = NewSubmit(body, "+420601234567", centre, false, false, flash, validity);
  m.Unicode = unicode;
  if (total > 0) {
    m.Concatenated = true;
    m.Reference = 0x4321;
    m.TotalParts = static_cast<uint8_t>(total);
    m.PartNumber = static_cast<uint8_t>(part);
  }
  std::array<uint8_t, 1000> buffer{};
  const int length = EncodeSubmit(m, buffer);
  std::string hex;
  // EncodeSubmit returns the length without the service centre, though the buffer begins with it.
  // For "+420603052000" the centre takes 8 octets: length, type and six octets of digit pairs.
  for (int i = 0; i < m.CentreLength + length; ++i)
    hex += ByteToHex(buffer[static_cast<size_t>(i)]);
  // ASSERT_FALSE would not compile here, because the fatal macros return from the function without
  // a value.
  EXPECT_FALSE(m.Failed);
  return {body, unicode, flash, total ? 0x4321 : 0, part, total, hex};
}

// Letters the default alphabet holds exactly (the Czech-leaning pairs of the
// GSM table, such as "á" for "à", are our own and would not match).
const Text kGsmText = "Ahoj, jak se mas? \xC4\xF6 \xFC \xDF \xC9 \xC7 \xA7 $ @ _ {[x]}\\^~|\x80";
// The literal is broken after \xE1 and \xF3 because the next letters, b and d, are hexadecimal
// digits and would be taken into the escape.
const Text kCzechText =
    "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1"
    "belsk\xE9 \xF3"
    "dy \x84\x80\x93";

TEST(PduInterop, GammuDecodesWhatWeEncode) {
  // The order matters: the checks below pick out message 3 for its empty centre and messages 0 and
  // 2 for their validity.
  std::vector<Encoded> messages = {
      EncodePart(kGsmText, false, false, 4320, "+420603052000"),
      EncodePart("Pozor", false, true, 60, "+420603052000"),
      EncodePart(kCzechText, true, false, 720, "+420603052000"),
      EncodePart(kCzechText.substr(0, 10), true, true, 30, ""),
  };
  const std::vector<Text> parts = SplitSmsText(Text(300, 'x') + kGsmText, SmsAlphabet::Gsm7);
  for (size_t i = 0; i < parts.size(); ++i) {
    messages.push_back(EncodePart(parts[i], false, false, 4320, "+420603052000",
                                  static_cast<int>(i + 1), static_cast<int>(parts.size())));
  }
  const std::vector<Text> unicodeParts =
      SplitSmsText(kCzechText + kCzechText + kCzechText, SmsAlphabet::Ucs2);
  // Three copies of the 42-character text make 126 characters, cut into 66 and 60. The loop below
  // passes 2 as the total, so another count has to stop the test here.
  ASSERT_EQ(unicodeParts.size(), 2u);
  for (size_t i = 0; i < unicodeParts.size(); ++i) {
    messages.push_back(EncodePart(unicodeParts[i], true, false, 4320, "+420603052000",
                                  static_cast<int>(i + 1), 2));
  }

  std::vector<std::string> requests;
  for (const Encoded& e : messages) requests.push_back("decode\t" + e.hex);
  const std::vector<std::string> answers = RunGammu(requests);
  ASSERT_EQ(answers.size(), messages.size()) << "is python3-gammu installed? (scripts/setup)";
  for (size_t i = 0; i < messages.size(); ++i) {
    const Encoded& e = messages[i];
    const std::vector<std::string> f = Split(answers[i], '\t');
    // The fields are read by fixed position up to index 11, so a shorter answer has to end the
    // test before they are touched.
    ASSERT_EQ(f.size(), 12u) << answers[i];
    SCOPED_TRACE(e.hex);
    EXPECT_EQ(f[0], "Submit");
    EXPECT_EQ(f[1], "+420601234567");
    EXPECT_EQ(f[2], i == 3 ? "" : "+420603052000");
    EXPECT_EQ(f[3], Utf8Hex(e.body));
    EXPECT_EQ(f[4], e.unicode ? "Unicode_No_Compression" : "Default_No_Compression");
    EXPECT_EQ(f[5], e.flash ? "0" : "-1");
    if (e.total) {
      EXPECT_EQ(f[6], "ConcatenatedMessages16bit");
      EXPECT_EQ(f[7], std::to_string(e.reference));
      EXPECT_EQ(f[9], std::to_string(e.part));
      EXPECT_EQ(f[10], std::to_string(e.total));
    } else {
      EXPECT_EQ(f[6], "NoUDH");
    }
  }
  // Relative validity as the other codec names it.
  EXPECT_EQ(Split(answers[0], '\t')[11], "3D");
  // 720 minutes is still in the range of five-minute steps, octet 143, so it comes back in
  // minutes, whereas 4320 minutes lies in the range of whole days.
  EXPECT_EQ(Split(answers[2], '\t')[11], "720M");
}

TEST(PduInterop, WeDecodeWhatGammuEncodes) {
  // A klass of -1 asks for no message class and 0 for flash. With longText the answer has to hold
  // several PDUs instead of one.
  struct Case {
    const char* coding;
    int klass;
    bool longText;
    Text text;
  };
  const std::vector<Case> cases = {
      {"Default_No_Compression", -1, false, kGsmText},
      {"Default_No_Compression", 0, false, "Pozor"},
      {"Unicode_No_Compression", -1, false, kCzechText},
      {"8bit", -1, false, "AB"},
      {"Default_No_Compression", -1, true, Text(200, 'y') + kGsmText},
      {"Unicode_No_Compression", -1, true, kCzechText + kCzechText + kCzechText},
  };
  std::vector<std::string> requests;
  for (const Case& c : cases) {
    requests.push_back(std::string("encode\t") + c.coding + "\t" + std::to_string(c.klass) + "\t" +
                       (c.longText ? "1" : "0") + "\t+420601234567\t+420603052000\t" +
                       Utf8Hex(c.text));
  }
  const std::vector<std::string> answers = RunGammu(requests);
  ASSERT_EQ(answers.size(), cases.size()) << "is python3-gammu installed? (scripts/setup)";
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // rfind with position 0 can match only at the start of the line, so this tests for the prefix
    // "error".
    ASSERT_NE(answers[i].rfind("error", 0), 0u) << answers[i];
    const std::vector<std::string> pdus = Split(answers[i], ' ');
    ASSERT_EQ(pdus.size() > 1, c.longText) << answers[i];
    Text joined;
    for (size_t p = 0; p < pdus.size(); ++p) {
      SCOPED_TRACE(pdus[p]);
      // The first octet counts the centre octets after it. NewReceived wants the hexadecimal
      // digits of the TPDU alone, so a value of 7 takes 2 * (7 + 1) = 16 digits off the whole.
      const int centre = HexTextToByte(pdus[p].substr(0, 2));
      const ReceivedMessage r = NewReceived(0, 1, kSmsMemorySM, pdus[p],
                                            static_cast<int>(pdus[p].size()) - 2 * (centre + 1));
      EXPECT_EQ(r.MessageType, 0);
      EXPECT_EQ(r.Address, "+420601234567");
      EXPECT_EQ(r.ServiceCentre, "420603052000");
      EXPECT_EQ(r.TimeStampText, "15.10.2002 9:05:00");
      EXPECT_EQ(r.Unicode, std::string(c.coding) == "Unicode_No_Compression");
      EXPECT_EQ(r.EightBit, std::string(c.coding) == "8bit");
      EXPECT_EQ(r.Flash, c.klass == 0);
      EXPECT_EQ(r.Concatenated, c.longText);
      if (c.longText) {
        EXPECT_EQ(r.PartNumber, p + 1);
        EXPECT_EQ(r.TotalParts, pdus.size());
      }
      joined += r.Body;
    }
    // Only the joined text is compared, so Gammu may cut a long text at other places than
    // SplitSmsText does.
    EXPECT_EQ(joined, c.text) << c.coding;
  }
}

}  // namespace
}  // namespace kavlor
