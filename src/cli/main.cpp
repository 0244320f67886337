// kavlor [--device PATH | --demo] [--speed N] [--trace FILE] [--json] COMMAND ...
#include <fstream>
#include <iostream>
#include <memory>

#include "cli/cli.h"
#include "cli/cli_ui.h"
#include "cli/demo_phone.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "link/trace.h"
#include "storage/settings.h"

namespace kavlor::cli {
namespace {

constexpr const char* kUsage =
    "Použití: kavlor [--device CESTA | --demo] [--speed N] [--trace SOUBOR] [--json] PŘÍKAZ ...\n"
    "  --device CESTA  sériové zařízení telefonu (jinak podle nastavení)\n"
    "  --demo          simulovaný telefon v programu\n"
    "  --speed N       rychlost linky (jinak podle nastavení)\n"
    "  --trace SOUBOR  záznam komunikace s telefonem (- pro chybový výstup)\n"
    "  --json          výstup pro skripty\n"
    "Příkazy:\n";

class AppContext final : public Context, private ConnectionObserver {
 public:
  explicit AppContext(GlobalOptions options) : options_(std::move(options)), ui_(std::cerr) {}
  ~AppContext() override {
    if (link_ && link_->Connected) link_->Disconnect();
  }

  GlobalOptions& Options() override { return options_; }
  std::istream& In() override { return std::cin; }
  std::ostream& Out() override { return std::cout; }
  std::ostream& Err() override { return std::cerr; }

  std::string DeviceName() override {
    if (!device_.empty()) return device_;
    if (!options_.device.empty()) return options_.device;
    return ConfiguredDevice();
  }

  kavlor::Settings& Settings() override {
    if (!settingsLoaded_) {
      LoadSettings(settings_, ProgramDir());
      settingsLoaded_ = true;
    }
    return settings_;
  }

  PhoneLink* Link() override {
    if (!link_) {
      if (!OpenLink()) return nullptr;
    }
    if (!link_->EnsureConnected()) {
      ui_.EndProgress();
      return nullptr;
    }
    return link_.get();
  }

 private:
  bool OpenLink() {
    if (options_.demo) {
      demo_ = StartDemoPhone(std::cerr);
      if (!demo_) return false;
      device_ = demo_->DevicePath();
    } else {
      device_ = options_.device.empty() ? ConfiguredDevice() : options_.device;
    }
    if (!options_.trace.empty()) {
      std::ostream* sink = &std::cerr;
      if (options_.trace != "-") {
        traceFile_.open(options_.trace, std::ios::binary | std::ios::trunc);
        if (!traceFile_) {
          std::cerr << "Záznam komunikace nelze vytvořit: " << options_.trace << '\n';
          return false;
        }
        sink = &traceFile_;
      }
      trace_ = std::make_unique<LinkTrace>(*sink);
    }
    link_ = std::make_unique<PhoneLink>(MakeSystemSerialPort(), ui_, clock_);
    link_->Device = device_;
    link_->Speed = options_.speed > 0 ? options_.speed : Settings().Speed;
    link_->SetTrace(trace_.get());
    link_->SetObserver(this);
    return true;
  }

  // The `Device` setting, else the device of the `Port` number.
  std::string ConfiguredDevice() {
    const auto& settings = Settings();
    return settings.Device.empty() ? DeviceForPortNumber(settings.Port) : settings.Device;
  }

  // Finding a phone can take minutes when none answers: say what is going on.
  void AttemptStarted() override {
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
};

void PrintUsage(std::ostream& out) {
  out << kUsage;
  for (const auto& command : Commands()) {
    std::string_view forms = command.synopsis;
    for (size_t end; (end = forms.find('\n')) != std::string_view::npos;
         forms.remove_prefix(end + 1)) {
      out << "  " << forms.substr(0, end) << '\n';
    }
    out << "  " << forms << "\n        " << command.summary << '\n';
  }
}

int Main(int argc, char** argv) {
  GlobalOptions options;
  std::vector<std::string> args(argv + 1, argv + argc);
  size_t i = 0;
  for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
    const std::string& option = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) return {};
      return args[++i];
    };
    if (option == "--device") {
      options.device = value();
    } else if (option == "--demo") {
      options.demo = true;
    } else if (option == "--speed") {
      options.speed = std::atoi(value().c_str());
    } else if (option == "--trace") {
      options.trace = value();
    } else if (option == "--json") {
      options.json = true;
    } else if (option == "--help") {
      PrintUsage(std::cout);
      return kExitOk;
    } else {
      std::cerr << "Neznámý přepínač: " << option << '\n';
      PrintUsage(std::cerr);
      return kExitUsage;
    }
  }
  if (i >= args.size()) {
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  if (options.demo && !options.device.empty()) {
    std::cerr << "--demo a --device nelze použít současně\n";
    return kExitUsage;
  }
  std::string name = args[i];
  std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
  if (TakeFlag(rest, "--json")) options.json = true;
  for (const auto& command : Commands()) {
    if (command.name != name) continue;
    InstallInterruptHandler();
    AppContext context(options);
    return command.run(context, rest);
  }
  std::cerr << "Neznámý příkaz: " << name << '\n';
  PrintUsage(std::cerr);
  return kExitUsage;
}

}  // namespace
}  // namespace kavlor::cli

int main(int argc, char** argv) {
  return kavlor::cli::Main(argc, argv);
}
