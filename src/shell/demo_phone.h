#pragma once
// `kavlordesk --demo`: the simulated phone of the maker's profile with its
// Czech demo state, running in this process on a pseudo-terminal.
#include <memory>
#include <string>

namespace phonesim {
class PtyPhone;
}

namespace kavlor {

class DesktopDemoPhone {
 public:
  DesktopDemoPhone();
  ~DesktopDemoPhone();
  // False with Error() set when the pseudo-terminal could not be opened.
  bool Start();
  std::string DevicePath() const;
  std::string Error() const;

 private:
  std::unique_ptr<phonesim::PtyPhone> phone_;
};

}  // namespace kavlor
