// A second independent AT client, Debian's gsmlib tools (gsm-utils), runs
// its jobs on kavlor-phonesim. Each job's output is held against what the
// simulator holds, read from the state it saves when it stops. The tools
// open the port as a modem with its control lines, which the simulator's pty
// lacks: they run with libpty_modem_lines.so preloaded.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/process.h"
#include "services/pdu.h"
#include "unit/storage/temp_folder.h"
#include "unit/texts/named_case.h"

namespace {

using kavlor::testing::Outcome;
using kavlor::testing::Phonesim;
using kavlor::testing::ReadFile;
using kavlor::testing::RunProgram;
using kavlor::testing::TempFolder;

// The simulator's saved state: per section, its lines split into words
// (a quoted word without its quotes).
using Words = std::vector<std::string>;
using SimState = std::map<std::string, std::vector<Words>>;

Words SplitWords(const std::string& line) {
  Words words;
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
    } else if (line[at] == '"') {
      const size_t end = line.find('"', at + 1);
      words.push_back(line.substr(at + 1, end - at - 1));
      at = end == std::string::npos ? line.size() : end + 1;
    } else {
      const size_t end = std::min(line.find(' ', at), line.size());
      words.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  return words;
}

SimState ParseState(const std::string& text) {
  SimState state;
  std::istringstream in(text);
  std::string line;
  std::string section;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[')
      section = line.substr(1, line.find(']') - 1);
    else
      state[section].push_back(SplitWords(line));
  }
  return state;
}

std::vector<Words> Lines(const SimState& state, const std::string& section,
                         const std::string& first) {
  std::vector<Words> lines;
  if (auto it = state.find(section); it != state.end())
    for (const Words& words : it->second)
      if (!words.empty() && words[0] == first) lines.push_back(words);
  return lines;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

void ExpectPrinted(const std::string& out, const std::string& text) {
  EXPECT_NE(out.find(text), std::string::npos) << text << "\nnot in:\n" << out;
}

// A stored name whose bytes read the same in the phone's alphabet and in
// the Latin-1 gsmlib prints.
bool IsPlain(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view(" .,!-+#*").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

std::string Digits(std::string number) {
  std::erase(number, '+');
  return number;
}

// A message as the simulator stores it (service-centre part first).
kavlor::ReceivedMessage Decode(const std::string& pdu) {
  const int centre = std::stoi(pdu.substr(0, 2), nullptr, 16);
  return kavlor::NewReceived(0, 0, kavlor::kSmsMemorySM, pdu,
                             static_cast<int>(pdu.size()) - 2 * (centre + 1));
}

void CheckIdentity(const SimState& state, const std::string& out) {
  const std::vector<Words> identity = Lines(state, "status", "identity");
  ASSERT_EQ(identity.size(), 1u);
  const Words& id = identity[0];
  ExpectPrinted(out, "<ME0>  Manufacturer: " + id[1] + "\n");
  ExpectPrinted(out, "<ME1>  Model: " + id[2] + "\n");
  ExpectPrinted(out, "<ME2>  Revision: " + id[3] + "\n");
  ExpectPrinted(out, "<ME3>  Serial Number: " + id[4] + "\n");
}

// gsmlib prints every network's numeric name as 1: it stores the result of
// parsing the comma before the access technology in its place. The names
// and the status are checked.
void CheckOperators(const SimState& state, const std::string& out) {
  const char* const kStatus[] = {"unknown", "available", "current", "forbidden"};
  const std::vector<Words> networks = Lines(state, "networks", "available");
  ASSERT_FALSE(networks.empty());
  EXPECT_EQ(Count(out, "<OP"), networks.size()) << out;
  for (const Words& n : networks)
    ExpectPrinted(out, std::string("Status: ") + kStatus[std::stoi(n[1])] + "  Long name: '" +
                           n[3] + "'   Short name: '" + n[4] + "'");
}

void CheckEverything(const SimState& state, const std::string& out) {
  CheckIdentity(state, out);
  CheckOperators(state, out);
  for (const Words& n : Lines(state, "networks", "available"))
    if (n[1] == "2")
      ExpectPrinted(out, "<CURROP0>  Long name: '" + n[3] + "'   Short name: '" + n[4] +
                             "'   Numeric name: " + n[2]);
  ExpectPrinted(out, "<SCA0>  " + Lines(state, "status", "centre").at(0).at(1) + "\n");
  ExpectPrinted(out, "<BATT1>  " + Lines(state, "status", "battery").at(0).at(2) + "\n");
  ExpectPrinted(out, "<SIG0>  " + Lines(state, "status", "signal").at(0).at(1) + "\n");
  ExpectPrinted(out, "<PIN0> READY\n");
}

// gsmpb lists "|name|number" per entry; a name in the phone's own escapes
// is gsmlib's to render, its number is checked.
void CheckPhonebook(const SimState& state, const std::string& out, const std::string& memory) {
  size_t entries = 0;
  for (const Words& e : Lines(state, "phonebook", memory)) {
    ++entries;
    const std::string& number = e[2];
    const std::string& name = e[4];
    ExpectPrinted(out, IsPlain(name) ? "|" + name + "|" + number + "\n" : "|" + number + "\n");
  }
  EXPECT_GT(entries, 0u);
  EXPECT_EQ(Count(out, "\n"), entries) << out;
}

void CheckSimPhonebook(const SimState& state, const std::string& out) {
  CheckPhonebook(state, out, "SM");
}

void CheckPhonePhonebook(const SimState& state, const std::string& out) {
  CheckPhonebook(state, out, "ME");
}

// Every stored message with its sender; a 7-bit text also with its words.
void CheckMessages(const SimState& state, const std::string& out) {
  const std::vector<Words> messages = Lines(state, "messages", "message");
  size_t onSim = 0;
  for (const Words& m : messages) {
    if (m[1] != "SM") continue;
    ++onSim;
    const kavlor::ReceivedMessage message = Decode(m[4]);
    ASSERT_FALSE(message.Incomplete) << m[4];
    ExpectPrinted(out, "Originating address: '" + Digits(message.Address) + "'");
    if (!message.Unicode) ExpectPrinted(out, "User data: '" + message.Body + "'\n");
  }
  EXPECT_GT(onSim, 0u);
  EXPECT_EQ(Count(out, "Message type: SMS-DELIVER"), onSim) << out;
}

constexpr const char* kSentNumber = "+420603123456";
constexpr const char* kSentText = "Zkouska z gsmlib, 10:30 u kina";

void CheckSent(const SimState& state, const std::string&) {
  const std::vector<Words> sent = Lines(state, "messages", "sent");
  ASSERT_EQ(sent.size(), 1u);
  const kavlor::ReceivedMessage message = Decode(sent[0][2]);
  ASSERT_FALSE(message.Incomplete) << sent[0][2];
  EXPECT_EQ(message.MessageType, 1);
  EXPECT_EQ(Digits(message.Address), Digits(kSentNumber));
  EXPECT_EQ(message.Body, kSentText);
}

struct GsmlibJob {
  const char* name;
  const char* profile;
  std::vector<std::string> args;  // "DEVICE" stands for the simulator's pty
  void (*check)(const SimState&, const std::string& out);
  // A job that gsmlib cannot do on this phone for a fault of its own: it
  // must fail with this message.
  const char* gsmlibFault = nullptr;
};

class GsmlibOnPhonesim : public ::testing::TestWithParam<GsmlibJob> {};

TEST_P(GsmlibOnPhonesim, RunsTheJob) {
  const GsmlibJob& job = GetParam();
  TempFolder folder;
  const std::string log = folder / "phone.log";
  const std::string saved = folder / "phone.state";
  Phonesim sim(
      {"--profile", job.profile, "--baud", "115200", "--log", log, "--save-state", saved});
  ASSERT_FALSE(sim.Device().empty());
  std::vector<std::string> argv = job.args;
  argv[0] = "/usr/bin/" + argv[0];
  for (std::string& arg : argv)
    if (arg == "DEVICE") arg = sim.Device();
  argv.insert(argv.end(), {"-b", "115200"});
  const Outcome tool = RunProgram(
      argv, {.env = {{"LD_PRELOAD", KAVLOR_PTY_MODEM_LINES}, {"LC_ALL", "C"}, {"TZ", "UTC"}}});
  ASSERT_EQ(sim.Stop(SIGTERM), 0);
  const std::string trace = "\nthe phone's log:\n" + ReadFile(log);
  if (job.gsmlibFault != nullptr) {
    EXPECT_EQ(tool.exit, 1) << tool.out << tool.err << trace;
    EXPECT_NE(tool.err.find(job.gsmlibFault), std::string::npos) << tool.err;
    return;
  }
  ASSERT_EQ(tool.exit, 0) << "is gsm-utils installed? (scripts/setup --tests)\n"
                          << tool.out << tool.err << trace;
  job.check(ParseState(ReadFile(saved)), tool.out);
  if (HasFailure()) ADD_FAILURE() << tool.err << trace;
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, GsmlibOnPhonesim,
    ::testing::Values(
        GsmlibJob{"Everything", "generic", {"gsmctl", "-d", "DEVICE", "ALL"}, CheckEverything},
        GsmlibJob{"Operators", "generic", {"gsmctl", "-d", "DEVICE", "OP"}, CheckOperators},
        GsmlibJob{"MakerIdentity", "maker", {"gsmctl", "-d", "DEVICE", "ME"}, CheckIdentity},
        GsmlibJob{"SimPhonebook",
                  "generic",
                  {"gsmpb", "-s", "DEVICE", "-p", "SM", "-d", "-"},
                  CheckSimPhonebook},
        GsmlibJob{"MakerPhonePhonebook",
                  "maker",
                  {"gsmpb", "-s", "DEVICE", "-p", "ME", "-d", "-"},
                  CheckPhonePhonebook},
        GsmlibJob{"Messages", "generic", {"gsmsmsstore", "-s", "DEVICE", "-t", "SM", "-l"},
                  CheckMessages},
        GsmlibJob{"MakerSend",
                  "maker",
                  {"gsmsendsms", "-d", "DEVICE", kSentNumber, kSentText},
                  CheckSent},
        // The maker's phone lists networks without the optional access
        // technology; gsmlib's parser then swallows each network's closing
        // parenthesis while it looks for the comma before one.
        GsmlibJob{"MakerOperatorsWithoutTechnology",
                  "maker",
                  {"gsmctl", "-d", "DEVICE", "OP"},
                  nullptr,
                  "expected ')'"}),
    kavlor::CaseName());

}  // namespace
