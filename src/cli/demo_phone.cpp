#include "cli/demo_phone.h"

#include <ostream>

#include "sim/phone_sim.h"
#include "sim/security.h"

namespace kavlor::cli {
namespace {

class SimulatedPhone final : public DemoPhone {
 public:
  explicit SimulatedPhone(const phonesim::Options& options) : phone_(options) {}
  std::string DevicePath() const override { return phone_.DevicePath(); }
  void EnterPin2() {
    phone_.WithPhone([](phonesim::Phone& phone) {
      phone.Get<phonesim::SecurityArea>()->State().Pin2Verified = true;
    });
  }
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
  if (!phone->Start(err)) return nullptr;
  if (empty) phone->EnterPin2();
  return phone;
}

}  // namespace kavlor::cli
