// kavlor sms and kavlor pdu as programs, against kavlor-phonesim on a pty.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

// Kavlor talks to a simulator and Offline runs without a device; both point KAVLOR_HOME at the
// same temporary folder, so a test never touches the user's own data. GoogleTest builds a new
// fixture for each test, so nothing in the folder passes from one test to another.
class SmsCommands : public ::testing::Test {
 protected:
  // kavlor with the given arguments on the simulator's device.
  Outcome Kavlor(const Phonesim& sim, std::vector<std::string> args,
                 const std::string& input = {}) {
    // The program must come first in argv, and --device goes before the subcommand, so both are
    // put in front of the caller's arguments.
    args.insert(args.begin(), {KavlorPath(), "--device", sim.Device()});
    return RunProgram(args, {.env = {{"KAVLOR_HOME", home_.Path()}}, .input = input});
  }
  Outcome Offline(std::vector<std::string> args) {
    args.insert(args.begin(), KavlorPath());
    return RunProgram(args, {.env = {{"KAVLOR_HOME", home_.Path()}}});
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  TempFolder home_;
};

// Runs against the simulator's default messages, so the positions, numbers and times below must
// follow any change to those.
TEST_F(SmsCommands, ListShowsTheJoinedMessagesAndExportAppends) {
  Phonesim sim;
  Outcome text = Kavlor(sim, {"sms", "list"});
  EXPECT_EQ(text.exit, 0) << text.err;
  // A message in several parts is listed once, at the position of its first part.
  EXPECT_TRUE(
      Has(text.out, "REC_READ SM 4  16.3.2025 20:11:30  +420602345678 EMS\n   Ahoj, posilam"))
      << text.out;
  EXPECT_TRUE(
      Has(text.out, "REC_UNREAD SM 6  17.3.2025 7:30:00  +420604567890\n   Příliš žluťoučký kůň"));
  EXPECT_TRUE(Has(text.out, "REC_READ SM 7  18.3.2025 12:00:00  +420605678901 disp\n"));
  EXPECT_TRUE(Has(text.out, "REC_READ ME 3  20.3.2025 8:00:00  Banka\n"));

  Outcome json = Kavlor(sim, {"sms", "list", "--json"});
  EXPECT_EQ(json.exit, 0) << json.err;
  // With no name known for the number, the name field repeats the number.
  EXPECT_TRUE(
      Has(json.out,
          "{\"memory\":\"SM\",\"index\":4,\"status\":\"REC_READ\",\"number\":\"+420602345678\","
          "\"name\":\"+420602345678\",\"time\":\"2025-03-16T20:11:30\","
          "\"time_shown\":\"16.3.2025 20:11:30\",\"flags\":\"EMS\","
          "\"text\":\"Ahoj, posilam"))
      << json.out;
  // The positions stand in the order of the parts, not in rising order: the text begins at 4 and
  // goes on at 3 and 5.
  EXPECT_TRUE(Has(json.out, "co jsem ti pujcil.\",\"parts\":[4,3,5]}"));
  EXPECT_TRUE(Has(json.out, "\"flags\":\"potv\""));

  const std::string file = home_ / "zpravy.csv";
  ASSERT_EQ(Kavlor(sim, {"sms", "list", "--export", file}).exit, 0);
  // The same export again, to a file that now exists, must add its rows behind the first ones.
  ASSERT_EQ(Kavlor(sim, {"sms", "list", "--export", file}).exit, 0);
  const std::string content = ReadFile(file);
  // A number standing for the name is guarded for the spreadsheet.
  const std::string line =
      "\"REC_UNREAD\",2,\"'+420603456789\",\"15.3.2025 9:05:00\",\"'+420603456789\",\"\","
      "\"Volej mi prosim, je to dulezite.\"\r\n";
  const size_t first = content.find(line);
  ASSERT_NE(first, std::string::npos) << content;
  // Searching from one past the first hit finds only a second copy of the row.
  EXPECT_NE(content.find(line, first + 1), std::string::npos);           // appended, not replaced
  // A hex escape runs on as long as hex digits follow, so these end only because the next
  // character is none, as the l after \xED. Other words may need the literal split.
  EXPECT_TRUE(Has(content, "\"P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD"));  // code page 1250
}

TEST_F(SmsCommands, StoreSendAndDelete) {
  Phonesim sim;
  // The lone dash makes the program take the text from standard input.
  Outcome stored = Kavlor(sim, {"sms", "store", "--to", "+420601234567", "--validity", "12h", "-"},
                          "Nákup: mléko\n");
  EXPECT_EQ(stored.exit, 0) << stored.err;
  // Position 9 is where the fresh simulator puts a new message; the listing below finds it there,
  // still unsent.
  EXPECT_EQ(stored.out, "Zpráva byla úspěšně uložena\nUloženo na pozici: 9\n");
  Outcome listed = Kavlor(sim, {"sms", "list", "--json"});
  EXPECT_TRUE(
      Has(listed.out,
          "{\"memory\":\"SM\",\"index\":9,\"status\":\"STO_UNSENT\",\"number\":\"+420601234567\""))
      << listed.out;

  Outcome unicode =
      Kavlor(sim, {"sms", "store", "--unicode", "--to", "+420601234567", "Čaute, jdeme?"});
  EXPECT_EQ(unicode.exit, 0) << unicode.err;
  EXPECT_TRUE(Has(Kavlor(sim, {"sms", "list", "--json"}).out, "\"text\":\"Čaute, jdeme?\""));

  // A single message holds 160 characters of the GSM alphabet, so 200 need two parts.
  Outcome sent = Kavlor(
      sim, {"sms", "send", "--to", "+420601234567", "--report", "--flash", std::string(200, 'x')});
  EXPECT_EQ(sent.exit, 0) << sent.err;
  // The phone's reference for each of the two parts.
  EXPECT_EQ(sent.out, "Zpráva byla úspěšně odeslána\nReference zprávy: 1 2\n");

  Outcome refused = Kavlor(sim, {"sms", "send", "--to", "12", "x"});
  // Status 1 marks a send that failed, as opposed to 2 for a command line that is wrong.
  EXPECT_EQ(refused.exit, 1);
  EXPECT_TRUE(Has(refused.err, "Chyba při odesílání zprávy!")) << refused.err;

  // Position 3 holds only a middle part, yet the whole message goes, named in the order of its
  // parts.
  Outcome deleted = Kavlor(sim, {"sms", "delete", "--memory", "SM", "3"});
  EXPECT_EQ(deleted.exit, 0) << deleted.err;
  EXPECT_EQ(deleted.out, "Smazáno: SM 4 SM 3 SM 5\n");
  EXPECT_FALSE(Has(Kavlor(sim, {"sms", "list"}).out, "Ahoj, posilam"));
  // The position is empty by now, so deleting it again is an error and not a silent success.
  EXPECT_EQ(Kavlor(sim, {"sms", "delete", "--memory", "SM", "3"}).exit, 1);
}

// The generic profile answers AT^SMGL with ERROR, so the listing has to work without it and still
// join the parts.
TEST_F(SmsCommands, GenericModemListsWithTheStandardCommand) {
  Phonesim sim({"--profile", "generic"});
  Outcome o = Kavlor(sim, {"sms", "list", "--json"});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_TRUE(Has(o.out, "\"parts\":[4,3,5]"));
}

TEST_F(SmsCommands, UsageErrors) {
  // The first entry spells out its type because the compiler deduces the list's element type from
  // it; the bare braces after it could not supply one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sms"},
        {"sms", "send", "x"},
        {"sms", "send", "--to", "123"},
        {"sms", "send", "--to", "123", "--validity", "3w", "x"},
        {"sms", "delete", "--memory", "XX", "1"},
        {"pdu", "decode", "0G"},
        {"pdu", "decode", "123"},
        {"pdu"}}) {
    // No phone is given, and the status must still be 2: the arguments are refused for themselves.
    // 0G holds a character that is no hex digit and 123 has an odd number of digits.
    EXPECT_EQ(Offline(args).exit, 2) << args.back();
  }
}

TEST_F(SmsCommands, DecodeRefusesAPduShorterThanItsLengths) {
  // A centre and a first octet, and a user data length of 160 with 4 octets.
  for (const char* hex : {"07917283010010F504", "0011000C912460103254760000A9A00441F45B0D"}) {
    Outcome o = Offline({"pdu", "decode", hex});
    // The digits are valid hex, so this is a failure of the data, status 1, not of the usage. A
    // length of 160 septets would need 140 octets.
    EXPECT_EQ(o.exit, 1) << hex;
    // No field may be printed from a message that turns out to be cut.
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "neúplné PDU\n");
  }
}

TEST_F(SmsCommands, PduEncodeGivesWhatIsSentAndDecodeReadsIt) {
  // The first message of a run has the reference 145; three days by default.
  Outcome one =
      Offline({"pdu", "encode", "--to", "+420000000001", "--smsc", "+420000000002", "Ahoj"});
  EXPECT_EQ(one.exit, 0) << one.err;
  // The centre comes first, its digits swapped in pairs, so that 02 at the end reads 20. In the
  // second half 91 is the reference, 145 in hex, and A9 is 169, which stands for 169 - 166 = 3
  // days.
  EXPECT_EQ(one.out,
            "0791240000000020"
            "11910C912400000000100000A90441F45B0D\n");

  // One character more than a single message holds, which forces two parts, one PDU per line.
  Outcome two = Offline({"pdu", "encode", "--to", "+420601234567", std::string(161, 'y')});
  EXPECT_EQ(two.exit, 0);
  std::istringstream lines(two.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  // 51 is the 11 of the single message above plus the bit 40, which says that the user data begins
  // with a header.
  EXPECT_EQ(first.substr(0, 4), "0051");  // no centre, header present
  Outcome part = Offline({"pdu", "decode", "--json", second});
  EXPECT_EQ(part.exit, 0) << part.err;
  EXPECT_TRUE(Has(part.out, "\"type\":\"submit\"")) << part.out;
  EXPECT_TRUE(Has(part.out, "\"text\":\"yyyyyyyyy\""));
  EXPECT_TRUE(Has(part.out, "\"total\":2,\"part\":2}"));

  // A received message in UCS2: the user data is 8 octets long, the four units 010C 0061 0075
  // 002E. In the time the digits are swapped in pairs, so 52 30 71 is 25 03 17.
  Outcome czech =
      Offline({"pdu", "decode", "--json",
               "0791246030500200040C9124604065870900085230717003004008010C00610075002E"});
  EXPECT_EQ(czech.exit, 0);
  EXPECT_TRUE(Has(czech.out, "{\"smsc\":\"+420603052000\",")) << czech.out;
  EXPECT_TRUE(Has(czech.out, "\"address\":\"+420604567890\""));
  EXPECT_TRUE(Has(czech.out, "\"timestamp\":\"17.3.2025 7:30:00\""));
  EXPECT_TRUE(Has(czech.out, "\"dcs\":8,\"flash\":false,\"eight_bit\":false,\"unicode\":true"));
  EXPECT_TRUE(Has(czech.out, "\"text\":\"Čau.\""));
  // Without a user data header there are no parts, and the field is left out.
  EXPECT_FALSE(Has(czech.out, "concatenated"));
}

// The alphabet follows the text: UCS2 for Czech letters, GSM for ASCII. Our
// decoder and libGammu's (python3-gammu) read back what was encoded.
TEST_F(SmsCommands, CzechTextGoesInUcs2AndAsciiInTheGsmAlphabet) {
  struct Row {
    std::string text;
    const char* unicode;  // our decoder's "unicode" field
    const char* coding;   // libGammu's coding
  };
  // The brackets of the second text belong to the extension table of the GSM alphabet, so it also
  // covers characters sent with an escape.
  const Row rows[] = {{"Příliš žluťoučký kůň", "true", "Unicode_No_Compression"},
                      {"Ahoj, jak se mas? [10 EUR]", "false", "Default_No_Compression"}};
  for (const Row& row : rows) {
    // Names the text in a failure message, since the rows share the same checks.
    SCOPED_TRACE(row.text);
    Outcome encoded =
        Offline({"pdu", "encode", "--to", "+420601234567", "--smsc", "+420603052000", row.text});
    ASSERT_EQ(encoded.exit, 0) << encoded.err;
    const std::string pdu = encoded.out.substr(0, encoded.out.find('\n'));
    // Here --json stands before the subcommand, in the tests above behind it; both places are
    // accepted.
    Outcome ours = Offline({"--json", "pdu", "decode", pdu});
    EXPECT_TRUE(Has(ours.out, std::string("\"unicode\":") + row.unicode)) << ours.out;
    EXPECT_TRUE(Has(ours.out, "\"text\":\"" + row.text + "\"")) << ours.out;

    std::string utf8Hex;
    // The bytes must be unsigned: a signed one from 80 up would give a negative index into the
    // digits.
    for (unsigned char c : row.text) {
      static const char* kDigits = "0123456789abcdef";
      utf8Hex += kDigits[c >> 4];
      utf8Hex += kDigits[c & 15];
    }
    Outcome gammu = RunProgram({"/usr/bin/python3", KAVLOR_TEST_DATA "/interop/gammu_pdu.py"},
                               {.input = "decode\t" + pdu + "\n"});
    EXPECT_EQ(gammu.exit, 0) << gammu.err;
    // The tabs on both sides make this match whole fields and not a part of a longer text.
    EXPECT_TRUE(Has(gammu.out, "\t" + utf8Hex + "\t" + row.coding + "\t")) << gammu.out;
  }

  // --gsm keeps the 7-bit alphabet and says what the recipient gets.
  Outcome forced = Offline({"pdu", "encode", "--gsm", "--to", "+420601234567", "Žluťoučký"});
  EXPECT_EQ(forced.exit, 0) << forced.err;
  // Only the letters outside the GSM alphabet become question marks: Ž, ť, č and ý here.
  EXPECT_TRUE(Has(forced.err, "příjemce dostane: ?lu?ou?k?")) << forced.err;
  // With nothing lost there is no warning.
  EXPECT_EQ(Offline({"pdu", "encode", "--gsm", "--to", "+420601234567", "Ahoj"}).err, "");

  // A Czech message reaches the phone whole, without an option.
  Phonesim sim;
  Outcome stored =
      Kavlor(sim, {"--json", "sms", "store", "--to", "+420601234567", "Čeština: ěščřžýáíé"});
  EXPECT_EQ(stored.exit, 0) << stored.err;
  EXPECT_TRUE(Has(stored.out, "\"alphabet\":\"ucs2\",\"indices\":[9]")) << stored.out;
  EXPECT_TRUE(Has(Kavlor(sim, {"sms", "list"}).out, "   Čeština: ěščřžýáíé\n"));
}

// Texts travel to and from the Python script as hex, which keeps them clear of the tabs and line
// ends that separate its fields and requests.
std::string Utf8Hex(const std::string& text) {
  static const char* kDigits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Texts beyond the GSM alphabet and code page 1250 go in UCS2 as typed, an
// emoji as a surrogate pair, never cut between parts: libGammu reads each
// part as we sent it, and our decoder reads libGammu's PDUs as they are.
TEST_F(SmsCommands, TextsBeyondTheCodePageTravelIntactInUcs2) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600
  std::string long_text = "a";
  // Each emoji is two UTF-16 units but four bytes of UTF-8, so the rows below cut the string by
  // bytes: the a and 32 emoji make 65 units and 129 bytes. The 33rd pair would take units 66 and
  // 67 and moves whole to the second part.
  for (int i = 0; i < 40; ++i) long_text += emoji;  // 81 units: the 67th is a pair's first
  struct Row {
    std::string text;
    std::vector<std::string> parts;  // as each part arrives
  };
  const std::vector<Row> rows = {
      {"Привет € " + emoji, {"Привет € " + emoji}},
      {"Čeněk Šťastný " + emoji, {"Čeněk Šťastný " + emoji}},
      {"Καλημέρα", {"Καλημέρα"}},
      {long_text, {long_text.substr(0, 1 + 32 * 4), long_text.substr(1 + 32 * 4)}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Outcome encoded =
        Offline({"pdu", "encode", "--to", "+420601234567", "--smsc", "+420603052000", row.text});
    ASSERT_EQ(encoded.exit, 0) << encoded.err;
    EXPECT_EQ(encoded.err, "");
    std::vector<std::string> pdus;
    // Takes only lines that end in a newline, so a last line without one would be missing from the
    // count below.
    for (size_t at = 0, end; (end = encoded.out.find('\n', at)) != std::string::npos; at = end + 1)
      pdus.push_back(encoded.out.substr(at, end - at));
    // Must stop the test on a mismatch, because the loop below uses the positions in pdus as
    // indices into row.parts.
    ASSERT_EQ(pdus.size(), row.parts.size());
    std::string requests;
    for (const std::string& pdu : pdus) requests += "decode\t" + pdu + "\n";
    Outcome gammu = RunProgram({"/usr/bin/python3", KAVLOR_TEST_DATA "/interop/gammu_pdu.py"},
                               {.input = requests});
    EXPECT_EQ(gammu.exit, 0) << gammu.err;
    for (size_t i = 0; i < pdus.size(); ++i) {
      // Looks through the answers to all requests at once, so it shows that the part was read, not
      // in which place.
      EXPECT_TRUE(Has(gammu.out, "\t" + Utf8Hex(row.parts[i]) + "\tUnicode_No_Compression\t"))
          << gammu.out;
      Outcome ours = Offline({"--json", "pdu", "decode", pdus[i]});
      EXPECT_TRUE(Has(ours.out, "\"text\":\"" + row.parts[i] + "\"")) << ours.out;
    }
    // libGammu's own deliver PDU of the text, read by us.
    if (row.parts.size() == 1) {
      // The other direction, for texts that fit one message: the script encodes and our decoder
      // reads.
      Outcome theirs =
          RunProgram({"/usr/bin/python3", KAVLOR_TEST_DATA "/interop/gammu_pdu.py"},
                     {.input = "encode\tUnicode_No_Compression\t-1\t0\t+420601234567\t"
                               "+420603052000\t" +
                               Utf8Hex(row.text) + "\n"});
      ASSERT_EQ(theirs.exit, 0) << theirs.err;
      const std::string pdu = theirs.out.substr(0, theirs.out.find('\n'));
      Outcome ours = Offline({"pdu", "decode", pdu});
      EXPECT_TRUE(Has(ours.out, "Text:             " + row.text + "\n")) << pdu << ours.out;
    }
  }
  // Forced into the GSM alphabet, the recipient's text is said first.
  Outcome forced = Offline({"pdu", "encode", "--gsm", "--to", "+420601234567", "Привет"});
  EXPECT_TRUE(Has(forced.err, "příjemce dostane: ??????")) << forced.err;

  // Stored on the phone and listed back as typed.
  Phonesim sim;
  Outcome stored = Kavlor(sim, {"--json", "sms", "store", "--to", "+420601234567", long_text});
  EXPECT_TRUE(Has(stored.out, "\"alphabet\":\"ucs2\"")) << stored.out << stored.err;
  // Stored in two parts and joined again, so a pair cut between them would show here.
  EXPECT_TRUE(Has(Kavlor(sim, {"sms", "list"}).out, "   " + long_text + "\n"));
}

TEST_F(SmsCommands, UnreadListAndDeletingEveryMessage) {
  Phonesim sim;
  Outcome unread = Kavlor(sim, {"--json", "sms", "list", "--unread"});
  EXPECT_EQ(unread.exit, 0) << unread.err;
  EXPECT_TRUE(Has(unread.out, "\"status\":\"REC_UNREAD\"")) << unread.out;
  EXPECT_FALSE(Has(unread.out, "\"status\":\"REC_READ\""));

  // The answer no comes through standard input; it must give status 1 and, as the next listing
  // shows, leave the messages in place.
  Outcome asked = Kavlor(sim, {"sms", "delete", "--all"}, "n\n");
  EXPECT_EQ(asked.exit, 1);
  EXPECT_TRUE(Has(asked.err, "zpráv? [a/N]")) << asked.err;
  EXPECT_TRUE(Has(Kavlor(sim, {"sms", "list"}).out, "REC_UNREAD"));
  // With --yes no input is given and no question has to be answered.
  Outcome all = Kavlor(sim, {"sms", "delete", "--all", "--yes"});
  EXPECT_EQ(all.exit, 0) << all.err;
  EXPECT_TRUE(Has(all.out, "Smazáno zpráv: ")) << all.out;
  // An empty memory is still a valid JSON list.
  EXPECT_EQ(Kavlor(sim, {"--json", "sms", "list"}).out, "[]\n");
}

}  // namespace
}  // namespace kavlor::testing
