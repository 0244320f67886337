#pragma once
// Access codes and network services: which code the phone waits for, the
// phone and SIM locks and call barrings (AT+CLCK), call forwarding
// (AT+CCFC), dialling and hanging up (3GPP TS 27.007).
#include <functional>
#include <optional>
#include <string_view>

#include "encoding/text.h"

namespace kavlor {

class PhoneLink;

// What QueryPinState returns; the names are PinKindName's.
enum PinState : int {
  kPinNone = 0,
  kSimPin = 1,
  kSimPuk = 2,
  kPhSimPin = 3,
  kPhSimPuk = 4,
  kSimPin2 = 5,
  kSimPuk2 = 6,
};
// States 2, 4 and 6 ask for a PUK and a new PIN.
inline constexpr bool PinStateWantsPuk(int state) {
  return state == 2 || state == 4 || state == 6;
}
// The PIN that a PUK state renews (1, 3 or 5).
inline constexpr int PinOfPuk(int state) {
  return state - 1;
}

// Call classes: 0 voice, 1 data, 2 fax.
inline constexpr int kCallClassCount = 3;
// The class digit sent for a call class ("1", "2", "4").
char CallClassDigit(int callClass);

inline constexpr int kLockFacilityCount = 12;
// "CS", "PS", "SC", "FD", "AO", "OI", "OX", "AI", "IR", "AB", "AG", "AC".
std::string_view LockFacilityCode(int facility);
// Facility index of a code (ASCII case folded); -1 when none.
int LockFacilityOfCode(std::string_view code);
// " (PH PIN)", " (SIM PIN)", " (SIM PIN2)" for facilities 1..3, else empty.
Text LockPasswordHint(int facility);

// Forwarding reasons 0..3 (unconditional, busy, no reply, not reachable) and
// modes (0 disable, 1 enable, 3 register, 4 erase) are sent as their digits.
inline constexpr int kForwardReasonCount = 4;

int QueryPinState(PhoneLink& link);
// AT+CPIN="<pin>", or AT+CPIN="<puk>","<new pin>" when newPin is given. Codes
// must be digits; others are refused without sending anything.
bool EnterPin(PhoneLink& link, std::string_view pin, std::string_view newPin = {});

// Runs `write`; when it fails because the phone waits for a SIM code (PIN2
// for the fixed dialling numbers, say), `enterCode` asks for that code and
// enters it, and `write` runs again. `enterCode` is false when the user gave
// up. True once `write` is; false when it failed for another reason (no code
// wanted, or the phone did not say) or the user gave up.
bool WriteWithCode(PhoneLink& link, const std::function<bool()>& write,
                   const std::function<bool(int pinState)>& enterCode);

// The lengths the GSM standard gives its codes (3GPP TS 31.101 9.3: a PIN
// of 4 to 8 digits, a PUK of 8): a code of another length is refused before
// it costs a try.
bool IsPinLength(std::string_view code);
bool IsPukLength(std::string_view code);
// The tries left for the code of a PIN state, where the phone tells them:
// AT+CPINR="<code>" -> +CPINR: <code>,<retries>,<default retries> (TS 27.007
// 8.65). nullopt when the phone does not tell (an older phone).
std::optional<int> QueryCodeTries(PhoneLink& link, int pinState);
// The answer to the command just sent said the code or password was wrong
// (+CME ERROR: 16, "incorrect password").
bool WrongPassword(const PhoneLink& link);

bool QueryLock(PhoneLink& link, int facility, int callClass);
// An empty password sends the form without one.
bool SetLock(PhoneLink& link, int facility, int callClass, bool on, std::string_view password);

struct ForwardState {
  bool Active = false;
  Text Number;
  int Time = 0;
};
ForwardState QueryForward(PhoneLink& link, int reason, int callClass);
bool SetForward(PhoneLink& link, int reason, int callClass, int mode, std::string_view number,
                int time);

bool Dial(PhoneLink& link, std::string_view number);
bool HangUp(PhoneLink& link);
// The phone forgets its dialled numbers on request (the maker's AT^SDLD).
bool DeletesDialledNumbers(const PhoneLink& link);
// Success without sending anything when the phone cannot.
bool DeleteDialledNumbers(PhoneLink& link);

}  // namespace kavlor
