#pragma once
// Networks and preferred operators of the simulated phone.
#include <map>
#include <string>
#include <vector>

#include "sim/area.h"

namespace phonesim {

struct SimNetwork {
  int Status = 1;  // TS 27.007 +COPS=? <stat>: 0 unknown, 1 available, 2 current, 3 forbidden
  std::string LongName;
  std::string ShortName;
  int Code = 0;  // MCC * 100 + MNC
};

class NetworksArea : public Area {
 public:
  std::string_view Name() const override { return "networks"; }
  void Register(CommandTable& commands) override;
  void SeedState(Seed seed) override;
  void Save(std::vector<std::string>& lines) const override;
  bool Load(const std::vector<std::string>& lines) override;
  void Reset() override {
    Format = 0;
    CgregMode = 0;
  }

  std::vector<SimNetwork> Available;  // the search result, in the phone's order
  // The operator table of AT+COPN, in the phone's order.
  std::vector<std::pair<int, std::string>> Known;
  std::map<int, int> Preferred;  // position -> code
  int PreferredFirst = 1;
  int PreferredLast = 8;
  int Mode = 0;          // +COPS <mode>: 0 automatic, 1 manual
  int Format = 0;        // +COPS <format>: 0 long, 1 short, 2 numeric (volatile)
  int CgregMode = 0;     // +CGREG <n> (volatile)
  bool Attached = true;  // +CGATT: the packet service attached

  const SimNetwork* Current() const;
};

}  // namespace phonesim
