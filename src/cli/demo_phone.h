#pragma once
// `--demo`: a simulated phone of the maker's profile, running in this process
// on a pseudo-terminal; `--demo-empty`: the same phone with nothing stored,
// for trying a restore, with its PIN2 entered (fixed dialling is written
// without asking for it).
#include <iosfwd>
#include <memory>
#include <string>

namespace kavlor::cli {

class DemoPhone {
 public:
  virtual ~DemoPhone() = default;
  virtual std::string DevicePath() const = 0;
};

// nullptr when the simulator could not start (the reason is printed).
std::unique_ptr<DemoPhone> StartDemoPhone(std::ostream& err, bool empty = false);

}  // namespace kavlor::cli
