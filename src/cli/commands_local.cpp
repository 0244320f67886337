// kavlor local | settings | profile: the local phonebook, the settings of
// the current profile and the profiles, all in ProgramDir.
#include <algorithm>
#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_ui.h"
#include "cli/file_rows.h"
#include "cli/json.h"
#include "cli/local_export.h"
#include "encoding/code_page_1250.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "storage/settings_file.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

constexpr int kCannotCreateText = 33;

std::string Utf8(const Text& text) {
  return Cp1250ToUtf8(text);
}

// Reports a table that exists but could not be read; its contacts are missing.
void WarnAboutContacts(Context& context, const LocalPhonebook& book) {
  if (book.Contacts.Error() == 0) return;
  context.Err() << "Tabulku kontaktů nelze číst (chyba " << book.Contacts.Error()
                << "): " << book.Contacts.Path() << '\n';
}

// A file that is no local phonebook in code page 1250: named with what it
// holds instead.
bool RefusedFile(Context& context, const std::string& file, const Text& refused) {
  if (refused.empty()) return false;
  context.Err() << "Soubor " << file
                << " není místní seznam v kódové stránce 1250: " << Utf8(refused) << '\n';
  // en: "The file ... is no local list in code page 1250: ..."
  return true;
}
bool RefusedFile(Context& context, const LocalPhonebook& book) {
  return RefusedFile(context, book.FileName, book.Refused);
}

int ListLocal(Context& context, const Settings& settings) {
  const LocalPhonebook book = LoadLocalPhonebook(settings.LocalPhoneDir);
  if (RefusedFile(context, book)) return kExitFailed;
  if (book.LoadFailed) {
    context.Err() << "Soubor nelze číst: " << book.FileName << '\n';
    return kExitFailed;
  }
  WarnAboutContacts(context, book);
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject().Key("file").Value(book.FileName).Key("entries").BeginArray();
    for (const PhonebookEntry& entry : book.Entries) {
      json.BeginObject()
          .Key("memory")
          .Value(std::string(MemoryCode(entry.Memory)))
          .Key("index")
          .Value(static_cast<int>(entry.Index))
          .Key("name")
          .Value(Utf8(entry.Name))
          .Key("number")
          .Value(Utf8(entry.Number))
          .Key("vip")
          .Value(entry.Vip)
          .Key("type")
          .Value(static_cast<int>(entry.NumberType))
          .EndObject();
    }
    json.EndArray().EndObject().Finish();
    return kExitOk;
  }
  for (const PhonebookEntry& entry : book.Entries) {
    context.Out() << MemoryCode(entry.Memory) << '\t' << entry.Index << '\t' << Utf8(entry.Name)
                  << '\t' << Utf8(entry.Number) << '\t' << entry.NumberType
                  << (entry.Vip ? "\t!" : "") << '\n';
  }
  return kExitOk;
}

// The import: the file's entries join the list, which is saved and read
// again; every row left out is named with its line.
int ImportLocal(Context& context, const Settings& settings, const std::string& file,
                ImportEncoding encoding) {
  LocalPhonebook book = LoadLocalPhonebook(settings.LocalPhoneDir);
  if (RefusedFile(context, book)) return kExitFailed;
  WarnAboutContacts(context, book);
  const LocalImport import = ImportLocalPhonebookFile(book, file, encoding);
  if (RefusedFile(context, file, import.Refused)) {
    context.Err() << "Jiné kódování převede volba --encoding utf-8 nebo --encoding utf-16.\n";
    // en: "The option --encoding utf-8 or --encoding utf-16 converts another encoding."
    return kExitFailed;
  }
  if (!import.Read) {
    context.Err() << "Soubor nelze číst: " << file << '\n';
    return kExitFailed;
  }
  const int refused = ReportRefusedRows(context, import.File);
  if (import.KeptOut > 0) {
    context.Err() << "Seznam pojme nejvýše " << kMaxListItems
                  << " položek; nepřidáno: " << import.KeptOut << '\n';
  }
  TerminalUi ui(context.Err());
  if (!SaveLocalPhonebook(book, &ui)) return kExitFailed;
  const LocalPhonebook reloaded = LoadLocalPhonebook(settings.LocalPhoneDir);
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject()
        .Key("added")
        .Value(static_cast<int64_t>(import.Added))
        .Key("entries")
        .Value(static_cast<int64_t>(reloaded.Entries.size()))
        .Key("refused")
        .Value(refused)
        .Key("kept_out")
        .Value(static_cast<int64_t>(import.KeptOut))
        .EndObject()
        .Finish();
  } else {
    context.Out() << "Přidáno položek: " << import.Added << ", celkem " << reloaded.Entries.size()
                  << '\n';
  }
  return refused == 0 && import.KeptOut == 0 ? kExitOk : kExitFailed;
}

int Local(Context& context, std::vector<std::string>& args) {
  if (args.empty()) return context.Usage("chybí list, import nebo export");
  const std::string verb = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  const Settings& settings = context.Settings();
  if (verb == "list") {
    if (const int usage = ExpectArguments(context, rest, {})) return usage;
    return ListLocal(context, settings);
  }
  if (verb == "import") {
    std::vector<std::string> importArgs = rest;
    const std::string named = TakeValue(importArgs, "--encoding");
    ImportEncoding encoding = ImportEncoding::Cp1250;
    if (named == "utf-8") {
      encoding = ImportEncoding::Utf8;
    } else if (named == "utf-16") {
      encoding = ImportEncoding::Utf16;
    } else if (!named.empty()) {
      return context.Usage("neznámé kódování " + named + " (utf-8, utf-16)");
      // en: "unknown encoding ... (utf-8, utf-16)"
    }
    if (const int usage = ExpectArguments(context, importArgs, {"SOUBOR"})) return usage;
    return ImportLocal(context, settings, importArgs[0], encoding);
  }
  if (verb == "export") {
    std::vector<std::string> exportArgs = rest;
    return LocalExport(context, exportArgs);
  }
  return context.Usage("neznámá akce " + verb + " (list, import, export)");
}

// Path values are kept as the bytes the file system uses and are shown unchanged; other values are
// in code page 1250 and are converted. SettingsCommand makes the same distinction in the other
// direction when it stores a value.
std::string Shown(const SettingText& setting) {
  return setting.IsPath ? setting.Value : Utf8(setting.Value);
}

bool Save(Context& context, Settings& settings) {
  if (SaveSettings(settings)) return true;
  // The folder and the file name are joined without a separator, so ProgramDir is expected to end
  // with one.
  context.Err() << Utf8(MessageText(kCannotCreateText)) << ": " << settings.ProgramDir
                << kSettingsFileName << '\n';
  return false;
}

// The number of arguments picks the action: none lists all settings, one shows a setting, two set
// and save it. Anything from the third argument on is handed to Leftovers.
int SettingsCommand(Context& context, std::vector<std::string>& args) {
  if (args.size() > 2) return Leftovers(context, {args.begin() + 2, args.end()});
  Settings& settings = context.Settings();
  // A list of its own, separate from the settings object, so the iterator found below stays valid
  // while SetSettingText changes the settings.
  const std::vector<SettingText> all = SettingsTexts(settings);
  if (args.empty()) {
    if (context.Options().json) {
      JsonWriter json(context.Out());
      json.BeginObject().Key("profile").Value(Utf8(settings.CurrentProfile));
      json.Key("settings").BeginObject();
      for (const SettingText& setting : all) json.Key(setting.Key).Value(Shown(setting));
      json.EndObject().EndObject().Finish();
    } else {
      for (const SettingText& setting : all) {
        context.Out() << setting.Key << '=' << Shown(setting) << '\n';
      }
    }
    return kExitOk;
  }
  // Both sides are folded to upper case, so "logbtsupdate" finds LogBtsUpdate. Later steps use the
  // listed key, not the typed one.
  const auto found = std::find_if(all.begin(), all.end(), [&](const SettingText& setting) {
    return UpperCaseAscii(setting.Key) == UpperCaseAscii(args[0]);
  });
  if (found == all.end()) return context.Usage("neznámé nastavení " + args[0]);
  if (args.size() == 1) {
    if (context.Options().json) {
      JsonWriter json(context.Out());
      json.BeginObject().Key(found->Key).Value(Shown(*found)).EndObject().Finish();
    } else {
      context.Out() << Shown(*found) << '\n';
    }
    return kExitOk;
  }
  const std::string value = found->IsPath ? args[1] : Utf8ToCp1250(args[1]);
  // Checked on the converted value, before the settings change. A value that the file cannot hold
  // would otherwise work in this run and read back differently in the next one.
  if (!SettingsFileHolds(value)) {
    return context.Usage(
        "soubor nastavení neuloží hodnotu se středníkem, koncem řádku ani mezerou na začátku či "
        "na konci: " +
        args[1]);
  }
  // A value that does not suit the setting is a usage error, and nothing is saved.
  if (!SetSettingText(settings, found->Key, value)) {
    return context.Usage("chybná hodnota pro " + found->Key + ": " + args[1]);
  }
  return Save(context, settings) ? kExitOk : kExitFailed;
}

// The default profile, then the user profiles.
std::vector<Text> ProfileNames(const Settings& settings) {
  std::vector<Text> names{kDefaultProfile};
  // Slots count from 1 up to and including kProfileSlotCount, so the array needs an element at
  // that last index. Blank slots are skipped, while a used name is added as stored, without
  // trimming.
  for (int slot = 1; slot <= kProfileSlotCount; ++slot) {
    const Text& name = settings.ProfileSlots[static_cast<size_t>(slot)];
    if (!Trim(name).empty()) names.push_back(name);
  }
  return names;
}

// The listed profile a typed name means: the same name, else one that
// differs only in ASCII case.
std::optional<Text> ListedProfile(const Settings& settings, const Text& typed) {
  // An exact match returns at once, even after a folded one was noted. With profiles "Work" and
  // "WORK", typing "Work" finds the first, while "work" finds "WORK", since the last folded match
  // is kept. Letters outside ASCII, such as Č and č, have to be typed exactly.
  std::optional<Text> folded;
  for (const Text& name : ProfileNames(settings)) {
    if (name == typed) return name;
    if (UpperCaseAscii(name) == UpperCaseAscii(typed)) folded = name;
  }
  return folded;
}

int ListProfiles(Context& context, const Settings& settings) {
  const std::vector<Text> names = ProfileNames(settings);
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject().Key("current").Value(Utf8(settings.CurrentProfile)).Key("profiles");
    json.BeginArray();
    for (const Text& name : names) json.Value(Utf8(name));
    json.EndArray().EndObject().Finish();
    return kExitOk;
  }
  for (const Text& name : names) {
    context.Out() << (name == settings.CurrentProfile ? "* " : "  ") << Utf8(name) << '\n';
  }
  return kExitOk;
}

int Profile(Context& context, std::vector<std::string>& args) {
  Settings& settings = context.Settings();
  if (args.empty() || (args.size() == 1 && args[0] == "list")) {
    return ListProfiles(context, settings);
  }
  const std::string& verb = args[0];
  // The plain "list" was handled above, so here it has further arguments, which are reported as
  // left over.
  if (verb == "list") return Leftovers(context, {args.begin() + 1, args.end()});
  if (verb != "new" && verb != "switch" && verb != "delete") {
    return context.Usage("neznámá akce " + verb + " (list, new, switch, delete)");
  }
  if (const int usage = ExpectArguments(context, {args.begin() + 1, args.end()}, {"JMÉNO"})) {
    return usage;
  }
  const Text name = Utf8ToCp1250(args[1]);
  if (verb == "new") {
    // Receives a name from AddProfile that the message about a failed addition may need.
    Text owner;
    const ProfileAdd added = AddProfile(settings, name, &owner);
    if (added == ProfileAdd::EmptyName) return context.Usage("prázdné JMÉNO");
    // Added and Switched both count as success and go on to the save. An empty name was already
    // answered as a usage error, and any other result is reported with its own text.
    if (added != ProfileAdd::Added && added != ProfileAdd::Switched) {
      return context.Fail("profile", Utf8(ProfileAddProblem(added, name, owner)));
    }
    // As at the end of a session: the profile is current at the next start.
    return Save(context, settings) ? kExitOk : kExitFailed;
  }
  // Switching and deleting work with the name as listed, so the comparisons below hold even when
  // the user typed it in another case.
  const std::optional<Text> listed = ListedProfile(settings, name);
  if (!listed) {
    context.Err() << "Profil neexistuje: " << args[1] << '\n';
    return kExitFailed;
  }
  if (verb == "switch") {
    // The profile is already current, so there is nothing to switch or save.
    if (*listed == settings.CurrentProfile) return kExitOk;
    if (!SwitchProfile(settings, *listed)) {
      context.Err() << Utf8(MessageText(kCannotCreateText)) << '\n';
      return kExitFailed;
    }
    return Save(context, settings) ? kExitOk : kExitFailed;
  }
  // Comparing the listed name and not the typed one keeps a different case from getting past this
  // check. The default profile always heads the list of names, and the current one is in use by
  // this run.
  if (*listed == kDefaultProfile || *listed == settings.CurrentProfile) {
    context.Err() << "Výchozí ani aktuální profil nelze smazat\n";
    return kExitFailed;
  }
  return DeleteProfile(settings, *listed) ? kExitOk : kExitFailed;
}

const Registration kLocal{
    {"local",
     "local list\nlocal import SOUBOR [--encoding utf-8|utf-16]\nlocal export SOUBOR [--view "
     "POHLED]",
     "místní telefonní seznam profilu; pohled jako soubor CSV", Local,
     "SOUBOR          import: telefonní seznam (CSV) k připojení; export: kam zapsat\n"
     "--encoding KÓD  import: soubor v UTF-8 nebo UTF-16 (jinak kódová stránka 1250)\n"
     // en: "import: a file in UTF-8 or UTF-16 (else code page 1250)"
     "--view POHLED   export: local (výchozí), phone, calls, sms, operators, calendar;\n"
     "                calls a sms se připojí na konec souboru, ostatní ho nahradí\n"
     "--json          list: {file, entries: [{memory, index, name, number, vip, type}]};\n"
     "                export: {file, view, lines, appended}"}};
const Registration kSettings{{"settings", "settings [KLÍČ [HODNOTA]]",
                              "nastavení profilu (vypíše, nebo nastaví a uloží)", SettingsCommand,
                              "KLÍČ     název nastavení (velikost písmen nerozhoduje)\n"
                              "HODNOTA  nová hodnota, uloží se\n"
                              "--json   {profile, settings: {KLÍČ: hodnota}}"}};
// The actions named here are compared one by one in Profile, and its usage message repeats them,
// so a new action has to be added in all three places.
const Registration kProfile{{"profile", "profile [list | new JMÉNO | switch JMÉNO | delete JMÉNO]",
                             "profily nastavení", Profile,
                             "JMÉNO   název profilu (nejvýše 16 profilů)\n"
                             "--json  list: {current, profiles}"}};

}  // namespace
}  // namespace kavlor::cli
