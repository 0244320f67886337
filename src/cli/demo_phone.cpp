#include "cli/demo_phone.h"

#include <ostream>

namespace kavlor::cli {

std::unique_ptr<DemoPhone> StartDemoPhone(std::ostream& err) {
  err << "Simulovaný telefon zatím není k dispozici.\n";
  return nullptr;
}

}  // namespace kavlor::cli
