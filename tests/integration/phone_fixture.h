#pragma once
// The phone services against the simulator: a connected link whose command
// record starts empty, and the simulated phone's memories and SIM at hand.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "integration/sim_fixture.h"
#include "sim/phonebook.h"
#include "sim/security.h"

namespace kavlor::testing {

class PhoneTest : public SimLinkTest {
 protected:
  // Started, connected, and the initialisation forgotten.
  bool Ready(phonesim::Profile profile = phonesim::Profile::kMaker) {
    if (!StartPhone(profile) || !Connect()) return false;
    phone().ClearCommands();
    return true;
  }

  // The positions of a memory as the phone holds them.
  std::map<int, phonesim::PhonebookSlot> Slots(const std::string& code) {
    return phone().WithPhone(
        [&](phonesim::Phone& p) { return p.Get<phonesim::PhonebookArea>()->Find(code)->Slots; });
  }
  void SetSlot(const std::string& code, int index, phonesim::PhonebookSlot slot) {
    phone().WithPhone([&](phonesim::Phone& p) {
      p.Get<phonesim::PhonebookArea>()->Find(code)->Slots[index] = std::move(slot);
    });
  }
  phonesim::SecurityState Sim() {
    return phone().WithPhone(
        [](phonesim::Phone& p) { return p.Get<phonesim::SecurityArea>()->State(); });
  }
  void SetSim(phonesim::SimState state) {
    phone().WithPhone(
        [&](phonesim::Phone& p) { p.Get<phonesim::SecurityArea>()->State().Sim = state; });
  }

  // The command lines received that start with `prefix`, without the
  // set-up sequence that follows a refusal.
  std::vector<std::string> Sent(const std::string& prefix) {
    std::vector<std::string> setUp = InitialisationCommands();
    setUp.push_back("ATZ");
    std::vector<std::string> lines;
    for (const auto& line : phone().Commands()) {
      if (line.rfind(prefix, 0) == 0 && std::find(setUp.begin(), setUp.end(), line) == setUp.end())
        lines.push_back(line);
    }
    return lines;
  }
};

}  // namespace kavlor::testing
