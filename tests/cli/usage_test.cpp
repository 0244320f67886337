// What kavlor says about itself: the help of every command, usage errors,
// the version and the error object of --json.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor::testing {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Settings of their own, and no phone: a command that got as far as opening
// one fails on this device.
Outcome Kavlor(std::vector<std::string> args, const std::string& home) {
  // The device goes first, so a row can begin with more global options, as {"--speed", "abc",
  // "info"} does, or be empty.
  args.insert(args.begin(), {KavlorPath(), "--device", "/dev/kavlor-none"});
  return RunProgram(args, {.env = {{"KAVLOR_HOME", home}}});
}

// "clock-sync" names its test clock_sync.
std::string CommandName(const ::testing::TestParamInfo<const char*>& row) {
  // Names of parameterized tests may hold only letters, digits and underscores.
  std::string name = row.param;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

// One test per command name. The home folder is new for each, so settings from one command cannot
// change the help of another.
class HelpTest : public ::testing::TestWithParam<const char*> {
 protected:
  TempFolder home_;
};

// The output of "help NAME" is the reference, and the other forms must print exactly the same.
// Status 0 also shows that help comes before the phone is opened, since the device named here does
// not exist.
TEST_P(HelpTest, EveryFormOfHelpPrintsTheCommandOnStandardOutput) {
  const std::string name = GetParam();
  const Outcome help = Kavlor({"help", name}, home_.Path());
  EXPECT_EQ(help.exit, 0) << help.err;
  EXPECT_TRUE(Has(help.out, "Použití: kavlor " + name)) << help.out;
  EXPECT_EQ(help.err, "");
  for (const char* flag : {"--help", "-h"}) {
    const Outcome o = Kavlor({name, flag}, home_.Path());
    EXPECT_EQ(o.exit, 0) << flag << o.err;
    EXPECT_EQ(o.out, help.out) << flag;
  }
  // The help of a subcommand is the command's.
  EXPECT_EQ(Kavlor({name, "read", "--help"}, home_.Path()).out, help.out);
}

// The names are written out here, so a new command gets its help tested only after it is added.
// Each name is both the argument and part of the usage line expected.
INSTANTIATE_TEST_SUITE_P(Commands, HelpTest,
                         ::testing::Values("at", "backup", "bmp", "calendar", "cards", "cells",
                                           "clock", "clock-sync", "delete-dialled", "dial",
                                           "forward", "hangup", "info", "language", "local", "lock",
                                           "midi", "networks", "object", "operators", "pdu",
                                           "phonebook", "pin", "ports", "probe", "profile",
                                           "restore", "ring", "settings", "sms", "smsc",
                                           "switch-off", "ussd", "vcal", "vcard"),
                         CommandName);

TEST(Help, TheProgramListsEveryCommandAndItsVersion) {
  const Outcome help = RunProgram({KavlorPath(), "--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_TRUE(Has(help.out, "  sms list [--unread]")) << help.out;
  EXPECT_EQ(RunProgram({KavlorPath(), "help"}).out, help.out);
  const Outcome version = RunProgram({KavlorPath(), "--version"});
  EXPECT_EQ(version.exit, 0);
  // "kavlor " is seven characters long, so the version number starts at index 7, which the next
  // check looks at.
  EXPECT_TRUE(version.out.starts_with("kavlor ")) << version.out;
  EXPECT_TRUE(isdigit(static_cast<unsigned char>(version.out[7])) != 0) << version.out;
}

// Both commands take free text, an AT line or a number, so "--help" could be passed on as that
// text. The demo phone is used because a missing device would end the run before anything could be
// sent.
TEST(Help, AtAndDialNeverSendHelpToThePhone) {
  TempFolder folder;
  const std::string trace = folder / "help.trace";
  for (const char* command : {"at", "dial"}) {
    const Outcome o = RunProgram({KavlorPath(), "--demo", "--trace", trace, command, "--help"});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_TRUE(Has(o.out, std::string("Použití: kavlor ") + command));
    // The trace would hold whatever was exchanged with the phone, so it must be empty.
    EXPECT_EQ(ReadFile(trace), "") << command << ": the phone was talked to";
  }
}

// The arguments are those after --device, and the name becomes the test's name through CaseName.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* problem;  // the line on standard error after "kavlor: "
};

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {
 protected:
  TempFolder home_;
};

// Status 2 sets a usage error apart from the 1 of a device that cannot be opened. As the device
// here does not exist, it also shows that the arguments are checked first.
TEST_P(UsageErrorTest, SaysWhatIsWrongAndShowsTheUsage) {
  const UsageCase& row = GetParam();
  const Outcome o = Kavlor(row.args, home_.Path());
  EXPECT_EQ(o.exit, 2) << o.err;
  // The newline at the end makes the message match to the end of its line, so extra words after it
  // fail the test.
  EXPECT_TRUE(Has(o.err, std::string("kavlor: ") + row.problem + "\n")) << o.err;
  EXPECT_TRUE(Has(o.err, "Použití: kavlor ")) << o.err;
  // Nothing goes to standard output, where a script would take it for a result.
  EXPECT_EQ(o.out, "");
}

// Each row has one mistake and the exact words for it. The misspelt options stand where text or a
// file name is expected and must not be taken for one. In the USSD row the quote would end the
// string in the AT line and the rest would run as a second command, so the code is refused for its
// characters. The empty row leaves only --device on the command line.
INSTANTIATE_TEST_SUITE_P(
    Errors, UsageErrorTest,
    ::testing::Values(
        UsageCase{"UnknownOption", {"info", "--verbose"}, "neznámý přepínač --verbose"},
        UsageCase{"ExtraArgument", {"probe", "now"}, "nadbytečný argument now"},
        UsageCase{"MissingValue",
                  {"phonebook", "read", "--memory"},
                  "přepínač --memory potřebuje hodnotu"},
        UsageCase{"BadMemory",
                  {"phonebook", "read", "--memory", "SM,XY"},
                  "neznámá paměť v SM,XY (paměti: ON, ME, FD, SM, MC, RC, DC, LD)"},
        UsageCase{"MissingMemory",
                  {"phonebook", "delete", "3"},
                  "chybí --memory (paměti: ON, "
                  "ME, FD, SM, MC, RC, DC, LD)"},
        UsageCase{"BadKinds",
                  {"backup", "--only", "sms,photos"},
                  "neznámý druh v sms,photos (druhy: phonebook, calls, sms, calendar, cards, "
                  "logos, melodies, operators, info)"},
        UsageCase{"GlobalOptionAfterTheCommand",
                  {"info", "--demo"},
                  "přepínač --demo patří před příkaz (kavlor --demo ... info ...)"},
        UsageCase{"MissingArgument", {"dial"}, "chybí číslo"},
        UsageCase{"MissingFile", {"midi", "info"}, "chybí SOUBOR"},
        UsageCase{"UnknownAction",
                  {"sms", "forward"},
                  "neznámá akce forward (list, send, store, "
                  "delete)"},
        UsageCase{"MissingRecipient", {"sms", "send", "Ahoj"}, "chybí --to ČÍSLO"},
        UsageCase{"MisspeltOptionIsNoText",
                  {"sms", "send", "--to", "+420601234567", "--unicde"},
                  "neznámý přepínač --unicde"},
        UsageCase{"MisspeltOptionIsNoFile",
                  {"phonebook", "write", "--mirorr", "--memory", "SM"},
                  "neznámý přepínač --mirorr"},
        UsageCase{"RingValue", {"ring", "--alert", "3"}, "--alert má být číslo 0..2"},
        UsageCase{"LockName",
                  {"lock", "XX", "on"},
                  "neznámý zámek XX (CS, PS, SC, FD, AO, OI, "
                  "OX, AI, IR)"},
        UsageCase{"ObjectKind",
                  {"object", "get", "png", "1", "x"},
                  "neznámý druh png (bmp, mid, "
                  "vcs, vcf)"},
        UsageCase{"Range",
                  {"phonebook", "write", "f.csv", "--memory", "SM", "--range", "9"},
                  "rozsah má tvar OD-DO, např. 1-50, ne 9"},
        UsageCase{"NoCommand", {}, "chybí příkaz"},
        UsageCase{"UnknownCommand", {"unlock"}, "neznámý příkaz unlock"},
        UsageCase{
            "Speed", {"--speed", "abc", "info"}, "neplatná rychlost linky: abc (např. 19200)"},
        UsageCase{"UssdCode",
                  {"ussd", "*100#\";AT+CFUN=0"},
                  "KÓD smí mít jen číslice, * a # (např. *100#)"}),
    CaseName());

// Checks a JSON document with Python's parser: `assertion` is a Python
// expression over the parsed document `d`.
void ExpectJson(const std::string& document, const std::string& assertion) {
  // The document goes in on standard input and needs no quoting. The assertion is pasted into the
  // script as it is, so it must be one expression without a comma at the top level, which would
  // begin the message. A false assertion and a text that is not JSON both end Python with a
  // non-zero status, and the trailing d prints the parsed document.
  const Outcome o =
      RunProgram({"/usr/bin/python3", "-c",
                  "import json,sys\nd=json.load(sys.stdin)\nassert " + assertion + ", d"},
                 {.input = document});
  EXPECT_EQ(o.exit, 0) << assertion << "\n" << o.err << document;
}

TEST(JsonErrors, AFailureIsTheErrorObjectAndExitsOne) {
  TempFolder home;
  // This run has --json after --device, the next one before it; both must give the same error
  // code.
  const Outcome missing = Kavlor({"--json", "info"}, home.Path());
  // --json before --device is a global option too.
  const Outcome o = RunProgram({KavlorPath(), "--json", "--device", "/dev/kavlor-none", "info"},
                               {.env = {{"KAVLOR_HOME", home.Path()}}});
  EXPECT_EQ(o.exit, 1);
  ExpectJson(o.out,
             "d['error']['code'] == 'device_missing' and '/dev/kavlor-none' in "
             "d['error']['message']");
  // The message for people goes to standard error even with --json, and standard output holds only
  // the object.
  EXPECT_TRUE(Has(o.err, "Zařízení /dev/kavlor-none neexistuje")) << o.err;
  EXPECT_EQ(missing.exit, 1);
  ExpectJson(missing.out, "d['error']['code'] == 'device_missing'");

  // No device is named: the file is what is missing, and the code has to say so.
  const Outcome file = RunProgram({KavlorPath(), "--json", "vcard", "show", home / "none.vcf"});
  EXPECT_EQ(file.exit, 1);
  ExpectJson(file.out, "d['error']['code'] == 'file' and 'none.vcf' in d['error']['message']");
}

// SM can be read on the generic profile and DC cannot, so the failure comes after one memory is
// already there. The order "SM,DC" matters, because the first entry of the data is expected to be
// SM.
TEST(JsonErrors, WhatWasReadBeforeTheFailureIsKeptUnderData) {
  Phonesim sim({"--profile", "generic"});
  TempFolder home;
  const Outcome o = RunProgram(
      {KavlorPath(), "--device", sim.Device(), "--json", "phonebook", "read", "--memory", "SM,DC"},
      {.env = {{"KAVLOR_HOME", home.Path()}}});
  // Part of the data was read, but the run as a whole still counts as failed.
  EXPECT_EQ(o.exit, 1);
  ExpectJson(o.out,
             "d['error']['code'] == 'not_supported' and 'DC' in d['error']['message'] and "
             "d['data'][0]['memory'] == 'SM'");
}

// The path exists but is an ordinary file, which calls for another message than the missing device
// above. Without --json the error is a plain line that begins with "Chyba: ".
TEST(DeviceMessages, AFileThatIsNoSerialDeviceIsNamed) {
  TempFolder home;
  WriteFile(home / "notes.txt", "x");
  const Outcome o = RunProgram({KavlorPath(), "--device", home / "notes.txt", "probe"},
                               {.env = {{"KAVLOR_HOME", home.Path()}}});
  EXPECT_EQ(o.exit, 1);
  EXPECT_TRUE(Has(o.err, "Chyba: " + (home / "notes.txt") + " není sériové zařízení")) << o.err;
}

}  // namespace
}  // namespace kavlor::testing
