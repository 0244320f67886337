#pragma once
// The `kavlor` command: global options, the phone link it opens on demand,
// and the commands, which register themselves (one file per area).
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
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
  std::string device;      // --device PATH
  bool demo = false;       // --demo: an in-process simulated phone
  bool demoEmpty = false;  // --demo-empty: that phone with empty memories
  int speed = 0;           // --speed N; 0: from the settings
  bool force = false;      // --force: open a port another program locked
  std::string trace;       // --trace FILE, "-" for standard error
  bool json = false;       // --json (also accepted after the command)
};

class Context {
 public:
  virtual ~Context() = default;
  // A usage error: one line saying what is wrong on standard error (the
  // command's usage follows it; with --json the error object, code "usage");
  // returns kExitUsage.
  int Usage(std::string_view problem);
  // A failure: the message on standard error, and with --json the error
  // object {"error": {"code", "message"}} as the output; returns kExitFailed.
  int Fail(std::string_view code, std::string_view message);
  // Whether Usage already said what is wrong.
  bool UsageReported() const { return usageReported_; }
  // The failure Fail reported, for the error object; empty code: none.
  const std::string& FailureCode() const { return failureCode_; }
  const std::string& FailureMessage() const { return failureMessage_; }

  virtual GlobalOptions& Options() = 0;
  virtual std::istream& In() = 0;
  virtual std::ostream& Out() = 0;
  // Standard output as it goes, also with --json (where Out() is held until
  // the end): for a command that reports while it runs, one JSON object a
  // line.
  virtual std::ostream& LiveOut() { return Out(); }
  virtual std::ostream& Err() = 0;
  // The link, connected on first use; nullptr when no phone answered (the
  // reason has been printed).
  virtual PhoneLink* Link() = 0;
  // The device the link uses (for reports).
  virtual std::string DeviceName() = 0;
  // The settings of the current profile in ProgramDir, loaded on first use.
  virtual kavlor::Settings& Settings() = 0;

 private:
  bool usageReported_ = false;
  std::string failureCode_;
  std::string failureMessage_;
};

using CommandFn = std::function<int(Context&, std::vector<std::string>& args)>;

struct Command {
  std::string name;      // first word, e.g. "probe" or "phonebook"
  std::string synopsis;  // its forms, one per line, for the usage text
  std::string summary;   // what it does, in a few words
  CommandFn run;
  // Its options and arguments for `--help`, one per line: "--memory M  what".
  std::string options = {};
};

// Adds a command at static initialisation: `static const Registration r{...};`
struct Registration {
  explicit Registration(Command command);
};

const std::vector<Command>& Commands();
const Command* FindCommand(std::string_view name);
// The forms of a command after "Použití:", its summary and its options.
void PrintCommandHelp(std::ostream& out, const Command& command);
// The forms only, as a usage error shows them.
void PrintCommandUsage(std::ostream& out, const Command& command);

// Takes "--json" out of args (and sets it in the options); true when present.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag);
// Takes "--name VALUE" (or "--name=VALUE") out of args; empty when absent.
// A flag at the end without its value stays in args, so that Leftovers
// names it.
std::string TakeValue(std::vector<std::string>& args, const std::string& flag);
// Reports what is left in args once a command took what it knows: an
// unknown option, an option without its value or an extra argument (a
// usage error); kExitOk when nothing is left.
int Leftovers(Context& context, const std::vector<std::string>& args);
// The arguments must be exactly the named ones ("SOUBOR", "POZICE"): an
// option left, a missing or an extra one is a usage error.
int ExpectArguments(Context& context, const std::vector<std::string>& args,
                    std::initializer_list<std::string_view> names);

}  // namespace kavlor::cli
