// kavlor probe | at | ports: finding the phone and talking to it directly.
#include <filesystem>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_ui.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
#include "link/modem_manager.h"
#include "link/phone_link.h"
#include "link/serial_devices.h"
#include "services/device_probe.h"

namespace kavlor::cli {
namespace {

const char* YesNo(bool value) {
  return value ? "ano" : "ne";
}

int Probe(Context& context, std::vector<std::string>& args) {
  if (const int usage = Leftovers(context, args)) return usage;
  PhoneLink* link = context.Link();
  bool phone = link != nullptr;
  bool extensions = phone && HasMakerCommands(*link);
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject()
        .Key("device")
        .Value(context.DeviceName())
        .Key("phone")
        .Value(phone)
        .Key("extensions")
        .Value(extensions)
        .EndObject()
        .Finish();
  } else {
    context.Out() << "Zařízení: " << context.DeviceName() << '\n'
                  << "Telefon odpovídá: " << YesNo(phone) << '\n';
    if (phone) context.Out() << "Rozšířené příkazy: " << YesNo(extensions) << '\n';
  }
  if (phone) link->Disconnect();
  return phone ? kExitOk : kExitFailed;
}

// A terminal for diagnosing a phone: each line as a command, each answer as
// it came.
int At(Context& context, std::vector<std::string>& args) {
  if (args.empty()) return context.Usage("chybí příkaz AT");
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  bool allOk = true;
  JsonWriter json(context.Out());
  if (context.Options().json) json.BeginArray();
  for (const auto& line : args) {
    // Arguments arrive in UTF-8 while the link works in code page 1250, so the command is
    // converted on the way out and the answer on the way back.
    link->RunCommand(Utf8ToCp1250(line));
    const std::string answer = Cp1250ToUtf8(link->Answer());
    // Once false it stays false, so a later success cannot hide an earlier refusal.
    allOk = allOk && link->LastOk;
    if (context.Options().json) {
      json.BeginObject().Key("command").Value(line).Key("answer").Value(answer);
      json.Key("ok").Value(link->LastOk).EndObject();
      continue;
    }
    context.Out() << answer;
    // Adds a line end just where the answer has none, so that the next answer starts on its own
    // line without blank lines in between.
    if (!answer.empty() && answer.back() != '\n') context.Out() << '\n';
  }
  if (context.Options().json) json.EndArray().Finish();
  // Comes after the array is closed, so the JSON with the answers is complete before the failure
  // is reported.
  if (!allOk) return context.Fail("refused", "Telefon některý příkaz odmítl");
  return kExitOk;
}

// The probe of each device: quiet, with Ctrl-C as Escape.
class SilentUi final : public LinkUi {
 public:
  void ShowError(const Text&) override {}
  void ShowNotice(const Text&) override {}
  void ShowProgress(const Text&) override {}
  // Taking the press resets the counter, so a press during the probe of another device counts as a
  // first one again and does not end the program.
  bool EscapePressed() override { return TakeInterrupt(); }
};

int Ports(Context& context, std::vector<std::string>& args) {
  bool probe = TakeFlag(args, "--probe");
  if (const int usage = Leftovers(context, args)) return usage;
  int speed = context.Options().speed > 0 ? context.Options().speed : 19200;
  auto devices = ListSerialDevices();
  JsonWriter json(context.Out());
  if (context.Options().json) json.BeginArray();
  SilentUi ui;
  SteadyClock clock;
  std::unique_ptr<ModemManager> modemManager = MakeSystemModemManager();
  const bool managerRunning = modemManager && modemManager->Running();
  for (const auto& device : devices) {
    // Whether ModemManager has taken the device for one of its modems.
    std::error_code ec;
    const std::string resolved = std::filesystem::canonical(device.path, ec).string();
    const bool managed = managerRunning && modemManager->ModemOfPort(resolved).has_value();
    DeviceProbe report;
    if (probe) report = ProbeDevice(MakeSystemSerialPort(), ui, clock, device.path, speed);
    if (context.Options().json) {
      json.BeginObject().Key("path").Value(device.path).Key("kind").Value(device.kind);
      json.Key("label").Value(device.label);
      json.Key("vendor").Value(device.vendor).Key("model").Value(device.model);
      json.Key("serial").Value(device.serial).Key("usb_id").Value(device.usbId);
      json.Key("driver").Value(device.driver).Key("modem_manager").Value(managed);
      if (probe) {
        json.Key("phone").Value(report.Phone);
        json.Key("extensions").Value(report.Extensions);
        json.Key("maker").Value(Cp1250ToUtf8(report.Manufacturer));
        json.Key("model").Value(Cp1250ToUtf8(report.Model));
      }
      json.EndObject();
      continue;
    }
    context.Out() << device.path << "  (" << device.kind;
    const std::string details = DeviceDetails(device);
    if (!details.empty()) context.Out() << ", " << details;
    context.Out() << ')';
    if (managed) context.Out() << "  spravuje ModemManager";  // en: "managed by ModemManager"
    if (probe) {
      if (report.Phone) {
        context.Out() << "  telefon: " << Cp1250ToUtf8(report.Manufacturer) << ' '
                      << Cp1250ToUtf8(report.Model);
      } else {
        context.Out() << (report.OpenResult == kOpenOk ? "  bez odpovědi" : "  nelze otevřít");
      }
    }
    context.Out() << '\n';
  }
  if (context.Options().json) {
    json.EndArray().Finish();
  } else if (devices.empty()) {
    context.Out() << "Žádné sériové zařízení nebylo nalezeno.\n";
  }
  return kExitOk;
}

const Registration probe{{"probe", "probe", "zjistí, zda na portu odpovídá telefon", Probe,
                          "--json  zařízení, zda odpovídá telefon a zda má rozšířené příkazy"}};
const Registration at{{"at", "at PŘÍKAZ...", "pošle příkazy AT a vypíše odpovědi", At,
                       "PŘÍKAZ  řádek pro telefon, např. 'AT+CSQ' (každý argument jeden)\n"
                       "--json  odpovědi jako pole {command, answer, ok}"}};
const Registration ports{{"ports", "ports [--probe]",
                          "sériová zařízení počítače (a které z nich jsou telefon)", Ports,
                          "--probe  zkusí na každém zařízení, zda odpovídá telefon"}};

}  // namespace
}  // namespace kavlor::cli
