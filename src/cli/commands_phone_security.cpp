// kavlor pin | lock | forward: the codes the phone waits for, its locks and
// call barrings, call forwarding.
#include <ostream>
#include <utility>

#include "cli/cli.h"
#include "cli/commands_phone.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/security.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

// Backs three commands that ask the phone which code it waits for, how its locks and call barrings
// stand and where calls are forwarded, and that change these on request. Each handler takes its
// options out of the arguments and refuses bad or surplus ones before it asks for the link, so a
// usage error never reaches the phone. They take context.Link() and not UnlockedLink, which would
// itself ask for a SIM code. Texts from the link and the message table are in code page 1250 and
// pass through Cp1250ToUtf8 on the way out.
int Pin(Context& context, std::vector<std::string>& args) {
  const bool enter = TakeFlag(args, "--enter");
  if (const int usage = Leftovers(context, args)) return usage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  int state = QueryPinState(*link);
  // With no code pending, --enter asks for nothing and the command just reports the state.
  if (enter && state != kPinNone) {
    const CodeEntry entry = AskAndEnterCode(context, *link, state);
    if (entry != CodeEntry::Accepted) return kExitFailed;
    // AskAndEnterCode leaves the link's last error text behind; it is emptied so that the second
    // query starts without it. The state is asked again because the phone may go on to want
    // another code, and the report must name that one.
    link->ErrorText.clear();
    state = QueryPinState(*link);
  }
  const std::string name = Cp1250ToUtf8(PinKindName(state));
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject().Key("state").Value(state).Key("name").Value(name).EndObject().Finish();
  } else if (state == kPinNone) {
    context.Out() << "Telefon nečeká na žádný kód.\n";
  } else {
    context.Out() << "Telefon čeká na: " << name << '\n';
  }
  return kExitOk;
}

// The lock dialog's check boxes, facilities 0..8.
constexpr const char* kLockLabels[] = {
    "Zamknutí klávesnice",
    "Blokování telefónu na danou SIM",
    "Požadován PIN kód po zapnutí",
    "Možno volat pouze na pevná čísla ze SIM",
    "Blokování všech odchozích hovorů",
    "Blokování všech odchozích mezinárodních hovorů",
    "Blokování všech odch. mezin. hovorů mimo vlastní zemi",
    "Blokování všech příchozích hovorů",
    "Blokování všech příchozích hovorů při roamingu",
};
// Must match the number of labels above. The loop index serves as facility number and label index
// at once, so reordering the labels would name the wrong lock.
constexpr int kShownLocks = 9;

constexpr const char* kLockCodes = "CS, PS, SC, FD, AO, OI, OX, AI, IR";

// Without positional arguments it lists the locks; with a lock code and on or off it changes that
// one. A successful change prints nothing.
int Lock(Context& context, std::vector<std::string>& args) {
  // Comes first because the size checks below count positional arguments only, so --class and its
  // value have to be out of the list by then.
  const int callClass = TakeCallClass(args);
  if (callClass < 0) return context.Usage("--class má být voice, data nebo fax");
  if (args.size() == 1) return context.Usage("chybí on nebo off");
  // Only the arguments from the third on are handed over, so the message names the surplus and not
  // the valid pair before it.
  if (args.size() > 2) return Leftovers(context, {args.begin() + 2, args.end()});
  int facility = -1;
  bool on = false;
  if (args.size() == 2) {
    facility = LockFacilityOfCode(args[0]);
    if (facility < 0) return context.Usage("neznámý zámek " + args[0] + " (" + kLockCodes + ")");
    if (args[1] != "on" && args[1] != "off") return context.Usage("chybí on nebo off");
    on = args[1] == "on";
  }
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  if (facility >= 0) {
    std::string password;
    // Facility 0, the keypad lock, is the one that goes to SetLock with an empty password; the
    // others ask for one.
    if (facility != 0) {
      // The SIM's PIN and PIN2 have their tries and their lengths.
      const int pinState = facility == 2 ? kSimPin : facility == 3 ? kSimPin2 : kPinNone;
      const std::string hint = Cp1250ToUtf8(LockPasswordHint(facility));
      // The tries are told before the code is typed, and only for facilities 2 and 3. For a
      // barring such as facility 4, pinState is kPinNone and the phone is not asked.
      if (pinState != kPinNone &&
          !TriesAllowSending(context, *link, pinState, Cp1250ToUtf8(PinKindName(pinState)))) {
        return context.Fail("not_confirmed", "Kód nebyl odeslán");
      }
      // "Zadejte kód (SIM PIN)"
      const auto typed = ReadSecret(context, Cp1250ToUtf8(MessageText(112)) + hint + ": ");
      if (!typed || typed->empty()) {
        return context.Fail("no_input", "Kód nebyl zadán" + hint + "; nic nebylo odesláno");
      }
      // Barring passwords skip this length check and are left for the phone to judge.
      if (pinState != kPinNone && !IsPinLength(*typed)) {
        return context.Fail("bad_code", "PIN má 4 až 8 číslic; nic nebylo odesláno");
      }
      password = *typed;
    }
    if (SetLock(*link, facility, callClass, on, password)) return kExitOk;
    // Read before the link is set up and queried again, because WrongPassword judges the link as
    // the failed SetLock left it.
    const bool wrong = WrongPassword(*link);
    // The phone's real state after the refusal, read after a fresh set-up.
    link->ReinitBeforeNext();
    const bool now = QueryLock(*link, facility, callClass);
    context.Err() << LockFacilityCode(facility) << ": " << (now ? "zapnuto" : "vypnuto") << '\n';
    if (wrong)
      return context.Fail("wrong_code", "Chybné heslo" + Cp1250ToUtf8(LockPasswordHint(facility)));
    return context.Fail("refused", Cp1250ToUtf8(MessageText(26)));
  }
  JsonWriter json(context.Out());
  if (context.Options().json) json.BeginArray();
  for (int f = 0; f < kShownLocks; ++f) {
    const bool locked = QueryLock(*link, f, callClass);
    if (context.Options().json) {
      json.BeginObject()
          .Key("facility")
          .Value(LockFacilityCode(f))
          .Key("label")
          .Value(kLockLabels[f])
          .Key("on")
          .Value(locked)
          .EndObject();
    } else {
      context.Out() << LockFacilityCode(f) << "  " << (locked ? "[x] " : "[ ] ") << kLockLabels[f]
                    << '\n';
    }
  }
  if (context.Options().json) json.EndArray().Finish();
  return kExitOk;
}

// Indexed by the reason number that goes to QueryForward and SetForward, so the order must stay
// that of kReasonLabels and cover kForwardReasonCount entries. Forward also matches its first
// argument against these words.
constexpr const char* kReasonWords[] = {"always", "busy", "noreply", "unreachable"};
// The forwarding dialog's check boxes, reasons 0..3.
constexpr const char* kReasonLabels[] = {"Vždy", "Obsazeno", "Neodpovídám", "Jsem nedostupný"};

// Writes one entry and leaves the array brackets and Finish to the caller: a change prints a bare
// object, a listing prints an array of them.
void PrintForward(Context& context, JsonWriter& json, int reason, const ForwardState& state) {
  const std::string label = kReasonLabels[reason];
  if (context.Options().json) {
    json.BeginObject()
        .Key("reason")
        .Value(kReasonWords[reason])
        .Key("label")
        .Value(label)
        .Key("active")
        .Value(state.Active)
        .Key("number")
        .Value(Cp1250ToUtf8(state.Number))
        .Key("time")
        .Value(state.Time)
        .EndObject();
  } else {
    context.Out() << kReasonWords[reason] << "  " << (state.Active ? "[x] " : "[ ] ") << label;
    if (!state.Number.empty()) context.Out() << "  " << Cp1250ToUtf8(state.Number);
    context.Out() << '\n';
  }
}

int Forward(Context& context, std::vector<std::string>& args) {
  const int callClass = TakeCallClass(args);
  if (callClass < 0) return context.Usage("--class má být voice, data nebo fax");
  if (args.size() == 1) return context.Usage("chybí REŽIM (register, erase, enable, disable)");
  if (args.size() > 3) return Leftovers(context, {args.begin() + 3, args.end()});
  int reason = -1;
  int mode = -1;
  if (args.size() >= 2) {
    // A reason is taken as word or digit: "busy" and "1" both give 1. Anything else leaves -1,
    // which is refused below before the phone is asked.
    for (int r = 0; r < kForwardReasonCount; ++r) {
      if (args[0] == kReasonWords[r] || args[0] == std::to_string(r)) reason = r;
    }
    // The modes of the buttons: 3 register, 4 erase, 1 enable, 0 disable.
    static const std::pair<const char*, int> kModes[] = {
        {"register", 3}, {"erase", 4}, {"enable", 1}, {"disable", 0},
        {"3", 3},        {"4", 4},     {"1", 1},      {"0", 0}};
    for (const auto& [word, digit] : kModes) {
      if (args[1] == word) mode = digit;
    }
    if (reason < 0) {
      return context.Usage("neznámý DŮVOD " + args[0] + " (always, busy, noreply, unreachable)");
    }
    if (mode < 0) {
      return context.Usage("neznámý REŽIM " + args[1] + " (register, erase, enable, disable)");
    }
  }
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  JsonWriter json(context.Out());
  if (reason >= 0) {
    // The state before the change supplies what the user did not give. "forward busy enable"
    // without a number passes on the number the phone already holds for that reason.
    const ForwardState before = QueryForward(*link, reason, callClass);
    const Text number = args.size() == 3 ? Utf8ToCp1250(args[2]) : before.Number;
    // The time matters for "no reply" only.
    const bool ok =
        SetForward(*link, reason, callClass, mode, number, reason == 2 ? before.Time : 0);
    if (!ok) link->ShowError(MessageText(26));
    // Read anew, so the output shows what the phone reports and not what was requested. This also
    // runs after a refusal, which then shows in the exit code.
    PrintForward(context, json, reason, QueryForward(*link, reason, callClass));
    if (context.Options().json) json.Finish();
    return ok ? kExitOk : kExitFailed;
  }
  if (context.Options().json) json.BeginArray();
  for (int r = 0; r < kForwardReasonCount; ++r) {
    PrintForward(context, json, r, QueryForward(*link, r, callClass));
  }
  if (context.Options().json) json.EndArray().Finish();
  return kExitOk;
}

const Registration pin{{"pin", "pin [--enter]", "na jaký kód telefon čeká (a zadá ho)", Pin,
                        "--enter  zeptá se na kód (bez ozvěny, nebo ze standardního vstupu) a "
                        "zadá ho\n"
                        "--json   {state, name}"}};
// The codes in this help repeat kLockCodes and have to be changed together with it.
const Registration lock{{"lock", "lock [--class voice|data|fax] [ZÁMEK on|off]", "zámky a blokace",
                         Lock,
                         "--class voice|data|fax  třída hovorů (výchozí voice)\n"
                         "ZÁMEK on|off  zapne nebo vypne zámek CS, PS, SC, FD, AO, OI, OX, AI, IR "
                         "(zeptá se na heslo)\n"
                         "--json        pole {facility, label, on}"}};
const Registration forward{{"forward", "forward [--class voice|data|fax] [DŮVOD REŽIM [ČÍSLO]]",
                            "přesměrování hovorů", Forward,
                            "--class voice|data|fax  třída hovorů (výchozí voice)\n"
                            "DŮVOD  always, busy, noreply, unreachable\n"
                            "REŽIM  register, erase, enable, disable\n"
                            "ČÍSLO  kam přesměrovat (register)\n"
                            "--json  pole {reason, label, active, number, time}"}};

}  // namespace
}  // namespace kavlor::cli
