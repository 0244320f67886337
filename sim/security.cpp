// Access codes and network services of the simulated phone (AT+CPIN,
// AT+CLCK, AT+CCFC, ATD, AT+CHUP, AT^SDLD).
#include "sim/security.h"

#include <memory>

#include "sim/phone.h"
#include "sim/phonebook.h"

namespace phonesim {
namespace {

constexpr int kCmeSimPin2Required = 17;
constexpr int kCmeSimPuk2Required = 18;
constexpr int kCmeSimFailure = 13;
constexpr int kCmePhSimPinRequired = 5;
constexpr int kCmeInvalidDialCharacters = 27;

// One list serves the test answer of AT+CLCK and the name checks in Lock, ChangePassword and Load.
// A name added here is accepted by Lock and Load at once, and unless IsBarring excludes it, it
// counts as a barring with call classes and the network password.
constexpr std::string_view kFacilities[] = {"CS", "PS", "SC", "FD", "AO", "OI",
                                            "OX", "AI", "IR", "AB", "AG", "AC"};

bool IsBarring(std::string_view facility) {
  return facility != "CS" && facility != "PS" && facility != "SC" && facility != "FD";
}

// The barrings that a group facility (all, outgoing, incoming) stands for.
std::vector<std::string> Members(std::string_view facility) {
  if (facility == "AB") return {"AO", "OI", "OX", "AI", "IR"};
  if (facility == "AG") return {"AO", "OI", "OX"};
  if (facility == "AC") return {"AI", "IR"};
  return {std::string(facility)};
}

// Empty text is not a number, so a caller that allows an omitted value has to test for empty
// first, as Forward does.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A class parameter: a sum of class bits 1..7, 7 when omitted.
std::optional<int> ClassMask(const Params& params, size_t index) {
  // Values up to 255 are accepted but only the three low bits are kept: 5 stays 5 (classes 1 and
  // 4) and 255 becomes 7. 8 becomes 0, which is a valid result that selects no class, unlike
  // nullopt, which the callers answer with ERROR.
  if (!params.Has(index)) return 7;
  const std::optional<int64_t> mask = params.Number(index);
  if (!mask || *mask < 1 || *mask > 255) return std::nullopt;
  return static_cast<int>(*mask & 7);
}

// These words are the saved form of the state: Save writes them and Load compares against them.
// Changing one makes earlier saves unreadable, and a new state needs a case here and a place in
// Load's list.
const char* SimStateName(SimState state) {
  switch (state) {
    case SimState::kReady:
      return "ready";
    case SimState::kPin:
      return "pin";
    case SimState::kPuk:
      return "puk";
    case SimState::kPhSimPin:
      return "ph-sim-pin";
    case SimState::kBlocked:
      return "blocked";
  }
  return "ready";
}

}  // namespace

// 0 means that the SIM is ready; anything else is the CME code the caller returns as it is. PIN2
// has no part in this and is asked for through Pin2Refusal.
int SecurityArea::SimRefusal() const {
  switch (state_.Sim) {
    case SimState::kReady:
      return 0;
    case SimState::kPin:
      return kCmeSimPinRequired;
    case SimState::kPuk:
      return kCmeSimPukRequired;
    case SimState::kPhSimPin:
      return kCmePhSimPinRequired;
    case SimState::kBlocked:
      return kCmeSimFailure;
  }
  return 0;
}

// Asking has an effect: a refusal sets Pin2Wanted, which makes AT+CPIN? report the PIN2 or PUK2
// and lets EnterCode take it although the SIM is ready. Once verified, PIN2 is not asked for again
// until LockSim clears the flag or the state is replaced.
int SecurityArea::Pin2Refusal() {
  if (state_.Pin2Verified) return 0;
  state_.Pin2Wanted = true;
  return state_.Pin2Blocked ? kCmeSimPuk2Required : kCmeSimPin2Required;
}

// Only a ready SIM falls back to waiting for its PIN, and only with the "SC" lock on. A SIM that
// waits for the PUK or is blocked keeps that state, so locking it cannot give back PIN entry. The
// PIN2 verification ends in every case.
void SecurityArea::LockSim() {
  if (state_.Sim == SimState::kReady && state_.Locks.contains("SC")) state_.Sim = SimState::kPin;
  state_.Pin2Verified = false;
}

// Unlike LockSim this switches the PIN lock on first, so a SIM whose lock was off asks for its PIN
// too. States other than ready are left as they are.
void SecurityArea::WantPin() {
  state_.Locks["SC"] = 7;
  if (state_.Sim == SimState::kReady) state_.Sim = SimState::kPin;
}

// The seed has no influence. The whole state is replaced, so forwardings, other locks, changed
// codes, used tries and a call in progress all go.
void SecurityArea::SeedState(Seed) {
  state_ = SecurityState();
  // The SIM asks for its PIN at power-on; the demo phone has it entered.
  state_.Locks["SC"] = 7;
}

// A command added without a form gets every form, and its handler sorts them out itself; one added
// with a form is called for that form. The handlers hold this, so the area must stay at its
// address for as long as the table can call them.
void SecurityArea::Register(CommandTable& commands) {
  commands.Add("+CPIN", [this](Exchange& x) { return EnterCode(x); });
  commands.Add("+CLCK", [this](Exchange& x) { return Lock(x); });
  commands.Add("+CCFC", [this](Exchange& x) { return Forward(x); });
  commands.Add("+CPINR", [this](Exchange& x) { return TriesLeft(x); });
  commands.Add("+CPWD", [this](Exchange& x) { return ChangePassword(x); });
  // AT+CLIP=<n> (TS 27.007 7.6): the caller's number shown with RING; the
  // service is provisioned (<m> 1).
  commands.Add("+CLIP", CommandForm::kTest, Answering([] { return "+CLIP: (0,1)"; }));
  commands.Add("+CLIP", CommandForm::kQuery, Answering([this] {
                 return std::string("+CLIP: ") + (phone_.Core().ClipReports ? "1" : "0") + ",1";
               }));
  commands.Add("+CLIP", CommandForm::kSet, [this](Exchange& x) {
    const Params params = x.Parameters();
    // The fallback -1 lies outside the accepted values, so a missing <n> ends in ERROR like a
    // wrong one. The setting is kept in the phone's core and not in state_, so Save does not write
    // it.
    const int64_t n = params.NumberOr(0, -1);
    if (!params.Valid() || params.Count() != 1 || (n != 0 && n != 1)) return Final::Error();
    phone_.Core().ClipReports = n == 1;
    return Final::Ok();
  });
  commands.Add("D", [this](Exchange& x) { return DialNumber(x); });
  // AT+CHUP ends the call in progress (TS 27.007 6.5).
  commands.Add("+CHUP", CommandForm::kAction, [this](Exchange&) {
    state_.ActiveCall.clear();
    return Final::Ok();
  });
  commands.Add("+CHUP", CommandForm::kTest, [](Exchange&) { return Final::Ok(); });
  // AT^SDLD: the phone forgets the numbers it dialled.
  commands.Add("^SDLD", CommandForm::kAction, [this](Exchange&) {
    // A phone without a phonebook area has nothing to forget and still answers OK.
    if (auto* phonebook = phone_.Get<PhonebookArea>()) phonebook->ClearDialled();
    return Final::Ok();
  });
}

// AT+CPIN? tells which code the phone waits for; AT+CPIN="<pin>" enters it,
// AT+CPIN="<puk>","<new pin>" unblocks the SIM with a new PIN.
Final SecurityArea::EnterCode(Exchange& x) {
  SecurityState& s = state_;
  if (x.Cmd().Form == CommandForm::kQuery) {
    std::string_view wanted = "READY";
    switch (s.Sim) {
      case SimState::kPin:
        wanted = "SIM PIN";
        break;
      case SimState::kPuk:
        wanted = "SIM PUK";
        break;
      case SimState::kPhSimPin:
        wanted = "PH-SIM PIN";
        break;
      case SimState::kBlocked:
        return Final::Cme(kCmeSimFailure);
      case SimState::kReady:
        if (s.Pin2Wanted) wanted = s.Pin2Blocked ? "SIM PUK2" : "SIM PIN2";
        break;
    }
    x.Line("+CPIN: " + std::string(wanted));
    return Final::Ok();
  }
  if (x.Cmd().Form == CommandForm::kTest) return Final::Ok();
  if (x.Cmd().Form != CommandForm::kSet) return Final::Error();
  Params params = x.Parameters();
  if (!params.Valid() || params.Count() < 1 || params.Count() > 2) return Final::Error();
  const std::string code = params.Text(0);
  const std::string newPin = params.Text(1);
  const bool withNewPin = params.Count() == 2;
  // The form of the new PIN is checked before any code is compared, so a new PIN such as "123" is
  // refused without costing a PUK try.
  if (withNewPin && (newPin.size() < 4 || newPin.size() > 8 || !AllDigits(newPin)))
    return Final::Cme(kCmeIncorrectPassword);
  switch (s.Sim) {
    case SimState::kPin:
      if (withNewPin) return Final::Cme(kCmeOperationNotAllowed);
      if (code == s.Pin) {
        s.Sim = SimState::kReady;
        s.PinTries = 3;
        return Final::Ok();
      }
      // From 3 tries, wrong entries leave 2, 1 and 0, and the third moves the SIM to the PUK. That
      // entry is still answered as an incorrect password; the new state shows in the next
      // AT+CPIN?.
      if (--s.PinTries <= 0) s.Sim = SimState::kPuk;
      return Final::Cme(kCmeIncorrectPassword);
    case SimState::kPuk:
      if (!withNewPin) return Final::Cme(kCmeSimPukRequired);
      if (code == s.Puk) {
        // The PUK makes the new PIN valid and the SIM ready in one step, with no separate PIN
        // entry after it. The "SC" lock is not touched, so the next LockSim asks for the new PIN.
        s.Pin = newPin;
        s.Sim = SimState::kReady;
        s.PinTries = 3;
        s.PukTries = 10;
        return Final::Ok();
      }
      if (--s.PukTries <= 0) s.Sim = SimState::kBlocked;
      return Final::Cme(kCmeIncorrectPassword);
    case SimState::kPhSimPin:
      if (withNewPin) return Final::Cme(kCmeOperationNotAllowed);
      if (code != s.PhonePassword) return Final::Cme(kCmeIncorrectPassword);
      s.Sim = SimState::kReady;
      return Final::Ok();
    case SimState::kBlocked:
      return Final::Cme(kCmeSimFailure);
    case SimState::kReady:
      break;
  }
  // A ready SIM takes only the PIN2 (or PUK2) that a refused command asked for.
  if (!s.Pin2Wanted) return Final::Cme(kCmeOperationNotAllowed);
  if (s.Pin2Blocked) {
    if (!withNewPin) return Final::Cme(kCmeSimPuk2Required);
    if (code != s.Puk2) {
      --s.Puk2Tries;
      return Final::Cme(kCmeIncorrectPassword);
    }
    s.Pin2 = newPin;
    s.Pin2Blocked = false;
  } else {
    if (withNewPin) return Final::Cme(kCmeOperationNotAllowed);
    if (code != s.Pin2) {
      if (--s.Pin2Tries <= 0) s.Pin2Blocked = true;
      return Final::Cme(kCmeIncorrectPassword);
    }
  }
  // Both ways end here, so a PIN2 newly set with the PUK2 counts as verified just like one entered
  // directly. With Pin2Wanted cleared, AT+CPIN? says READY again and a further code is refused as
  // not allowed.
  s.Pin2Tries = 3;
  s.Pin2Wanted = false;
  s.Pin2Verified = true;
  return Final::Ok();
}

// The password of a facility is right; a wrong SIM PIN or PIN2 counts
// against its tries, as on a SIM.
bool SecurityArea::CheckPassword(const std::string& facility, const std::string& password,
                                 int& cme) {
  // The check changes state: a wrong "SC" password uses up a PIN try and can turn a ready SIM into
  // one that waits for the PUK. Callers therefore test the form of their parameters first. "P2"
  // comes from ChangePassword only, as Lock does not know that name.
  SecurityState& s = state_;
  cme = kCmeIncorrectPassword;
  if (facility == "CS") return true;
  // A right code resets its counter, as AT+CPIN does.
  if (facility == "SC") {
    if (password == s.Pin) {
      s.PinTries = 3;
      return true;
    }
    if (--s.PinTries <= 0) s.Sim = SimState::kPuk;
    return false;
  }
  if (facility == "FD" || facility == "P2") {
    // A blocked PIN2 is refused before the comparison, so even the right one does not help and the
    // counter no longer moves.
    if (s.Pin2Blocked) {
      cme = kCmeSimPuk2Required;
      return false;
    }
    if (password == s.Pin2) {
      s.Pin2Tries = 3;
      return true;
    }
    if (--s.Pin2Tries <= 0) s.Pin2Blocked = true;
    return false;
  }
  if (facility == "PS") return password == s.PhonePassword;
  // What remains are the barrings and their groups, which share one password without a try
  // counter.
  return password == s.NetworkPassword;
}

// AT+CLCK="<fac>",<mode>[,"<passwd>"[,<class>]]: mode 0 unlocks, 1 locks,
// 2 asks (TS 27.007 7.4).
Final SecurityArea::Lock(Exchange& x) {
  if (x.Cmd().Form == CommandForm::kTest) {
    std::string list;
    for (std::string_view f : kFacilities)
      list += (list.empty() ? "\"" : ",\"") + std::string(f) + "\"";
    x.Line("+CLCK: (" + list + ")");
    return Final::Ok();
  }
  if (x.Cmd().Form != CommandForm::kSet) return Final::Error();
  Params params = x.Parameters();
  if (!params.Valid() || params.Count() < 2 || params.Count() > 4) return Final::Error();
  const std::string facility = UpperAscii(params.Text(0));
  bool known = false;
  for (std::string_view f : kFacilities) known = known || f == facility;
  if (!known) return Final::Cme(kCmeOperationNotSupported);
  const std::optional<int64_t> mode = params.Number(1);
  // The class is found by position, after the password's place, even for a question that needs no
  // password: AT+CLCK="AO",2,,1 asks about class 1.
  const std::optional<int> mask = ClassMask(params, 3);
  if (!mode || *mode < 0 || *mode > 2 || !mask) return Final::Error();
  // "CS" is the one facility that works while the SIM waits for a code or is blocked; it needs no
  // password either.
  if (const int refusal = SimRefusal(); refusal != 0 && facility != "CS")
    return Final::Cme(refusal);
  const bool barring = IsBarring(facility);
  if (*mode == 2) {
    int locked = 0;
    // A group is asked by joining its members' classes. With "AO" at 1 and "OI" at 2, "AG" gives
    // 3, so a question for class 7 is answered with the lines "1,1" and "1,2".
    for (const std::string& member : Members(facility)) {
      auto it = state_.Locks.find(member);
      if (it != state_.Locks.end()) locked |= it->second;
    }
    if (!barring) {
      x.Line("+CLCK: " + std::string(locked != 0 ? "1" : "0"));
    } else {
      // One line per asked class that is barred, or status 0.
      bool any = false;
      for (int bit : kCallClasses) {
        if ((*mask & bit) != 0 && (locked & bit) != 0) {
          x.Line("+CLCK: 1," + std::to_string(bit));
          any = true;
        }
      }
      if (!any) x.Line("+CLCK: 0," + std::to_string(*mask));
    }
    return Final::Ok();
  }
  // A missing password is refused before CheckPassword runs, so it costs no try.
  if (facility != "CS") {
    if (!params.Has(2)) return Final::Cme(kCmeIncorrectPassword);
    int cme = 0;
    if (!CheckPassword(facility, params.Text(2), cme)) return Final::Cme(cme);
  }
  // The groups can only lift barrings.
  if ((facility == "AB" || facility == "AG" || facility == "AC") && *mode == 1)
    return Final::Cme(kCmeOperationNotAllowed);
  for (const std::string& member : Members(facility)) {
    const int classes = barring ? *mask : 7;
    // Absent facilities start at 0 here. With "AO" at 3, unlocking class 1 leaves 3 & ~1 = 2, and
    // unlocking class 2 after that leaves 0. Facilities other than barrings have no classes and
    // switch between 0 and 7.
    int& locked = state_.Locks[member];
    locked = *mode == 1 ? (locked | classes) : (locked & ~classes);
    // An entry must exist only while something is locked, because LockSim and DialNumber test with
    // contains and not by value. The reference is dead after the erase.
    if (locked == 0) state_.Locks.erase(member);
  }
  return Final::Ok();
}

// AT+CPINR[=<sel_code>] (TS 27.007 8.65): +CPINR: <code>,<retries>,
// <default retries> for each code, or those the selection names ("SIM*").
Final SecurityArea::TriesLeft(Exchange& x) {
  if (x.Cmd().Form == CommandForm::kTest) return Final::Ok();
  // The plain command, AT+CPINR without a parameter, passes both tests and keeps the "*" below, so
  // it lists all codes.
  if (x.Cmd().Form == CommandForm::kQuery) return Final::Error();
  std::string wanted = "*";
  if (x.Cmd().Form == CommandForm::kSet) {
    const Params params = x.Parameters();
    if (!params.Valid() || params.Count() != 1) return Final::Error();
    wanted = UpperAscii(params.Text(0));
  }
  const SecurityState& s = state_;
  const struct {
    const char* code;
    int tries;
    int full;
  } kCodes[] = {{"SIM PIN", s.PinTries, 3},
                {"SIM PUK", s.PukTries, 10},
                {"SIM PIN2", s.Pin2Tries, 3},
                {"SIM PUK2", s.Puk2Tries, 10}};
  // With a star the rest is a prefix: "SIM PIN*" gives SIM PIN and SIM PIN2, and "*" alone leaves
  // an empty prefix that fits every code. Without it the name must be equal, so "SIM PIN" does not
  // bring SIM PIN2 along.
  const bool wildcard = wanted.ends_with("*");
  if (wildcard) wanted.pop_back();
  bool any = false;
  for (const auto& code : kCodes) {
    const std::string_view name = code.code;
    if (wildcard ? !name.starts_with(wanted) : name != wanted) continue;
    x.Line("+CPINR: " + Quoted(name) + "," + std::to_string(code.tries) + "," +
           std::to_string(code.full));
    any = true;
  }
  return any ? Final::Ok() : Final::Cme(kCmeOperationNotSupported);
}

// AT+CPWD=<fac>,<old>,<new> (TS 27.007 7.5): SIM PIN ("SC"), PIN2 ("P2"),
// the phone code ("PS") and the barring password (any barring).
Final SecurityArea::ChangePassword(Exchange& x) {
  if (x.Cmd().Form == CommandForm::kTest) {
    x.Line(
        "+CPWD: (\"SC\",8),(\"P2\",8),(\"PS\",4),(\"AO\",4),(\"OI\",4),(\"OX\",4),"
        "(\"AI\",4),(\"IR\",4),(\"AB\",4),(\"AG\",4),(\"AC\",4)");
    return Final::Ok();
  }
  if (x.Cmd().Form != CommandForm::kSet) return Final::Error();
  const Params params = x.Parameters();
  if (!params.Valid() || params.Count() != 3) return Final::Error();
  const std::string facility = UpperAscii(params.Text(0));
  const std::string newCode = params.Text(2);
  const bool simCode = facility == "SC" || facility == "P2";
  // "P2" is no facility of AT+CLCK and is added by hand. "FD" is left out because its password is
  // the PIN2, which is changed under "P2"; "CS" has no password.
  bool known = facility == "P2";
  for (std::string_view f : kFacilities) known = known || (f == facility && f != "CS" && f != "FD");
  if (!known) return Final::Cme(kCmeOperationNotSupported);
  if (const int refusal = SimRefusal()) return Final::Cme(refusal);
  // SIM codes take 4 to 8 digits, the others exactly 4. This comes before CheckPassword so that an
  // unusable new code costs no try of the old one.
  if (!AllDigits(newCode) || newCode.size() < 4 || newCode.size() > (simCode ? 8u : 4u))
    return Final::Cme(kCmeIncorrectPassword);
  int cme = 0;
  if (!CheckPassword(facility, params.Text(1), cme)) return Final::Cme(cme);
  // All barrings lead to the same string: a password changed under "AO" also applies to "AI" and
  // to the groups.
  std::string& stored = facility == "SC"   ? state_.Pin
                        : facility == "P2" ? state_.Pin2
                        : facility == "PS" ? state_.PhonePassword
                                           : state_.NetworkPassword;
  stored = newCode;
  return Final::Ok();
}

// AT+CCFC=<reason>,<mode>[,<number>[,<type>[,<class>[,<time>]]]]: mode 0
// disables, 1 enables, 2 asks, 3 registers, 4 erases (TS 27.007 7.10). The
// time also stands in its place of the full form, after the subaddress.
Final SecurityArea::Forward(Exchange& x) {
  if (x.Cmd().Form == CommandForm::kTest) {
    x.Line("+CCFC: (0-5)");
    return Final::Ok();
  }
  if (x.Cmd().Form != CommandForm::kSet) return Final::Error();
  Params params = x.Parameters();
  if (!params.Valid() || params.Count() < 2 || params.Count() > 8) return Final::Error();
  const std::optional<int64_t> reason = params.Number(0);
  const std::optional<int64_t> mode = params.Number(1);
  const std::optional<int> mask = ClassMask(params, 4);
  if (!reason || *reason < 0 || *reason > 5 || !mode || *mode < 0 || *mode > 4 || !mask)
    return Final::Error();
  if (const int refusal = SimRefusal()) return Final::Cme(refusal);
  const std::string number = params.Text(2);
  // One leading "+" is allowed, but "+" alone fails because no digit follows. An empty number
  // passes and means that none was given.
  if (!number.empty() && !AllDigits(number.starts_with("+") ? number.substr(1) : number))
    return Final::Cme(kCmeInvalidDialCharacters);
  // Eight parameters are the full form, with the time at index 7; with fewer it is looked for at
  // index 5, right after the class.
  const size_t timeField = params.Count() > 7 ? 7 : 5;
  std::optional<int> time;
  if (params.Has(timeField)) {
    const std::optional<int64_t> seconds = params.Number(timeField);
    if (!seconds || *seconds < 0 || *seconds > 30) return Final::Error();
    time = static_cast<int>(*seconds);
  }
  if (*mode == 2) {
    if (*reason > 3) return Final::Cme(kCmeOperationNotAllowed);
    // status,class,"number",type,time for each asked class; a class that
    // is not forwarded and has no number answers status 0 alone.
    for (int bit : kCallClasses) {
      if ((*mask & bit) == 0) continue;
      // Asking creates a default entry for a class that had none. Save skips entries equal to the
      // default, so a question leaves no trace in the saved state.
      const Forwarding& f = state_.Forwards[static_cast<size_t>(*reason)][bit];
      std::string line = "+CCFC: " + std::to_string(f.Active ? 1 : 0) + "," + std::to_string(bit);
      if (!f.Number.empty())
        line +=
            "," + Quoted(f.Number) + "," + std::to_string(f.Type) + "," + std::to_string(f.Time);
      x.Line(line);
    }
    return Final::Ok();
  }
  // Reasons 4 (all) and 5 (all conditional) stand for several.
  std::vector<int> reasons;
  if (*reason == 4)
    reasons = {0, 1, 2, 3};
  else if (*reason == 5)
    reasons = {1, 2, 3};
  else
    reasons = {static_cast<int>(*reason)};
  for (int r : reasons) {
    for (int bit : kCallClasses) {
      if ((*mask & bit) == 0) continue;
      Forwarding& f = state_.Forwards[static_cast<size_t>(r)][bit];
      switch (*mode) {
        case 0:
          // Number and time stay, so a later mode 1 without a number can switch the same
          // forwarding on again. Mode 4 resets the entry and forgets both.
          f.Active = false;
          break;
        case 1:
        case 3:
          if (!number.empty()) {
            f.Number = number;
            f.Type = number.starts_with("+") ? 145 : 129;
          }
          // Enabling without a number relies on one registered earlier for this reason and class;
          // a forwarding without a target is refused.
          if (f.Number.empty()) return Final::Cme(kCmeOperationNotAllowed);
          // A time of 0 is accepted as a parameter but keeps the stored time, as does leaving it
          // out.
          if (time && *time > 0) f.Time = *time;
          f.Active = true;
          break;
        case 4:
          f = Forwarding();
          break;
        default:
          break;
      }
    }
  }
  return Final::Ok();
}

// ATD<number>; starts a voice call; without ";" a data call, which finds no
// carrier here.
Final SecurityArea::DialNumber(Exchange& x) {
  std::string number = x.Cmd().Args;
  const bool voice = number.ends_with(";");
  if (voice) number.pop_back();
  if (number.empty()) return Final::Error();
  for (char c : number)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == 'p' || c == 'P' ||
          c == 'w' || c == 'W'))
      return Final::Cme(kCmeInvalidDialCharacters);
  auto* phonebook = phone_.Get<PhonebookArea>();
  // Only exactly "112" counts. It skips the SIM state, fixed dialling and the barring, so it can
  // be dialled while the SIM waits for a code.
  const bool emergency = number == "112";
  if (!emergency) {
    if (const int refusal = SimRefusal()) return Final::Cme(refusal);
    if (state_.Locks.contains("FD") && phonebook && !phonebook->InFixedDialling(number))
      return Final::Cme(kCmeOperationNotAllowed);
    // contains has to come first: operator[] on an absent "AO" would add an entry, and an entry
    // stands for a lock.
    if (state_.Locks.contains("AO") && (state_.Locks["AO"] & 1) != 0)
      return Final::Cme(kCmeOperationNotAllowed);
  }
  if (!voice) {
    // The line is itself the result, so no OK follows. The attempt neither becomes the active call
    // nor enters the dialled list.
    x.Line("NO CARRIER");
    return Final::Silent();
  }
  state_.ActiveCall = number;
  if (phonebook) phonebook->AddCall("DC", number);
  return Final::Ok();
}

// Lines: "sim <state>", "codes <pin> <puk> <pin2> <puk2> <phone> <network>",
// "tries <pin> <puk> <pin2> <puk2>", "lock <facility> <class mask>",
// "forward <reason> <class> <active> "<number>" <type> <time>".
void SecurityArea::Save(std::vector<std::string>& lines) const {
  // Load counts the words of a line, so each value must stay one word. The codes are digits
  // without spaces, and the forwarding number is quoted so that an empty one still fills its
  // place. A call in progress is not written.
  const SecurityState& s = state_;
  lines.push_back(std::string("sim ") + SimStateName(s.Sim));
  lines.push_back("codes " + s.Pin + " " + s.Puk + " " + s.Pin2 + " " + s.Puk2 + " " +
                  s.PhonePassword + " " + s.NetworkPassword);
  lines.push_back("tries " + std::to_string(s.PinTries) + " " + std::to_string(s.PukTries) + " " +
                  std::to_string(s.Pin2Tries) + " " + std::to_string(s.Puk2Tries));
  for (const auto& [facility, mask] : s.Locks)
    lines.push_back("lock " + facility + " " + std::to_string(mask));
  for (int r = 0; r < kForwardReasons; ++r)
    for (const auto& [bit, f] : s.Forwards[static_cast<size_t>(r)])
      if (f != Forwarding())
        lines.push_back("forward " + std::to_string(r) + " " + std::to_string(bit) + " " +
                        (f.Active ? "1" : "0") + " " + Quoted(f.Number) + " " +
                        std::to_string(f.Type) + " " + std::to_string(f.Time));
}

bool SecurityArea::Load(const std::vector<std::string>& lines) {
  // Everything is read into a fresh state that replaces state_ only after the last line, so a
  // failed load changes nothing. Kinds of lines that are absent keep the defaults.
  SecurityState s;
  for (const std::string& line : lines) {
    const auto words = SplitWords(line);
    if (!words || words->empty()) return false;
    const std::vector<std::string>& w = *words;
    if (w[0] == "sim" && w.size() == 2) {
      bool found = false;
      for (SimState state : {SimState::kReady, SimState::kPin, SimState::kPuk, SimState::kPhSimPin,
                             SimState::kBlocked})
        if (w[1] == SimStateName(state)) {
          s.Sim = state;
          found = true;
        }
      if (!found) return false;
    } else if (w[0] == "codes" && w.size() == 7) {
      for (size_t i = 1; i < 7; ++i)
        if (!AllDigits(w[i])) return false;
      s.Pin = w[1];
      s.Puk = w[2];
      s.Pin2 = w[3];
      s.Puk2 = w[4];
      s.PhonePassword = w[5];
      s.NetworkPassword = w[6];
    } else if (w[0] == "tries" && w.size() == 5) {
      const auto pin = DecimalWord(w[1]), puk = DecimalWord(w[2]), pin2 = DecimalWord(w[3]),
                 puk2 = DecimalWord(w[4]);
      if (!pin || !puk || !pin2 || !puk2) return false;
      s.PinTries = *pin;
      s.PukTries = *puk;
      s.Pin2Tries = *pin2;
      s.Puk2Tries = *puk2;
    } else if (w[0] == "lock" && w.size() == 3) {
      const auto mask = DecimalWord(w[2]);
      bool known = false;
      for (std::string_view f : kFacilities) known = known || f == w[1];
      // A mask of 0 is refused because an entry without classes would still read as a lock.
      if (!known || !mask || *mask < 1 || *mask > 7) return false;
      s.Locks[w[1]] = *mask;
    } else if (w[0] == "forward" && w.size() == 7) {
      const auto reason = DecimalWord(w[1]), bit = DecimalWord(w[2]), type = DecimalWord(w[5]),
                 time = DecimalWord(w[6]);
      // The reason indexes the array of forwardings and must stay below its size. The class must
      // be a single bit, so a sum such as 3 is refused; Save writes one line per class.
      if (!reason || *reason >= kForwardReasons || !bit || (*bit != 1 && *bit != 2 && *bit != 4) ||
          (w[3] != "0" && w[3] != "1") || !type || !time)
        return false;
      s.Forwards[static_cast<size_t>(*reason)][*bit] = {w[3] == "1", w[4], *type, *time};
    } else {
      // An unknown keyword or a known one with the wrong number of words fails the whole load.
      return false;
    }
  }
  state_ = std::move(s);
  return true;
}

std::unique_ptr<Area> MakeSecurityArea(Phone& phone) {
  return std::make_unique<SecurityArea>(phone);
}

}  // namespace phonesim
