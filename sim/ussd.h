#pragma once
// Supplementary services of the simulated network (TS 27.007 +CUSD): a
// request goes out with AT+CUSD=1,"<code>"[,<dcs>]; the network's answer
// follows the OK as an unsolicited +CUSD: <m>,"<text>",<dcs> line.
//   *100#  the credit in the GSM 7-bit alphabet (dcs 15), in the TE set
//   *101#  the same in UCS2 (dcs 72), as hexadecimal, with Czech letters
//   *102#  8-bit data (dcs 68), as hexadecimal
// Any other code answers +CUSD: 4 (not supported).
#include <string>
#include <string_view>
#include <vector>

#include "sim/area.h"

namespace phonesim {

class UssdArea final : public Area {
 public:
  std::string_view Name() const override { return "ussd"; }
  void Register(CommandTable& commands) override;
  void SeedState(Seed) override { Requests.clear(); }
  void Save(std::vector<std::string>&) const override {}
  bool Load(const std::vector<std::string>&) override { return true; }
  void Reset() override { presentation_ = false; }

  // The codes requested since power-on, decoded.
  std::vector<std::string> Requests;

  static constexpr std::string_view kGsmAnswer = "Vas kredit je 250,00 Kc. Platnost do 31.12.2026.";
  static constexpr std::string_view kUcs2Answer =  // UTF-8
      "Zůstatek: 125,50 Kč, data 1,5 GB do 31. 12.";
  static constexpr std::string_view kDataAnswer = "\x01\x02\xFE\xFF";

 private:
  bool presentation_ = false;  // AT+CUSD=1
};

}  // namespace phonesim
