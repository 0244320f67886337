#include "shell/demo_phone.h"

#include "sim/phone_sim.h"

namespace kavlor {

namespace {

// The demo phone walks through the cells of its network, so that the cell
// log has something to record.
constexpr int kDemoCellChangeMs = 15000;

phonesim::Options DemoOptions() {
  phonesim::Options options;
  options.InitialSwitches.CellChangeMs = kDemoCellChangeMs;
  return options;
}

}  // namespace

DesktopDemoPhone::DesktopDemoPhone()
    : phone_(std::make_unique<phonesim::PtyPhone>(DemoOptions())) {}

DesktopDemoPhone::~DesktopDemoPhone() = default;

bool DesktopDemoPhone::Start() {
  return phone_->Start();
}

std::string DesktopDemoPhone::DevicePath() const {
  return phone_->DevicePath();
}

std::string DesktopDemoPhone::Error() const {
  return phone_->Error();
}

}  // namespace kavlor
