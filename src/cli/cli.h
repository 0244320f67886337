#pragma once
// The `kavlor` command: global options, the phone link it opens on demand,
// and the commands, which register themselves (one file per area).
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kavlor {
class PhoneLink;
struct Settings;
}  // namespace kavlor

namespace kavlor::cli {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the phone refused or failed
inline constexpr int kExitUsage = 2;

struct GlobalOptions {
  std::string device;  // --device PATH
  bool demo = false;   // --demo: an in-process simulated phone
  int speed = 0;       // --speed N; 0: from the settings
  std::string trace;   // --trace FILE, "-" for standard error
  bool json = false;   // --json (also accepted after the command)
};

class Context {
 public:
  virtual ~Context() = default;
  virtual GlobalOptions& Options() = 0;
  virtual std::istream& In() = 0;
  virtual std::ostream& Out() = 0;
  virtual std::ostream& Err() = 0;
  // The link, connected on first use; nullptr when no phone answered (the
  // reason has been printed).
  virtual PhoneLink* Link() = 0;
  // The device the link uses (for reports).
  virtual std::string DeviceName() = 0;
  // The settings of the current profile in ProgramDir, loaded on first use.
  virtual kavlor::Settings& Settings() = 0;
};

using CommandFn = std::function<int(Context&, std::vector<std::string>& args)>;

struct Command {
  std::string name;      // first word, e.g. "probe" or "phonebook"
  std::string synopsis;  // its forms, one per line, for the usage text
  std::string summary;   // what it does, in a few words
  CommandFn run;
};

// Adds a command at static initialisation: `static const Registration r{...};`
struct Registration {
  explicit Registration(Command command);
};

const std::vector<Command>& Commands();

// Takes "--json" out of args (and sets it in the options); true when present.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag);
// Takes "--name VALUE" out of args; empty when absent.
std::string TakeValue(std::vector<std::string>& args, const std::string& flag);

}  // namespace kavlor::cli
