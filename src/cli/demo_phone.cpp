/*
 * Starts a simulated phone inside this process and hands it out only once it is running, so a
 * caller that gets one can use its device path at once.
 */
#include "cli/demo_phone.h"

#include <ostream>

#include "sim/phone_sim.h"

namespace kavlor::cli {
namespace {

class SimulatedPhone final : public DemoPhone {
 public:
  explicit SimulatedPhone(const phonesim::Options& options) : phone_(options) {}
  std::string DevicePath() const override { return phone_.DevicePath(); }
  bool Start(std::ostream& err) {
    if (phone_.Start()) return true;
    err << "Simulovaný telefon nelze spustit: " << phone_.Error() << '\n';
    return false;
  }

 private:
  phonesim::PtyPhone phone_;
};

}  // namespace

std::unique_ptr<DemoPhone> StartDemoPhone(std::ostream& err, bool empty) {
  phonesim::Options options;
  if (empty) options.Seeding = phonesim::Seed::kEmpty;
  auto phone = std::make_unique<SimulatedPhone>(options);
  // On failure the half-made phone is destroyed on return; Start has printed its error before
  // that.
  if (!phone->Start(err)) return nullptr;
  return phone;
}

}  // namespace kavlor::cli
