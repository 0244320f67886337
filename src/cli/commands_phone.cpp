// kavlor info | dial | hangup | delete-dialled | clock-sync | switch-off |
// language | ring: the phone's identity and status, calls and settings.
#include "cli/commands_phone.h"

#include <algorithm>
#include <ostream>

#include "cli/cli.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/phone_settings.h"
#include "services/security.h"
#include "services/status.h"
#include "storage/utilities.h"
#include "texts/national_tables.h"

namespace kavlor::cli {
namespace {

// The refusal of a phone without the maker's commands.
constexpr const char* kNoExtensions = "Telefon tento příkaz nepodporuje.";

int Info(Context& context, std::vector<std::string>& args) {
  if (!args.empty()) return kExitUsage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  DeviceInfo info;
  ReadDeviceInfo(*link, info);
  const auto rows = DeviceInfoRows(info);
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginArray();
    for (const InfoRow& row : rows) {
      json.BeginObject()
          .Key("label")
          .Value(Cp1250ToUtf8(row.Label))
          .Key("value")
          .Value(Cp1250ToUtf8(row.Value))
          .EndObject();
    }
    json.EndArray().Finish();
  } else {
    for (const InfoRow& row : rows) {
      context.Out() << Cp1250ToUtf8(row.Label) << ": " << Cp1250ToUtf8(row.Value) << '\n';
    }
  }
  return kExitOk;
}

int DialCommand(Context& context, std::vector<std::string>& args) {
  if (args.size() != 1) return kExitUsage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  return Dial(*link, Trim(Utf8ToCp1250(args[0]))) ? kExitOk : kExitFailed;
}

int HangUpCommand(Context& context, std::vector<std::string>& args) {
  if (!args.empty()) return kExitUsage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  return HangUp(*link) ? kExitOk : kExitFailed;
}

int DeleteDialled(Context& context, std::vector<std::string>& args) {
  if (!args.empty()) return kExitUsage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  if (!link->ExtensionsAvailable) {
    context.Out() << "Telefon seznam volaných čísel mazat neumí; nic nebylo odesláno.\n";
  }
  return DeleteDialledNumbers(*link) ? kExitOk : kExitFailed;
}

int ClockSync(Context& context, std::vector<std::string>& args) {
  if (!args.empty()) return kExitUsage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  const DateTime now = SystemDateTime().Now();
  if (!SetClock(*link, now.year, now.month, now.day, now.hour, now.minute, now.second)) {
    return kExitFailed;
  }
  context.Out() << "Čas telefonu nastaven: "
                << ClockText(now.year, now.month, now.day, now.hour, now.minute, now.second)
                << '\n';
  return kExitOk;
}

int SwitchOffCommand(Context& context, std::vector<std::string>& args) {
  if (!args.empty()) return kExitUsage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  if (!link->ExtensionsAvailable) {
    context.Err() << kNoExtensions << '\n';
    return kExitFailed;
  }
  const bool ok = SwitchOff(*link);
  link->Disconnect();
  return ok ? kExitOk : kExitFailed;
}

int Language(Context& context, std::vector<std::string>& args) {
  if (args.size() > 1) return kExitUsage;
  std::optional<int32_t> code;
  if (!args.empty()) {
    code = TextToInt(args[0]);
    if (!code || *code < 0 || *code > 255) return kExitUsage;
  }
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  if (code) return SetLanguage(*link, *code) ? kExitOk : kExitFailed;
  const int current = QueryLanguage(*link);
  const std::string name = Cp1250ToUtf8(LanguageName(current));
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject().Key("code").Value(current).Key("name").Value(name).EndObject().Finish();
  } else {
    context.Out() << current << ' ' << name << '\n';
  }
  return kExitOk;
}

// One numeric option: absent, a value, or not a number (a usage error).
struct NumberOption {
  bool given = false;
  int value = 0;
  bool bad = false;
};

NumberOption TakeNumber(std::vector<std::string>& args, const std::string& flag, int low,
                        int high) {
  NumberOption option;
  const bool present = std::find(args.begin(), args.end(), flag) != args.end();
  const std::string text = TakeValue(args, flag);
  if (!present && text.empty()) return option;
  const auto value = TextToInt(text);
  option.given = true;
  option.bad = !value || *value < low || *value > high;
  if (!option.bad) option.value = *value;
  return option;
}

int Ring(Context& context, std::vector<std::string>& args) {
  NumberOption type = TakeNumber(args, "--type", 0, 255);
  NumberOption volume = TakeNumber(args, "--volume", 0, 255);
  NumberOption vibration = TakeNumber(args, "--vibration", 0, 1);
  NumberOption mute = TakeNumber(args, "--mute", 0, 1);
  NumberOption alert = TakeNumber(args, "--alert", 0, 2);
  const bool test = TakeFlag(args, "--test");
  if (!args.empty()) return kExitUsage;
  for (const NumberOption* option : {&type, &volume, &vibration, &mute, &alert}) {
    if (option->bad) return kExitUsage;
  }
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  bool ok = true;
  if (type.given || volume.given) {
    if (type.given && !link->ExtensionsAvailable) {
      context.Err() << "Telefon volbu melodie nepodporuje; nastaví se jen hlasitost.\n";
    }
    const RingSetting current = QueryRing(*link);
    ok = SetRing(*link, type.given ? type.value : current.Type,
                 volume.given ? volume.value : current.Volume) &&
         ok;
  }
  if (vibration.given) ok = SetVibration(*link, vibration.value) && ok;
  if (mute.given) ok = SetMute(*link, mute.value) && ok;
  if (alert.given) ok = SetAlertMode(*link, alert.value) && ok;
  if (test) {
    if (!link->ExtensionsAvailable) {
      context.Err() << kNoExtensions << '\n';
      ok = false;
    } else {
      ok = RingTest(*link) && ok;
    }
  }
  if (type.given || volume.given || vibration.given || mute.given || alert.given || test) {
    return ok ? kExitOk : kExitFailed;
  }
  const RingRanges ranges = QueryRingRanges(*link);
  const RingSetting ring = QueryRing(*link);
  const int vibrationNow = QueryVibration(*link);
  const int muteNow = QueryMute(*link);
  const int alertNow = QueryAlertMode(*link);
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject()
        .Key("type")
        .Value(ring.Type)
        .Key("typeLow")
        .Value(ranges.TypeLow)
        .Key("typeHigh")
        .Value(ranges.TypeHigh)
        .Key("volume")
        .Value(ring.Volume)
        .Key("volumeLow")
        .Value(ranges.VolumeLow)
        .Key("volumeHigh")
        .Value(ranges.VolumeHigh)
        .Key("ringing")
        .Value(ring.Ringing)
        .Key("vibration")
        .Value(vibrationNow)
        .Key("mute")
        .Value(muteNow)
        .Key("alert")
        .Value(alertNow)
        .EndObject()
        .Finish();
  } else {
    context.Out() << "Melodie: " << ring.Type << " (" << ranges.TypeLow << ".." << ranges.TypeHigh
                  << ")\n"
                  << "Hlasitost: " << ring.Volume << " (" << ranges.VolumeLow << ".."
                  << ranges.VolumeHigh << ")\n"
                  << "Vibrace: " << vibrationNow << '\n'
                  << "Ztlumení: " << muteNow << '\n'
                  << "Režim upozornění: " << alertNow << '\n';
  }
  return kExitOk;
}

const Registration info{{"info", "info", "základní informace o telefonu", Info}};
const Registration dial{{"dial", "dial ČÍSLO", "zavolá na číslo", DialCommand}};
const Registration hangup{{"hangup", "hangup", "položí hovor", HangUpCommand}};
const Registration deleteDialled{
    {"delete-dialled", "delete-dialled", "smaže volaná čísla v telefonu", DeleteDialled}};
const Registration clockSync{
    {"clock-sync", "clock-sync", "nastaví v telefonu datum a čas počítače", ClockSync}};
const Registration switchOff{{"switch-off", "switch-off", "vypne telefon", SwitchOffCommand}};
const Registration language{
    {"language", "language [KÓD]", "jazyk telefonu (vypíše, nebo nastaví)", Language}};
const Registration ring{
    {"ring", "ring [--type N] [--volume N] [--vibration 0|1] [--mute 0|1] [--alert 0|1|2] [--test]",
     "vyzvánění, vibrace, ztlumení a způsob upozornění", Ring}};

}  // namespace
}  // namespace kavlor::cli
