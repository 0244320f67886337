// kavlor [--device PATH | --demo | --demo-empty] [--speed N] [--force] [--trace FILE] [--json]
//        COMMAND ...
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/cli.h"
#include "cli/cli_ui.h"
#include "cli/demo_phone.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
#include "encoding/text.h"
#include "kavlor_version.h"
#include "link/phone_link.h"
#include "link/serial_devices.h"
#include "link/trace.h"
#include "storage/atomic_file.h"
#include "services/device_probe.h"
#include "storage/settings.h"

namespace kavlor::cli {
namespace {

// The time a job has to find a phone, other devices tried included.
constexpr int64_t kFindPhoneCentis = 3000;

constexpr const char* kUsage =
    "Použití: kavlor [--device CESTA | --demo | --demo-empty] [--speed N] [--force] "
    "[--trace SOUBOR] [--json] PŘÍKAZ ...\n"
    "         kavlor help [PŘÍKAZ] | PŘÍKAZ --help | --version\n"
    "  --device CESTA  sériové zařízení telefonu (jinak podle nastavení), nebo\n"
    // en: "                  a serial server on the network: tcp:HOST:PORT (raw),\n"
    // en: "                  rfc2217:HOST:PORT (with the line's settings)\n"
    "                  sériový server v síti: tcp:POČÍTAČ:PORT (bez nastavení linky),\n"
    "                  rfc2217:POČÍTAČ:PORT (i s rychlostí a signály linky)\n"
    "  --demo          simulovaný telefon v programu\n"
    "  --demo-empty    simulovaný telefon s prázdnými pamětmi\n"
    "  --speed N       rychlost linky (jinak podle nastavení)\n"
    // en: "  --force         opens the port although another program has locked it\n"
    "  --force         otevře port, i když ho zamkl jiný program\n"
    "  --trace SOUBOR  záznam komunikace s telefonem (- pro chybový výstup)\n"
    "  --json          výstup pro skripty (i za příkazem)\n"
    "  --help, -h      tato nápověda; kavlor PŘÍKAZ --help nápověda příkazu\n"
    "  --version       verze programu\n"
    "Návratový kód: 0 hotovo, 1 telefon odmítl nebo selhal, 2 chybné použití.\n"
    "Příkazy:\n";

// The options that belong before the command.
constexpr std::string_view kGlobalOptions[] = {"--device", "--demo",  "--demo-empty", "--speed",
                                               "--force",  "--trace", "--version"};

class AppContext final : public Context, private ConnectionObserver {
 public:
  explicit AppContext(GlobalOptions options) : options_(std::move(options)), ui_(std::cerr) {}
  ~AppContext() override {
    // Done in the destructor's body, before any member is destroyed, so the interface, the trace
    // and this observer still exist while the link closes.
    if (link_ && link_->Connected) link_->Disconnect();
  }

  GlobalOptions& Options() override { return options_; }
  std::istream& In() override { return std::cin; }
  // With --json the output is kept until the end: a failure replaces it by
  // the error object.
  std::ostream& Out() override {
    if (options_.json) return json_;
    return std::cout;
  }
  // Goes past the --json buffer: what is written here appears at once and cannot be withdrawn when
  // the command fails later.
  std::ostream& LiveOut() override { return std::cout; }
  std::string JsonOutput() const { return json_.str(); }
  const TerminalUi& Ui() const { return ui_; }
  std::ostream& Err() override { return std::cerr; }

  std::string DeviceName() override {
    // Set once OpenLink has chosen a device, such as the demo phone's pseudo-terminal. Before that
    // the answer comes from --device, else from the settings.
    if (!device_.empty()) return device_;
    if (!options_.device.empty()) return options_.device;
    return ConfiguredDevice();
  }

  kavlor::Settings& Settings() override {
    if (!settingsLoaded_) {
      if (options_.demo) {
        // The demo phone's files and settings stay in a folder of their own.
        const std::string folder = DemoDir();
        // en: "Demo: the files are in the folder "
        std::cerr << "Ukázka: soubory jsou ve složce " << folder << '\n';
        LoadSettings(settings_, folder);
      } else {
        LoadSettings(settings_, ProgramDir());
      }
      settingsLoaded_ = true;
    }
    return settings_;
  }

  PhoneLink* Link() override {
    if (!link_) {
      if (!OpenLink()) return nullptr;
    }
    // Where other devices may be tried, the default port's error waits
    // until none of them answers either.
    const bool search = !link_->Connected && MaySearchOtherDevices();
    if (search) ui_.HoldErrors();
    if (!link_->EnsureConnected() && !(search && FoundPhoneElsewhere())) {
      ui_.ShowHeldError();
      ui_.EndProgress();
      return nullptr;
    }
    ui_.DropHeldErrors();
    return link_.get();
  }

 private:
  bool OpenLink() {
    startCentis_ = clock_.NowCentis();
    if (options_.demo) {
      demo_ = StartDemoPhone(std::cerr, options_.demoEmpty);
      if (!demo_) return false;
      device_ = demo_->DevicePath();
    } else {
      device_ = options_.device.empty() ? ConfiguredDevice() : options_.device;
    }
    ui_.SetDevice(device_);
    if (!options_.trace.empty()) {
      std::ostream* sink = &std::cerr;
      if (options_.trace != "-") {
        // The record holds the whole exchange, numbers and texts included.
        if (CreateOwnFile(options_.trace) == 0)
          traceFile_.open(options_.trace, std::ios::binary | std::ios::trunc);
        if (!traceFile_) {
          std::cerr << "Záznam komunikace nelze vytvořit: " << options_.trace << '\n';
          return false;
        }
        sink = &traceFile_;
      }
      trace_ = std::make_unique<LinkTrace>(*sink);
    }
    SerialPortOptions portOptions;
    portOptions.force = options_.force;
    portOptions.notice = [this](const std::string& text) { ui_.ShowNote(text); };
    link_ = std::make_unique<PhoneLink>(MakeSystemSerialPort(std::move(portOptions)), ui_, clock_);
    link_->Device = device_;
    link_->Speed = options_.speed > 0 ? options_.speed : Settings().Speed;
    link_->SetTrace(trace_.get());
    link_->SetObserver(this);
    return true;
  }

  // A user who never chose a port (no --device, no `Device` setting, `Port`
  // at its default) whose default port did not answer: the other devices
  // that may be a phone are tried with a short AT each, while the job's
  // 30 s for finding a phone last, and the one that answers is stored.
  bool MaySearchOtherDevices() {
    return !options_.demo && options_.device.empty() && Settings().Device.empty() &&
           Settings().Port == 1;
  }

  bool FoundPhoneElsewhere() {
    bool said = false;
    for (const std::string& candidate : PhoneCandidates(ListSerialDevices())) {
      if (candidate == device_ || InterruptSeen()) continue;
      if (clock_.NowCentis() - startCentis_ > kFindPhoneCentis) break;
      if (!said) {
        // en: "No phone answered on DEVICE; trying the other devices"
        ui_.ShowNote("Na " + device_ + " telefon neodpověděl, zkouším další zařízení");
        said = true;
      }
      ui_.ShowNote("Zkouším " + candidate);  // en: "Trying DEVICE"
      SerialPortOptions portOptions;
      portOptions.force = options_.force;
      DeviceProbe probe =
          ProbeDevice(MakeSystemSerialPort(std::move(portOptions)), ui_, clock_, candidate,
                      link_->Speed);
      if (!probe.Phone) continue;
      ui_.DropHeldErrors();
      device_ = candidate;
      ui_.SetDevice(device_);
      link_->Device = device_;
      link_->ConnectFailed = false;  // the default port's failure is not this device's
      if (!link_->EnsureConnected()) return false;
      Settings().Device = device_;
      if (SaveSettings(Settings())) {
        // en: "The phone answers on DEVICE; stored in the settings (Device)"
        ui_.ShowNote("Telefon odpovídá na " + device_ + "; uloženo do nastavení (Device)");
      }
      return true;
    }
    return false;
  }

  // The `Device` setting, else the device of the `Port` number.
  std::string ConfiguredDevice() {
    const auto& settings = Settings();
    return settings.Device.empty() ? DeviceForPortNumber(settings.Port) : settings.Device;
  }

  // Finding a phone can take minutes when none answers: say what is going on.
  void AttemptStarted() override {
    // Literals here are UTF-8 while the progress text is handed over in code page 1250, hence the
    // conversion.
    ui_.ShowProgress(Utf8ToCp1250("Hledám telefon na " + device_ + " (Ctrl-C přeruší)"));
  }
  void AttemptEnded() override { ui_.ClearProgress(); }

  GlobalOptions options_;
  kavlor::Settings settings_;
  bool settingsLoaded_ = false;
  TerminalUi ui_;
  SteadyClock clock_;
  std::unique_ptr<DemoPhone> demo_;
  std::ofstream traceFile_;
  std::unique_ptr<LinkTrace> trace_;
  std::unique_ptr<PhoneLink> link_;
  std::string device_;
  int64_t startCentis_ = 0;
  std::ostringstream json_;
};

void PrintUsage(std::ostream& out) {
  out << kUsage;
  for (const auto& command : Commands()) {
    std::string_view forms = command.synopsis;
    // A synopsis may hold several forms, one per line. For "a\nb" the loop prints a, and the line
    // after it prints b together with the summary.
    for (size_t end; (end = forms.find('\n')) != std::string_view::npos;
         forms.remove_prefix(end + 1)) {
      out << "  " << forms.substr(0, end) << '\n';
    }
    out << "  " << forms << "\n        " << command.summary << '\n';
  }
}

// For mistakes found before a command runs. The text goes to standard error, also with --json, and
// the exit code is returned so that callers can return the call itself.
int GlobalUsage(std::string_view problem) {
  std::cerr << "kavlor: " << problem << '\n';
  PrintUsage(std::cerr);
  return kExitUsage;
}

bool IsGlobalOption(std::string_view arg) {
  for (std::string_view option : kGlobalOptions) {
    // Matches the bare option or the option followed by "=": --speed=9600 matches, --speedy does
    // not.
    if (arg == option ||
        (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=')) {
      return true;
    }
  }
  return false;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // What follows "--" is data for the command, so a --help there is not a request for help.
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// Whether the text is one whole JSON array or object as far as its
// brackets and strings go: a command that failed halfway may have left an
// array open, or printed a sentence.
bool Balanced(std::string_view json) {
  if (json.empty() || (json.front() != '[' && json.front() != '{')) return false;
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      // Steps over the escaped character, so an escaped quote does not end the string; c still
      // holds the backslash for the test below.
      if (c == '\\') ++i;
      if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth < 0) return false;
    }
  }
  // "[1,2" ends at depth 1 and is refused; {"a":"]"} passes, because a bracket inside a string is
  // not counted.
  return depth == 0 && !inString;
}

// With --json, what a failed command leaves: the error object, and the data
// it printed before it failed under "data".
void PrintJsonFailure(AppContext& context, int result) {
  // The reason is sought from the most to the least specific source: the command's own failure,
  // the last error the interface showed, an interrupt, and at last a general text chosen by the
  // exit code. A later source is used only while the code is still empty.
  std::string code = context.FailureCode();
  std::string message = context.FailureMessage();
  if (code.empty() && !context.Ui().LastError().code.empty()) {
    code = context.Ui().LastError().code;
    message = context.Ui().LastError().text;
  }
  if (code.empty() && InterruptSeen()) {
    code = "interrupted";
    message = "Úlohu přerušil uživatel (Ctrl-C)";
  }
  if (code.empty()) {
    code = result == kExitUsage ? "usage" : "failed";
    message = result == kExitUsage ? "Chybné použití příkazu" : "Příkaz se nepodařil";
  }
  // Trailing line breaks and spaces are cut so that the data fits inside the object; if nothing
  // else was printed, there is no "data" at all.
  std::string data = context.JsonOutput();
  while (!data.empty() && (data.back() == '\n' || data.back() == ' ')) data.pop_back();
  std::cout << "{\"error\":{\"code\":" << JsonQuote(code) << ",\"message\":" << JsonQuote(message)
            << "}";
  // Unbalanced output is dropped, because one open bracket would make the whole error object
  // unreadable for a script.
  if (!data.empty() && Balanced(data)) std::cout << ",\"data\":" << data;
  std::cout << "}\n";
}

int Main(int argc, char** argv) {
  GlobalOptions options;
  std::vector<std::string> args(argv + 1, argv + argc);
  size_t i = 0;
  for (; i < args.size() && args[i].size() > 1 && args[i][0] == '-'; ++i) {
    const std::string& option = args[i];
    bool missing = false;
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        missing = true;
        return {};
      }
      return args[++i];
    };
    if (option == "--device") {
      options.device = value();
      if (!missing && options.device.empty()) return GlobalUsage("prázdná cesta --device");
      const std::string_view device = options.device;
      if ((device.starts_with("tcp:") || device.starts_with("rfc2217:")) &&
          !ParseNetworkDevice(device)) {
        // en: "a network port is named tcp:HOST:PORT or rfc2217:HOST:PORT"
        return GlobalUsage("síťový port se zadává jako tcp:POČÍTAČ:PORT nebo rfc2217:POČÍTAČ:PORT");
      }
    } else if (option == "--demo") {
      options.demo = true;
    } else if (option == "--demo-empty") {
      options.demo = true;
      options.demoEmpty = true;
    } else if (option == "--speed") {
      const std::string speed = value();
      const auto number = TextToInt(speed);
      if (!missing && (!number || *number <= 0)) {
        return GlobalUsage("neplatná rychlost linky: " + speed + " (např. 19200)");
      }
      options.speed = number.value_or(0);
    } else if (option == "--force") {
      options.force = true;
    } else if (option == "--trace") {
      options.trace = value();
    } else if (option == "--json") {
      options.json = true;
    } else if (option == "--help" || option == "-h") {
      PrintUsage(std::cout);
      return kExitOk;
    } else if (option == "--version") {
      std::cout << "kavlor " << kVersion << '\n';
      return kExitOk;
    } else {
      return GlobalUsage("neznámý přepínač " + option);
    }
    if (missing) return GlobalUsage("přepínač " + option + " potřebuje hodnotu");
  }
  if (i >= args.size()) return GlobalUsage("chybí příkaz");
  if (options.demo && !options.device.empty()) {
    return GlobalUsage("--demo a --device nelze použít současně");
  }
  const std::string name = args[i];
  std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
  if (name == "help") {
    if (rest.empty()) {
      PrintUsage(std::cout);
      return kExitOk;
    }
    const Command* command = FindCommand(rest[0]);
    if (!command || rest.size() > 1) return GlobalUsage("neznámý příkaz " + rest.back());
    PrintCommandHelp(std::cout, *command);
    return kExitOk;
  }
  const Command* command = FindCommand(name);
  if (!command) return GlobalUsage("neznámý příkaz " + name);
  // Before anything reaches the phone: `at --help` is never sent.
  if (AsksForHelp(rest)) {
    PrintCommandHelp(std::cout, *command);
    return kExitOk;
  }
  for (const std::string& arg : rest) {
    if (arg == "--") break;
    // `midi play --device NAME` has a --device of its own.
    if (IsGlobalOption(arg) && command->options.find(arg + " ") == std::string::npos) {
      std::cerr << "kavlor: přepínač " << arg << " patří před příkaz (kavlor " << arg << " ... "
                << name << " ...)\n";
      PrintCommandUsage(std::cerr, *command);
      return kExitUsage;
    }
  }
  if (TakeFlag(rest, "--json")) options.json = true;
  InstallInterruptHandler();
  AppContext context(options);
  const int result = command->run(context, rest);
  if (result == kExitUsage) {
    if (!context.UsageReported()) context.Usage("chybné argumenty příkazu " + name);
    PrintCommandUsage(std::cerr, *command);
  }
  if (!options.json) return result;
  if (result == kExitOk) {
    std::cout << context.JsonOutput();
  } else {
    PrintJsonFailure(context, result);
  }
  return result;
}

}  // namespace
}  // namespace kavlor::cli

int main(int argc, char** argv) {
  return kavlor::cli::Main(argc, argv);
}
