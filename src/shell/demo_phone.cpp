#include "shell/demo_phone.h"

#include "sim/phone_sim.h"

namespace kavlor {

DesktopDemoPhone::DesktopDemoPhone() : phone_(std::make_unique<phonesim::PtyPhone>()) {}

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
