// The command areas of the simulated phone, in registration order (which is
// also the order of their sections in the state file). To add an area, add
// its factory here; see sim/area.h.
#include "sim/area.h"

namespace phonesim {

std::unique_ptr<Area> MakePhonebookArea(Phone& phone);
std::unique_ptr<Area> MakeStatusArea(Phone& phone);
std::unique_ptr<Area> MakeSecurityArea(Phone& phone);
std::unique_ptr<Area> MakePhoneSettingsArea(Phone& phone);
std::unique_ptr<Area> MakeMessagesArea(Phone& phone);
std::unique_ptr<Area> MakeObjectsArea(Phone& phone);
std::unique_ptr<Area> MakeNetworksArea(Phone& phone);
std::unique_ptr<Area> MakeUssdArea(Phone& phone);

std::vector<std::unique_ptr<Area>> CreateAreas(Phone& phone) {
  using Factory = std::unique_ptr<Area> (*)(Phone&);
  static constexpr Factory kFactories[] = {
      MakePhonebookArea, MakeStatusArea,  MakeSecurityArea, MakePhoneSettingsArea,
      MakeMessagesArea,  MakeObjectsArea, MakeNetworksArea, MakeUssdArea,
  };
  std::vector<std::unique_ptr<Area>> areas;
  for (Factory make : kFactories)
    if (std::unique_ptr<Area> area = make(phone)) areas.push_back(std::move(area));
  return areas;
}

}  // namespace phonesim
