#pragma once
// Access codes and network services of the simulated phone (TS 27.007
// +CPIN, +CPINR, +CLCK, +CPWD, +CCFC, +CLIP, D, +CHUP) and the maker's
// AT^SDLD. The SIM asks for
// its PIN, then for its PUK after three wrong PINs, and is blocked after ten
// wrong PUKs; fixed-dialling changes want PIN2.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/area.h"

namespace phonesim {

enum class SimState { kReady, kPin, kPuk, kPhSimPin, kBlocked };

// TS 27.007 +CCFC reasons 0..3: unconditional, busy, no reply, not reachable.
inline constexpr int kForwardReasons = 4;
// Classes of TS 27.007 7.11: voice 1, data 2, fax 4.
inline constexpr std::array<int, 3> kCallClasses{1, 2, 4};

struct Forwarding {
  bool Active = false;
  std::string Number;  // registered number; empty when none
  int Type = 145;
  int Time = 20;  // seconds before "no reply" forwards

  bool operator==(const Forwarding&) const = default;
};

struct SecurityState {
  SimState Sim = SimState::kReady;
  std::string Pin = "1234";
  std::string Puk = "12345678";
  std::string Pin2 = "4321";
  std::string Puk2 = "87654321";
  std::string PhonePassword = "0000";    // "PS", the phone locked to its SIM
  std::string NetworkPassword = "0000";  // the call barrings
  int PinTries = 3;
  int PukTries = 10;
  int Pin2Tries = 3;
  bool Pin2Wanted = false;    // the last command failed for want of PIN2
  bool Pin2Verified = false;  // PIN2 entered since power-on
  bool Pin2Blocked = false;   // PUK2 wanted
  int Puk2Tries = 10;
  // Lock facility -> class mask that is locked (the classes matter only for
  // the barrings; 7 = all).
  std::map<std::string, int> Locks;
  // Forwarding per reason and class bit.
  std::array<std::map<int, Forwarding>, kForwardReasons> Forwards{};
  std::string ActiveCall;  // the number of the call in progress
};

class SecurityArea final : public Area {
 public:
  explicit SecurityArea(Phone& phone) : phone_(phone) {}

  std::string_view Name() const override { return "security"; }
  void Register(CommandTable& commands) override;
  void SeedState(Seed seed) override;
  void Save(std::vector<std::string>& lines) const override;
  bool Load(const std::vector<std::string>& lines) override;

  SecurityState& State() { return state_; }
  const SecurityState& State() const { return state_; }
  // The +CME ERROR code with which the SIM refuses access now; 0 when it is
  // open.
  int SimRefusal() const;
  // The same for changes of the fixed-dialling memory, which want PIN2.
  // Marks PIN2 as wanted when it refuses.
  int Pin2Refusal();
  // Power-on with the PIN lock on: the SIM wants its PIN again.
  void LockSim();
  // The PIN lock on and the SIM waiting for its PIN (a phone just switched on).
  void WantPin();

 private:
  Final EnterCode(Exchange& x);
  Final Lock(Exchange& x);
  Final Forward(Exchange& x);
  Final TriesLeft(Exchange& x);
  Final ChangePassword(Exchange& x);
  Final DialNumber(Exchange& x);
  bool CheckPassword(const std::string& facility, const std::string& password, int& cme);

  Phone& phone_;
  SecurityState state_;
};

}  // namespace phonesim
