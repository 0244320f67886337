#pragma once
// The object services against the simulator: connected, the object types
// asked for, and the command record empty.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "integration/sim_fixture.h"
#include "services/objects.h"
#include "sim/objects.h"
#include "sim/phone.h"

namespace kavlor::testing {

class PhoneObjectsTest : public SimLinkTest {
 protected:
  bool Start(phonesim::Profile profile = phonesim::Profile::kMaker) {
    if (!StartPhone(profile) || !Connect()) return false;
    objects_ = std::make_unique<PhoneObjects>(link());
    objects_->QueryObjectTypes();
    phone().ClearCommands();
    return true;
  }
  PhoneObjects& objects() { return *objects_; }
  // What the simulated phone holds of one type ("bmp", ...), slot by slot.
  std::map<int, std::string> StoredObjects(std::string_view code) {
    return phone().WithPhone(
        [&](phonesim::Phone& p) { return p.Get<phonesim::ObjectsArea>()->Find(code)->Objects; });
  }
  // The commands received that start with `prefix`, in order.
  std::vector<std::string> Sent(std::string_view prefix) {
    std::vector<std::string> sent;
    for (const std::string& c : phone().Commands())
      if (c.starts_with(prefix)) sent.push_back(c);
    return sent;
  }

 private:
  std::unique_ptr<PhoneObjects> objects_;
};

}  // namespace kavlor::testing
