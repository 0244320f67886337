// The --json output of every command that prints data, read by Python's
// parser and its keys checked, against one simulated phone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

// Runs one command with --json, feeds its standard output to Python and evaluates the case's
// expression on the parsed document. Python's parser, not string comparison, decides whether the
// output is valid, so key order and spacing don't matter. All cases talk to one simulated phone
// that is started before the first and stopped after the last, while each gets an empty program
// folder of its own.
struct JsonCase {
  const char* name;
  std::vector<std::string> args;
  // A Python expression over the parsed document `d`.
  const char* assertion;
};

class JsonOutputTest : public ::testing::TestWithParam<JsonCase> {
 protected:
  // The phone outlives the single cases, so whatever a command changes in it is seen by those that
  // follow; a new case should leave the phone as it found it.
  static void SetUpTestSuite() { sim_ = std::make_unique<Phonesim>(); }
  static void TearDownTestSuite() { sim_.reset(); }
  static std::unique_ptr<Phonesim> sim_;
  // GoogleTest builds a new fixture object for each case, so no settings or local files carry
  // over.
  TempFolder home_;
};
std::unique_ptr<Phonesim> JsonOutputTest::sim_;

TEST_P(JsonOutputTest, IsOneDocumentWithItsKeys) {
  const JsonCase& row = GetParam();
  std::vector<std::string> argv{KavlorPath(), "--device", sim_->Device(), "--json"};
  argv.insert(argv.end(), row.args.begin(), row.args.end());
  const Outcome o = RunProgram(argv, {.env = {{"KAVLOR_HOME", home_.Path()}}});
  // A failure here doesn't end the case, so the Python check still runs and its message adds to
  // the picture.
  EXPECT_EQ(o.exit, 0) << o.err;
  // json.load refuses text after the first document, which catches a stray message printed on
  // standard output. When the expression is false, the assert shows d, the whole parsed document.
  const Outcome check = RunProgram(
      {"/usr/bin/python3", "-c",
       std::string("import json,sys\nd=json.load(sys.stdin)\nassert ") + row.assertion + ", d"},
      {.input = o.out});
  EXPECT_EQ(check.exit, 0) << check.err << o.out;
}

// Keys present in an object: set(keys) <= set(d).
#define KEYS(object, ...) "set([" __VA_ARGS__ "]) <= set(" object ")"

// KEYS joins string literals into Python source: KEYS("d[0]", "'type','low'") becomes
// set(['type','low']) <= set(d[0]). It accepts further keys, while the cases written with ==
// reject them. Indexing d[0] also demands at least one entry, as an empty list raises an error;
// Local names only d, so its entries may be empty. In Info the two signal values belong together:
// level 17 gives -113 + 2 * 17 = -79 dBm. Comparing with is True makes sure that a JSON 1 does not
// pass for true.
INSTANTIATE_TEST_SUITE_P(
    Commands, JsonOutputTest,
    ::testing::Values(
        JsonCase{"Info",
                 {"info"},
                 KEYS("d",
                      "'manufacturer','model','imei','battery_percent','signal_dbm',"
                      "'signal_level','rows'") " and d['battery_percent'] == 75 and "
                                               "d['signal_dbm'] == -79 and d['signal_level']"
                                               " == 17 and d['rows'][0]['label'] == 'Výrobce'"},
        JsonCase{"Probe", {"probe"}, "d['phone'] is True and d['extensions'] is True"},
        JsonCase{"Pin", {"pin"}, "d == {'state': 0, 'name': ''}"},
        JsonCase{"Lock", {"lock"}, KEYS("d[0]", "'facility','label','on'") " and len(d) == 9"},
        JsonCase{"Forward", {"forward"}, KEYS("d[0]", "'reason','label','active','number','time'")},
        JsonCase{"Language", {"language"}, "d == {'code': 32, 'name': 'Čeština'}"},
        JsonCase{"Ring",
                 {"ring"},
                 KEYS("d",
                      "'type','type_low','type_high','volume','volume_low','volume_high',"
                      "'ringing','vibration','mute','alert'") " and d['mute'] in (True, "
                                                              "False)"},
        JsonCase{"Clock", {"clock"}, "d['time'] == '2004-03-07T09:05:00' and 'shown' in d"},
        JsonCase{"Smsc", {"smsc"}, "d == {'smsc': '+420603052000'}"},
        JsonCase{"At",
                 {"at", "AT+CSQ"},
                 "d[0]['command'] == 'AT+CSQ' and '+CSQ:' in d[0]['answer'] and d[0]['ok']"},
        JsonCase{"Phonebook",
                 {"phonebook", "read", "--memory", "SM"},
                 KEYS("d[0]", "'memory','index','name','number','type','vip'")},
        JsonCase{"Sms",
                 {"sms", "list"},
                 KEYS("d[0]",
                      "'memory','index','status','number','name','time','time_shown',"
                      "'flags','text','parts'") " and d[0]['time'][4] == '-'"},
        JsonCase{"Networks",
                 {"networks"},
                 KEYS("d", "'preferred','known'") " and " KEYS("d['known'][0]",
                                                               "'status','code','name',"
                                                               "'country'")},
        JsonCase{"Objects", {"object", "list"}, KEYS("d[0]", "'type','low','high'")},
        JsonCase{"Cards",
                 {"cards", "read"},
                 KEYS("d[0]", "'index','display_name','name','tel_cell','email'")},
        JsonCase{"Calendar",
                 {"calendar", "read"},
                 KEYS("d[0]", "'index','alarm','kind','start','description'") " and "
                                                                              "d[0]['alarm'] in "
                                                                              "(True, False)"},
        JsonCase{"Settings", {"settings"}, KEYS("d", "'profile','settings'")},
        JsonCase{"Profiles", {"profile"}, KEYS("d", "'current','profiles'")},
        JsonCase{"Local", {"local", "list"}, KEYS("d", "'file','entries'")},
        JsonCase{"PduDecode",
                 {"pdu", "decode",
                  "0791246030500200040C9124604065870900085230717003004008010C00610075002E"},
                 "d['unicode'] is True and d['text'] == 'Čau.'"}),
    CaseName());

}  // namespace
}  // namespace kavlor::testing
