#pragma once
// Identity and status of the simulated phone (TS 27.007 +CGMI, +CGMM, +CGMR,
// +CGSN, +CIMI, +CBC, +CSQ, the SMS service centre +CSCA and the maker's
// AT^SCID).
#include <string>
#include <string_view>
#include <vector>

#include "sim/area.h"

namespace phonesim {

struct StatusState {
  std::string Manufacturer;
  std::string Model;
  std::string Firmware;
  std::string Imei;
  std::string Imsi;
  std::string SimNumber;      // ICCID
  int BatteryConnection = 0;  // +CBC <bcs>: 0 on battery, 1 charging
  int BatteryLevel = 75;
  int Signal = 17;  // +CSQ <rssi>: 0..31, 99 unknown
  int BitErrors = 99;
  std::string ServiceCentre = "+420603052000";  // the SMS service centre (+CSCA)

  bool operator==(const StatusState&) const = default;
};

class StatusArea final : public Area {
 public:
  explicit StatusArea(Phone& phone) : phone_(phone) {}

  std::string_view Name() const override { return "status"; }
  void Register(CommandTable& commands) override;
  void SeedState(Seed seed) override;
  void Save(std::vector<std::string>& lines) const override;
  bool Load(const std::vector<std::string>& lines) override;

  StatusState& State() { return state_; }

 private:
  Phone& phone_;
  StatusState state_;
};

}  // namespace phonesim
