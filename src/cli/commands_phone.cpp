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
#include "services/ussd.h"
#include "storage/utilities.h"
#include "texts/national_tables.h"

namespace kavlor::cli {
namespace {

// The refusal of a phone without the maker's commands.
constexpr const char* kNoExtensions = "Telefon tento příkaz nepodporuje.";

// The keys of the information view's rows, in their order.
constexpr const char* kInfoKeys[] = {"manufacturer", "model",   "firmware",     "battery",
                                     "signal",       "network", "registration", "operator",
                                     "selection",    "imei",    "imsi",         "sim_number"};

// The leading whole number of a shown value ("75 %", "-79dB (...)").
std::optional<int> LeadingNumber(const Text& text) {
  // A leading minus is kept, the digits after it are taken and the rest is dropped: "75 %" gives
  // end = 2 and 75, "-79dB (...)" gives end = 3 and -79. A text without leading digits passes an
  // empty string or a lone "-" to TextToInt, so callers must be ready for nullopt.
  size_t end = text.starts_with('-') ? 1 : 0;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return TextToInt(text.substr(0, end));
}

// Writes the key even without a value, as null, so the fields of the JSON object stay the same and
// a script can tell unknown from zero.
void Number(JsonWriter& json, const char* key, std::optional<int> value) {
  json.Key(key);
  if (value) {
    json.Value(*value);
  } else {
    json.Null();
  }
}

// Reads the values once, turns them into rows and prints those. The outcome is looked at twice: a
// silent phone ends the command before any output, while an untrusted answer still prints the rows
// and fails afterwards.
int Info(Context& context, std::vector<std::string>& args) {
  if (const int usage = Leftovers(context, args)) return usage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  DeviceInfo info;
  // A refused value shows as unknown; a silent phone shows nothing.
  const ReadOutcome read = ReadDeviceInfo(*link, info);
  if (read == ReadOutcome::NotAnswered) {
    ReadDone(context, *link, read, "Informace o telefonu");
    return kExitFailed;
  }
  const auto rows = DeviceInfoRows(info);
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject();
    // Keys and rows are matched by position alone: DeviceInfoRows must give its rows in the order
    // of kInfoKeys and no more of them than there are keys, or values land under a wrong key or
    // the index runs past the array.
    for (size_t i = 0; i < rows.size(); ++i)
      json.Key(kInfoKeys[i]).Value(Cp1250ToUtf8(rows[i].Value));
    // Raw values: percent, dBm and the phone's 0..31 level (TS 27.007 +CSQ).
    const std::optional<int> dbm = LeadingNumber(info.Signal);
    // Only a battery text that ends in a percent sign yields a number; other wording gives null,
    // even if it begins with digits.
    Number(json, "battery_percent",
           info.Battery.ends_with('%') ? LeadingNumber(info.Battery) : std::nullopt);
    Number(json, "signal_dbm", dbm);
    // The dBm value is turned back into the level, in steps of 2 dBm from -113: -79 gives (-79 +
    // 113) / 2 = 17, -113 gives 0 and -51 gives 31. Without a dBm value the level is null too.
    Number(json, "signal_level", dbm ? std::optional<int>((*dbm + 113) / 2) : std::nullopt);
    json.Key("rows").BeginArray();
    for (size_t i = 0; i < rows.size(); ++i) {
      json.BeginObject()
          .Key("key")
          .Value(kInfoKeys[i])
          .Key("label")
          .Value(Cp1250ToUtf8(rows[i].Label))
          .Key("value")
          .Value(Cp1250ToUtf8(rows[i].Value))
          .EndObject();
    }
    json.EndArray().EndObject().Finish();
  } else {
    for (const InfoRow& row : rows) {
      context.Out() << Cp1250ToUtf8(row.Label) << ": " << Cp1250ToUtf8(row.Value) << '\n';
    }
  }
  // A value whose answer could not be trusted is unknown, and the job
  // failed: unlike a refusal, the phone did not say it has none.
  if (read == ReadOutcome::Untrusted) {
    ReadDone(context, *link, read, "Informace o telefonu");
    return kExitFailed;
  }
  return kExitOk;
}

int DialCommand(Context& context, std::vector<std::string>& args) {
  if (args.empty()) return context.Usage("chybí číslo");
  if (args.size() > 1) return context.Usage("nadbytečný argument " + args[1]);
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  return Dial(*link, Trim(Utf8ToCp1250(args[0]))) ? kExitOk : kExitFailed;
}

int HangUpCommand(Context& context, std::vector<std::string>& args) {
  if (const int usage = Leftovers(context, args)) return usage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  return HangUp(*link) ? kExitOk : kExitFailed;
}

int DeleteDialled(Context& context, std::vector<std::string>& args) {
  if (const int usage = Leftovers(context, args)) return usage;
  // Goes through UnlockedLink, unlike dial and hangup, so a SIM that waits for its PIN is dealt
  // with before the phone is asked whether it can delete.
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  // Nothing deleted is not a success: a script must not take the numbers for gone.
  if (!DeletesDialledNumbers(*link)) {
    return context.Fail("not_supported",
                        "Telefon seznam volaných čísel mazat neumí; nic nebylo odesláno");
    // en: "The phone cannot delete its dialled numbers; nothing was sent"
  }
  return DeleteDialledNumbers(*link) ? kExitOk : kExitFailed;
}

// "25.12.2026 9:05:00", as the program shows times.
std::string ShownTime(const DateTime& t) {
  return Cp1250ToUtf8(DateText(t.day, t.month, t.year) + " " +
                      Trim(TimeText(t.hour, t.minute, t.second)));
}

// "2026-12-25T09:05:00" (ISO 8601, the phone's local time).
std::string IsoTime(const DateTime& t) {
  // The padding keeps each field at a fixed width, so the texts sort in time order: 5 January at
  // 9:05 ends in "-01-05T09:05:00". No zone or offset is added.
  return Cp1250ToUtf8(ZeroPad(t.year, 4) + "-" + ZeroPad(t.month, 2) + "-" + ZeroPad(t.day, 2) +
                      "T" + ZeroPad(t.hour, 2) + ":" + ZeroPad(t.minute, 2) + ":" +
                      ZeroPad(t.second, 2));
}

// Shared by clock and clock-sync, so that both give the same JSON object. The label goes into the
// plain text only.
void PrintClock(Context& context, const char* label, const DateTime& time) {
  if (context.Options().json) {
    JsonWriter(context.Out())
        .BeginObject()
        .Key("time")
        .Value(IsoTime(time))
        .Key("shown")
        .Value(ShownTime(time))
        .EndObject()
        .Finish();
  } else {
    context.Out() << label << ShownTime(time) << '\n';
  }
}

int ClockSync(Context& context, std::vector<std::string>& args) {
  if (const int usage = Leftovers(context, args)) return usage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  // Taken after the link is there, so that time spent on connecting does not make it late, and
  // only once: the time printed below is the one that was sent, not one read back from the phone.
  const DateTime now = SystemDateTime().Now();
  if (!SetClock(*link, now.year, now.month, now.day, now.hour, now.minute, now.second)) {
    return context.Fail("refused", "Telefon čas nepřijal");
  }
  PrintClock(context, "Čas telefonu nastaven: ", now);
  return kExitOk;
}

int ClockCommand(Context& context, std::vector<std::string>& args) {
  if (const int usage = Leftovers(context, args)) return usage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  const std::optional<DateTime> clock = QueryClock(*link);
  if (!clock) return context.Fail("refused", "Telefon čas neudal");
  PrintClock(context, "Čas telefonu: ", *clock);
  return kExitOk;
}

int SwitchOffCommand(Context& context, std::vector<std::string>& args) {
  if (const int usage = Leftovers(context, args)) return usage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  if (!SwitchesOff(*link)) {
    context.Err() << kNoExtensions << '\n';
    return kExitFailed;
  }
  const bool ok = SwitchOff(*link);
  // The link is dropped whether or not the phone accepted the command, so the result is kept first
  // for the exit code.
  link->Disconnect();
  return ok ? kExitOk : kExitFailed;
}

int Language(Context& context, std::vector<std::string>& args) {
  if (args.size() > 1) return Leftovers(context, {args.begin() + 1, args.end()});
  std::optional<int32_t> code;
  if (!args.empty()) {
    code = TextToInt(args[0]);
    // The missing number is tested first, so *code is read only when there is one. 0 and 255 pass;
    // 256 is a usage error, found before a link is asked for.
    if (!code || *code < 0 || *code > 255) {
      return context.Usage("kód jazyka má být číslo 0..255, ne " + args[0]);
    }
  }
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  // With a code the command sets it and ends here without output of its own; the lines below serve
  // the call without one.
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

int Ussd(Context& context, std::vector<std::string>& args) {
  if (const int usage = ExpectArguments(context, args, {"KÓD"})) return usage;
  // A wrong code is refused before the link is asked for, so it reaches neither the phone nor the
  // network. ExpectArguments has made sure that args[0] exists.
  if (!IsUssdCode(args[0])) return context.Usage("KÓD smí mít jen číslice, * a # (např. *100#)");
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  const UssdReply reply = SendUssd(*link, args[0]);
  // The four failures return with an error key of their own, which lets a script tell a refusal by
  // the phone from a network that stayed silent. Answered and Data leave the switch and are
  // printed below. There is no default, so a compiler can warn about a new outcome left out here.
  switch (reply.Outcome) {
    case UssdOutcome::Refused:
      return context.Fail("refused", "Telefon kód " + args[0] + " odmítl");
    case UssdOutcome::NotAnswered:
      return context.Fail("timeout", "Síť na kód " + args[0] + " neodpověděla");
    case UssdOutcome::Ended:
      return context.Fail("ended", reply.Status == 4 ? "Síť tuto službu nenabízí"
                                                     : "Síť relaci ukončila bez odpovědi");
    case UssdOutcome::Unsupported:
      return context.Fail("unsupported_scheme", "Odpověď je v kódování " +
                                                    std::to_string(reply.Scheme) +
                                                    ", které program neumí přečíst: " + reply.Utf8);
    case UssdOutcome::Answered:
    case UssdOutcome::Data:
      break;
  }
  // A data reply goes under "hex" instead of "text", so a reader of the JSON must look at which
  // key is there; the content comes from reply.Utf8 in both cases.
  const bool data = reply.Outcome == UssdOutcome::Data;
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject().Key("status").Value(reply.Status).Key("scheme").Value(reply.Scheme);
    json.Key(data ? "hex" : "text").Value(reply.Utf8).EndObject().Finish();
  } else {
    context.Out() << (data ? "Data (hexadecimálně): " : "") << reply.Utf8 << '\n';
    // The hint is for a reader at the terminal; the JSON form carries the status itself.
    if (reply.Status == 1) context.Out() << "(síť čeká na další volbu)\n";
  }
  return kExitOk;
}

// One numeric option: absent, a value, or not a number (a usage error).
struct NumberOption {
  std::string flag;
  bool given = false;
  int value = 0;
  // Set when the value is no number or lies outside low..high; `value` then stays 0 and must not
  // be used. The bounds are kept so that Ring can name them in its message.
  bool bad = false;
  int low = 0;
  int high = 0;
};

// Takes one option out of args, so that Leftovers later sees only what no option claimed. A bad
// value is marked, not reported: "--vibration 2" with the range 0..1 gives given = true, bad =
// true and value = 0.
NumberOption TakeNumber(std::vector<std::string>& args, const std::string& flag, int low,
                        int high) {
  NumberOption option{flag, false, 0, false, low, high};
  // Looked up before TakeValue takes the flag out of args. Without it, a flag with an empty value
  // would look the same as one that was not given.
  const bool present = std::find(args.begin(), args.end(), flag) != args.end();
  const std::string text = TakeValue(args, flag);
  if (!present && text.empty()) return option;
  const auto value = TextToInt(text);
  option.given = true;
  option.bad = !value || *value < low || *value > high;
  if (!option.bad) option.value = *value;
  return option;
}

// Sets what was asked or, when no option was given, shows the present settings. The options are
// taken out before Leftovers runs, and their fixed ranges are checked before the link is asked
// for.
int Ring(Context& context, std::vector<std::string>& args) {
  NumberOption type = TakeNumber(args, "--type", 0, 255);
  NumberOption volume = TakeNumber(args, "--volume", 0, 255);
  NumberOption vibration = TakeNumber(args, "--vibration", 0, 1);
  NumberOption mute = TakeNumber(args, "--mute", 0, 1);
  NumberOption alert = TakeNumber(args, "--alert", 0, 2);
  const bool test = TakeFlag(args, "--test");
  if (const int usage = Leftovers(context, args)) return usage;
  for (const NumberOption* option : {&type, &volume, &vibration, &mute, &alert}) {
    if (option->bad) {
      return context.Usage(option->flag + " má být číslo " + std::to_string(option->low) + ".." +
                           std::to_string(option->high));
    }
  }
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  bool ok = true;
  if (type.given || volume.given) {
    if (type.given && !ChoosesRingMelody(*link)) {
      context.Err() << "Telefon volbu melodie nepodporuje; nastaví se jen hlasitost.\n";
    }
    // The phone's own ranges: a value outside is refused here, before
    // anything is sent.
    const RingRanges ranges = QueryRingRanges(*link);
    if (volume.given && (volume.value < ranges.VolumeLow || volume.value > ranges.VolumeHigh)) {
      return context.Fail("out_of_range", "Hlasitost " + std::to_string(volume.value) +
                                              " telefon nemá (rozsah " +
                                              std::to_string(ranges.VolumeLow) + ".." +
                                              std::to_string(ranges.VolumeHigh) + ")");
    }
    if (type.given && ChoosesRingMelody(*link) &&
        (type.value < ranges.TypeLow || type.value > ranges.TypeHigh)) {
      return context.Fail("out_of_range", "Melodii " + std::to_string(type.value) +
                                              " telefon nemá (rozsah " +
                                              std::to_string(ranges.TypeLow) + ".." +
                                              std::to_string(ranges.TypeHigh) + ")");
    }
    // SetRing takes melody and volume together, so the one not given is filled in from the phone:
    // "--volume 3" on a phone set to melody 5 passes 5 and 3. Without this read the other setting
    // would be overwritten.
    const RingSetting current = QueryRing(*link);
    ok = SetRing(*link, type.given ? type.value : current.Type,
                 volume.given ? volume.value : current.Volume) &&
         ok;
  }
  // Each call stands before "&& ok". The other way round, one failed setting would make the later
  // ones be skipped; this way they are still tried, and one failure is enough to fail the command.
  if (vibration.given) ok = SetVibration(*link, vibration.value) && ok;
  if (mute.given) ok = SetMute(*link, mute.value) && ok;
  if (alert.given) ok = SetAlertMode(*link, alert.value) && ok;
  // The test comes after the settings, so that the phone rings with what was just set.
  if (test) {
    if (!ChoosesRingMelody(*link)) {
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
  // JSON gives vibration and mute as true or false, plain text as the numbers that were read; the
  // alert mode has more than two values and stays a number in both.
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject()
        .Key("type")
        .Value(ring.Type)
        .Key("type_low")
        .Value(ranges.TypeLow)
        .Key("type_high")
        .Value(ranges.TypeHigh)
        .Key("volume")
        .Value(ring.Volume)
        .Key("volume_low")
        .Value(ranges.VolumeLow)
        .Key("volume_high")
        .Value(ranges.VolumeHigh)
        .Key("ringing")
        .Value(ring.Ringing)
        .Key("vibration")
        .Value(vibrationNow != 0)
        .Key("mute")
        .Value(muteNow != 0)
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

// The handlers above are local to this file, so a command is reached only through its Registration
// object, which ties the name, usage line and summary to the function.
const Registration info{{"info", "info", "základní informace o telefonu", Info,
                         "--json  hodnoty pod klíči (baterie v %, signál v dBm i 0..31) a "
                         "řádky s českými popisky"}};
const Registration dial{{"dial", "dial ČÍSLO", "zavolá na číslo", DialCommand,
                         "ČÍSLO  číslo k vytočení (mezery se vynechají)"}};
const Registration hangup{{"hangup", "hangup", "položí hovor", HangUpCommand}};
const Registration deleteDialled{
    {"delete-dialled", "delete-dialled", "smaže volaná čísla v telefonu", DeleteDialled}};
const Registration clock{{"clock", "clock", "datum a čas telefonu", ClockCommand,
                          "--json  {time: ISO 8601, shown: jak ho program ukazuje}"}};
const Registration clockSync{{"clock-sync", "clock-sync",
                              "nastaví v telefonu datum a čas počítače a vypíše ho", ClockSync,
                              "--json  {time: ISO 8601, shown: jak ho program ukazuje}"}};
const Registration ussd{{"ussd", "ussd KÓD", "pošle síti kód USSD (např. *100# pro kredit)", Ussd,
                         "KÓD    číslice, * a #, např. *100#\n"
                         "--json {status, scheme, text} (8bitová data: hex místo text)"}};
const Registration switchOff{{"switch-off", "switch-off", "vypne telefon", SwitchOffCommand}};
const Registration language{{"language", "language [KÓD]", "jazyk telefonu (vypíše, nebo nastaví)",
                             Language, "KÓD  číslo jazyka 0..255 (bez něj vypíše ten nastavený)"}};
// The choices in this help are the bounds Ring passes to TakeNumber: 0|1 for vibration and mute,
// 0|1|2 for alert. Nothing checks the text against the code, so change both together.
const Registration ring{
    {"ring", "ring [--type N] [--volume N] [--vibration 0|1] [--mute 0|1] [--alert 0|1|2] [--test]",
     "vyzvánění, vibrace, ztlumení a způsob upozornění", Ring,
     "--type N       melodie vyzvánění (v rozsahu telefonu)\n"
     "--volume N     hlasitost (v rozsahu telefonu; ring bez přepínačů ho vypíše)\n"
     "--vibration 0|1  vibrace vypnuta/zapnuta\n"
     "--mute 0|1     ztlumení vypnuto/zapnuto\n"
     "--alert 0|1|2  způsob upozornění\n"
     "--test         zahraje vyzvánění\n"
     "--json         nastavení a rozsahy"}};

}  // namespace
}  // namespace kavlor::cli
