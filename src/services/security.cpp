#include "services/security.h"

#include <array>
#include <string>

#include "encoding/answer_parser.h"
#include "link/phone_link.h"
#include "services/command_values.h"
#include "services/phone_answers.h"
#include "texts/message_texts.h"

namespace kavlor {

namespace {

constexpr std::array<std::string_view, kLockFacilityCount> kFacilities{
    "CS", "PS", "SC", "FD", "AO", "OI", "OX", "AI", "IR", "AB", "AG", "AC"};

// Lock and forwarding commands wait at most 5 s; a call set-up 8 s.
constexpr int kServiceTimeout = 500;
constexpr int kDialTimeout = 800;

// The highest PIN state whose name occurs in the text, or 0. From 6 down,
// since "SIM PIN2" and "PH-SIM PIN" contain "SIM PIN".
int PinStateIn(std::string_view text) {
  for (int state = kSimPuk2; state >= kSimPin; --state) {
    if (text.find(PinKindName(state)) != std::string_view::npos) return state;
  }
  return kPinNone;
}

// After a change the phone accepted: true unless the state read back says
// otherwise. A phone that refuses the query cannot say; one that stays
// silent has failed.
bool StateReadBack(const PhoneLink& link, bool asSet) {
  switch (link.Outcome()) {
    case ReadOutcome::Done:
      return asSet;
    case ReadOutcome::Refused:
      return true;
    default:
      return false;
  }
}

// After a change whose answer was not its own: done only when the state is
// read back, and is as set; a refused query leaves it unconfirmed.
bool UnknownWriteReadBack(const PhoneLink& link, bool asSet) {
  return link.Outcome() == ReadOutcome::Done && asSet;
}

std::string Quoted(std::string_view value) {
  return "\"" + std::string(value) + "\"";
}

}  // namespace

char CallClassDigit(int callClass) {
  switch (callClass) {
    case 1:
      return '2';
    case 2:
      return '4';
    default:
      return '1';
  }
}

std::string_view LockFacilityCode(int facility) {
  return facility >= 0 && facility < kLockFacilityCount ? kFacilities[static_cast<size_t>(facility)]
                                                        : std::string_view();
}

int LockFacilityOfCode(std::string_view code) {
  if (code.size() != 2) return -1;
  std::string upper(code);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (int f = 0; f < kLockFacilityCount; ++f) {
    if (kFacilities[static_cast<size_t>(f)] == upper) return f;
  }
  return -1;
}

Text LockPasswordHint(int facility) {
  switch (facility) {
    case 1:
      return " (PH PIN)";
    case 2:
      return " (SIM PIN)";
    case 3:
      return " (SIM PIN2)";
    default:
      return {};
  }
}

bool WriteWithCode(PhoneLink& link, const std::function<bool()>& write,
                   const std::function<bool(int pinState)>& enterCode) {
  while (!write()) {
    // The refusal was the code's: the state is asked as the phone is now,
    // without the fresh set-up an error asks for.
    link.ForgoReinit();
    const int state = QueryPinState(link);
    if (state < kSimPin || state > kSimPuk2) return false;
    if (!enterCode(state)) return false;
  }
  return true;
}

int QueryPinState(PhoneLink& link) {
  // Asked every time: an error of an earlier command may be long out of date.
  // AT+CPIN? -> +CPIN: READY | SIM PIN | SIM PUK | PH-SIM PIN | ...
  return PinStateIn(link.QueryLine("AT+CPIN?"));
}

bool EnterPin(PhoneLink& link, std::string_view pin, std::string_view newPin) {
  if (!IsDigitCode(pin) || (!newPin.empty() && !IsDigitCode(newPin))) {
    link.ShowError(BadCodeText());
    return false;
  }
  // AT+CPIN="<pin>" or AT+CPIN="<puk>","<new pin>": two values, each quoted.
  std::string command = "AT+CPIN=" + Quoted(pin);
  if (!newPin.empty()) command += "," + Quoted(newPin);
  link.QueryLine(command);
  return AnswerHasOk(link);
}

bool IsPinLength(std::string_view code) {
  return IsDigitCode(code) && code.size() >= 4 && code.size() <= 8;
}

bool IsPukLength(std::string_view code) {
  return IsDigitCode(code) && code.size() == 8;
}

std::optional<int> QueryCodeTries(PhoneLink& link, int pinState) {
  // The code names of TS 27.007 +CPIN, by PIN state 1..6.
  static constexpr std::string_view kCodes[] = {"SIM PIN",    "SIM PUK",  "PH-SIM PIN",
                                                "PH-SIM PUK", "SIM PIN2", "SIM PUK2"};
  if (pinState < kSimPin || pinState > kSimPuk2) return std::nullopt;
  const std::string_view code = kCodes[pinState - 1];
  Text line;
  {
    QuietErrorsScope quiet(link);
    // AT+CPINR="<code>" -> +CPINR: "<code>",<retries>,<default retries>
    line = link.QueryLine("AT+CPINR=" + Quoted(code));
  }
  if (link.Outcome() != ReadOutcome::Done) return std::nullopt;
  // The prefix is longer than the ones QueryLine takes off.
  if (line.starts_with("+CPINR:")) line = Trim(line.substr(7));
  int position = 1;
  if (NextField(line, position) != code) return std::nullopt;
  const Text retries = NextField(line, position);
  const std::optional<int32_t> tries = TextToInt(retries);
  if (!tries || *tries < 0 || *tries > 99) return std::nullopt;
  return *tries;
}

bool WrongPassword(const PhoneLink& link) {
  const Text error = UpperCaseAscii(Trim(link.ErrorText));
  return error.find("INCORRECT PASSWORD") != Text::npos || error == "+CME ERROR: 16";
}

bool QueryLock(PhoneLink& link, int facility, int callClass) {
  const std::string_view code = LockFacilityCode(facility);
  if (code.empty()) return false;
  ResponseTimeoutScope timeout(link, kServiceTimeout);
  Text line;
  {
    QuietErrorsScope quiet(link);
    // AT+CLCK="<fac>",2,,<class> -> +CLCK: <status>
    line = link.QueryLine("AT+CLCK=" + Quoted(code) + ",2,," + CallClassDigit(callClass));
  }
  int position = 1;
  return NextNumber(line, position) == 1;
}

bool SetLock(PhoneLink& link, int facility, int callClass, bool on, std::string_view password) {
  const std::string_view code = LockFacilityCode(facility);
  if (code.empty()) return false;
  if (!password.empty() && !IsDigitCode(password)) {
    link.ShowError(BadCodeText());
    return false;
  }
  // The class goes only with the barrings.
  std::string classPart;
  if (facility > 3) classPart = std::string(",") + CallClassDigit(callClass);
  // AT+CLCK="<fac>",<mode>,"<passwd>"[,<class>] or, without a password,
  // AT+CLCK="<fac>",<mode>[,,<class>]
  std::string command = "AT+CLCK=" + Quoted(code) + "," + (on ? "1" : "0") + ",";
  if (!password.empty()) {
    command += Quoted(password) + classPart;
  } else {
    command += classPart;
    if (command.back() == ',') command.pop_back();
  }
  ResponseTimeoutScope timeout(link, kServiceTimeout);
  {
    QuietErrorsScope quiet(link);
    link.QueryLine(command);
  }
  // A lock of the phone or the SIM has no call class.
  const auto heldAsSet = [&] {
    return QueryLock(link, facility, facility > 3 ? callClass : 0) == on;
  };
  return SettleWrite(
      link,
      [&] { return link.Outcome() == ReadOutcome::Done && StateReadBack(link, heldAsSet()); },
      [&] { return UnknownWriteReadBack(link, heldAsSet()); });
}

ForwardState QueryForward(PhoneLink& link, int reason, int callClass) {
  ResponseTimeoutScope timeout(link, kServiceTimeout);
  // AT+CCFC=<reason>,2,,,<class> -> +CCFC: <status>,<class>,"<number>",<type>,<time>
  const Text line =
      link.QueryLine("AT+CCFC=" + std::to_string(reason) + ",2,,," + CallClassDigit(callClass));
  ForwardState state;
  int position = 1;
  state.Active = NextNumber(line, position) == 1;
  NextNumber(line, position);
  state.Number = NextField(line, position);
  NextNumber(line, position);
  state.Time = NextNumber(line, position);
  return state;
}

bool SetForward(PhoneLink& link, int reason, int callClass, int mode, std::string_view number,
                int time) {
  const auto clean = CommandNumber(number, NumberUse::Stored);
  if (!clean) {
    link.ShowError(BadNumberText(number));
    return false;
  }
  ResponseTimeoutScope timeout(link, kServiceTimeout);
  // AT+CCFC=<reason>,<mode>,<number>,,<class>,<time>
  link.QueryLine("AT+CCFC=" + std::to_string(reason) + "," + std::to_string(mode) + "," + *clean +
                 ",," + CallClassDigit(callClass) + "," + std::to_string(time));
  // Enabled (1) and registered (3) forwarding is active, disabled (0) and
  // erased (4) is not.
  const bool active = mode == 1 || mode == 3;
  const auto heldAsSet = [&] { return QueryForward(link, reason, callClass).Active == active; };
  return SettleWrite(
      link,
      [&] { return link.Outcome() == ReadOutcome::Done && StateReadBack(link, heldAsSet()); },
      [&] { return UnknownWriteReadBack(link, heldAsSet()); });
}

bool Dial(PhoneLink& link, std::string_view number) {
  const auto clean = CommandNumber(number, NumberUse::Dialled);
  if (!clean) {
    link.ShowError(BadNumberText(number));
    return false;
  }
  if (clean->empty()) return false;
  ResponseTimeoutScope timeout(link, kDialTimeout);
  // ATD<number>; a voice call
  link.QueryLine("ATD" + *clean + ";");
  return AnswerEndsOk(link);
}

bool HangUp(PhoneLink& link) {
  link.QueryLine("AT+CHUP");
  return AnswerEndsOk(link);
}

bool DeletesDialledNumbers(const PhoneLink& link) {
  return link.ExtensionsAvailable;
}

bool DeleteDialledNumbers(PhoneLink& link) {
  if (!DeletesDialledNumbers(link)) return true;
  // AT^SDLD: the phone forgets its dialled numbers.
  link.QueryLine("AT^SDLD");
  return AnswerHasOk(link);
}

}  // namespace kavlor
