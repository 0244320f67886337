#pragma once
// Settings of the simulated phone: its clock (TS 27.007 +CCLK), the ring
// volume, vibration, mute and alert mode (+CRSL, +CVIB, +CMUT, +CALM), and
// the maker's menu language (^SLNG), ring melody and test (^SRTC) and
// switching off (^SMSO).
#include <string>
#include <string_view>
#include <vector>

#include "sim/area.h"

namespace phonesim {

struct SettingsState {
  std::string Clock = "04/03/07,09:05:00";  // "yy/MM/dd,hh:mm:ss"
  int Language = 32;
  int RingType = 3;
  int RingVolume = 2;
  bool Ringing = false;  // the ring test plays
  int Vibration = 0;
  int Mute = 0;
  int AlertMode = 0;
  int SwitchOffs = 0;  // times AT^SMSO was obeyed

  bool operator==(const SettingsState&) const = default;
};

class PhoneSettingsArea final : public Area {
 public:
  explicit PhoneSettingsArea(Phone&) {}

  std::string_view Name() const override { return "settings"; }
  void Register(CommandTable& commands) override;
  void SeedState(Seed seed) override;
  void Save(std::vector<std::string>& lines) const override;
  bool Load(const std::vector<std::string>& lines) override;
  void Reset() override { state_.Ringing = false; }

  SettingsState& State() { return state_; }

 private:
  SettingsState state_;
};

}  // namespace phonesim
