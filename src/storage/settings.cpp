/*
 * Moves the fields of Settings to and from the settings file and manages the profiles that each
 * own a section there. One table ties key names to fields; loading, saving, listing and setting by
 * name all walk it, and AfterChange then updates the fields derived from a loaded or set one. The
 * user section holds the current profile's name and the slots of the added profiles. LoadSettings
 * has to come first, because it sets ProgramDir, from which the file's path is built. Switching
 * profiles is a save under the old name followed by a load under the new one.
 */
#include "storage/settings.h"

#include <variant>

#include "encoding/code_page_1250.h"
#include "storage/settings_file.h"
#include "storage/utilities.h"

namespace kavlor {
namespace {

using IntField = int32_t Settings::*;
using BoolField = bool Settings::*;
using TextField = std::string Settings::*;

// What a text becomes when its key is missing: the value already in Settings, an empty text, the
// program folder, or the profile's own phonebook file.
enum class TextDefault { Current, Empty, ProgramDir, LocalPhone };

// One key of a profile's section. The member pointer held in Field selects both the field and, by
// its type, how the value is read, written and checked; a new setting needs only a new row unless
// other fields depend on it.
struct Key {
  const char* Name;
  std::variant<IntField, BoolField, TextField> Field;
  int Bits = 32;         // integers: 32, 16 or 8 (only the low byte is kept)
  size_t MaxLength = 0;  // texts: 0 for no limit
  TextDefault Fallback = TextDefault::Current;
  bool Font = false;  // written only when a font has been chosen
  bool Path = false;  // a file or device path: the file system's bytes, not code page 1250
};

// The profile section, in the order SaveSettings writes it.
const Key kKeys[] = {
    {"Port", &Settings::Port, 16},
    {"Speed", &Settings::Speed},
    {"OrgX", &Settings::OrgX},
    {"OrgY", &Settings::OrgY},
    {"OrgWidth", &Settings::OrgWidth},
    {"OrgHeight", &Settings::OrgHeight},
    {"LogoOrgX", &Settings::LogoOrgX},
    {"LogoOrgY", &Settings::LogoOrgY},
    {"LogoOrgWidth", &Settings::LogoOrgWidth},
    {"LogoOrgHeight", &Settings::LogoOrgHeight},
    {"OrgCX", &Settings::OrgCX},
    {"OrgCY", &Settings::OrgCY},
    {"MusicOrgX", &Settings::MusicOrgX},
    {"MusicOrgY", &Settings::MusicOrgY},
    {"MusicOrgWidth", &Settings::MusicOrgWidth},
    {"MusicOrgHeight", &Settings::MusicOrgHeight},
    {"InfoOrgX", &Settings::InfoOrgX},
    {"InfoOrgY", &Settings::InfoOrgY},
    {"InfoOrgWidth", &Settings::InfoOrgWidth},
    {"InfoOrgHeight", &Settings::InfoOrgHeight},
    {"KEY_Color1", &Settings::KEY_Color1},
    {"KEY_Color2", &Settings::KEY_Color2},
    {"KEY_Color3", &Settings::KEY_Color3},
    {"KEY_Color4", &Settings::KEY_Color4},
    {"KEY_Color5", &Settings::KEY_Color5},
    {"KEY_Color6", &Settings::KEY_Color6},
    {"KEY_Color7", &Settings::KEY_Color7},
    {"KEY_Color8", &Settings::KEY_Color8},
    {"KEY_Color9", &Settings::KEY_Color9},
    {"KEY_Color10", &Settings::KEY_Color10},
    {"KEY_ColorSel", &Settings::KEY_ColorSel},
    {"KEY_ColorBK", &Settings::KEY_ColorBK},
    {"PosCol1", &Settings::PosCol1},
    {"PosCol2", &Settings::PosCol2},
    {"PosCol3", &Settings::PosCol3},
    {"PosCol4", &Settings::PosCol4},
    {"PosCol5", &Settings::PosCol5},
    {"PosCol6", &Settings::PosCol6},
    {"LogBtsUpdate", &Settings::LogBtsUpdate},
    {"AvailNetsTimeOut", &Settings::AvailNetsTimeOut},
    {"SmsFlags", &Settings::SmsFlags},
    {"SmsValNum", &Settings::SmsValNum},
    {"IndexMin", &Settings::IndexMin},
    {"IndexMax", &Settings::IndexMax},
    {"CountryCode", &Settings::CountryCode, 0, 16},
    {"NoLoadON", &Settings::NoLoadON},
    {"NoLoadFD", &Settings::NoLoadFD},
    {"InfoVisible", &Settings::InfoVisible},
    {"MiniHelpOff", &Settings::MiniHelpOff},
    {"ExactReads", &Settings::ExactReads},
    {"lfHeight", &Settings::lfHeight, 16, 0, {}, true},
    {"lfWidth", &Settings::lfWidth, 16, 0, {}, true},
    {"lfEscapement", &Settings::lfEscapement, 16, 0, {}, true},
    {"lfOrientation", &Settings::lfOrientation, 16, 0, {}, true},
    {"lfWeight", &Settings::lfWeight, 16, 0, {}, true},
    {"lfItalic", &Settings::lfItalic, 8, 0, {}, true},
    {"lfUnderline", &Settings::lfUnderline, 8, 0, {}, true},
    {"lfStrikeOut", &Settings::lfStrikeOut, 8, 0, {}, true},
    {"lfCharSet", &Settings::lfCharSet, 8, 0, {}, true},
    {"lfOutPrecision", &Settings::lfOutPrecision, 8, 0, {}, true},
    {"lfClipPrecision", &Settings::lfClipPrecision, 8, 0, {}, true},
    {"lfQuality", &Settings::lfQuality, 8, 0, {}, true},
    {"lfPitchAndFamily", &Settings::lfPitchAndFamily, 8, 0, {}, true},
    {"lfFaceName", &Settings::lfFaceName, 0, 31, TextDefault::Empty},
    {"LocalPhoneDir", &Settings::LocalPhoneDir, 0, 0, TextDefault::LocalPhone, false, true},
    {"BmpDir", &Settings::BmpDir, 0, 0, TextDefault::ProgramDir, false, true},
    {"MidiDir", &Settings::MidiDir, 0, 0, TextDefault::ProgramDir, false, true},
    {"Device", &Settings::Device, 0, 0, TextDefault::Current, false, true},
};

// 16-bit values keep their sign, so 65535 becomes -1; 8-bit values stay 0..255, so 300 becomes 44.
int32_t FitWidth(int32_t value, int bits) {
  if (bits == 16) return static_cast<int16_t>(value);
  if (bits == 8) return value & 0xFF;
  return value;
}

// Bit n of SmsFlags is option n.
constexpr BoolField kSmsOptions[] = {
    &Settings::SmsValidityMinutes,  &Settings::SmsValidityHours, &Settings::SmsValidityDays,
    &Settings::SmsRemoveDiacritics, &Settings::SmsDisplayOnly,   &Settings::SmsDeliveryReport,
};

// SmsFlags = 4 has only bit 2 set, which turns on SmsValidityDays and clears the other five
// options.
void UnpackSmsFlags(Settings& settings) {
  for (size_t bit = 0; bit < std::size(kSmsOptions); ++bit) {
    settings.*kSmsOptions[bit] = ((settings.SmsFlags >> bit) & 1) != 0;
  }
}

// Builds the number from the options alone, so bits of SmsFlags that no option stands for are not
// carried over.
int32_t PackedSmsFlags(const Settings& settings) {
  int32_t flags = 0;
  for (size_t bit = 0; bit < std::size(kSmsOptions); ++bit) {
    if (settings.*kSmsOptions[bit]) flags |= 1 << bit;
  }
  return flags;
}

// Needs ProgramDir and ProfileFileBase to be set for the current profile already.
std::string DefaultLocalPhoneFile(const Settings& settings, const char* extension) {
  return settings.ProgramDir + settings.ProfileFileBase + extension;
}

// Keeps the fields that depend on others in step.
void AfterChange(Settings& settings, const Key& key) {
  const std::string_view name = key.Name;
  // The single options are what gets saved, so a new SmsFlags that was not unpacked would be
  // overwritten by the next SaveSettings.
  if (name == "SmsFlags") UnpackSmsFlags(settings);
  // The face name decides whether a font counts as chosen, and so whether SaveSettings writes the
  // keys marked Font.
  if (name == "lfFaceName") settings.FontChosen = !settings.lfFaceName.empty();
  if (name == "LocalPhoneDir") settings.DbfPath = ChangeExtension(settings.LocalPhoneDir, "DBF");
}

std::string SettingsPath(const Settings& settings) {
  return settings.ProgramDir + kSettingsFileName;
}

Text SlotKey(int slot) {
  return "Profile" + std::to_string(slot);
}

// A length of 0 means no limit, as in Key::MaxLength.
Text Cut(Text text, size_t length) {
  if (length != 0 && text.size() > length) text.resize(length);
  return text;
}

bool SameAsciiUpper(const Text& a, const Text& b) {
  return UpperCaseAscii(a) == UpperCaseAscii(b);
}

}  // namespace

// Returns whether the file could be opened; the fields are filled either way, from the fallbacks
// if need be. With readProfileList false, the profile already named in CurrentProfile is loaded
// and the slots are left alone.
bool LoadSettings(Settings& settings, const std::string& programDir, bool readProfileList) {
  settings.ProgramDir = programDir;
  SettingsFile file;
  const bool read = file.Open(SettingsPath(settings));
  if (readProfileList) {
    settings.CurrentProfile =
        Cut(file.ReadString(kUserSection, "Profile", kDefaultProfile), kProfileNameLength);
    for (int slot = 1; slot <= kProfileSlotCount; ++slot) {
      settings.ProfileSlots[static_cast<size_t>(slot)] =
          Cut(file.ReadString(kUserSection, SlotKey(slot), {}), kProfileNameLength);
    }
  }
  // Must precede the loop, as the fallback of LocalPhoneDir is built from it.
  settings.ProfileFileBase = MakeProfileFileBase(settings.CurrentProfile);
  const Text& section = settings.CurrentProfile;
  for (const Key& key : kKeys) {
    if (const auto* integer = std::get_if<IntField>(&key.Field)) {
      // A missing key keeps the value in memory, so after a switch a setting absent from the new
      // section carries over from the previous profile. SmsFlags and SmsValNum do not: they fall
      // back to 4 and 3.
      int32_t fallback = settings.*(*integer);
      if (*integer == &Settings::SmsFlags) fallback = 4;
      if (*integer == &Settings::SmsValNum) fallback = 3;
      settings.*(*integer) = FitWidth(file.ReadInteger(section, key.Name, fallback), key.Bits);
    } else if (const auto* flag = std::get_if<BoolField>(&key.Field)) {
      settings.*(*flag) = file.ReadBool(section, key.Name, settings.*(*flag));
    } else {
      const TextField text = std::get<TextField>(key.Field);
      std::string fallback = settings.*text;
      // An absent face name must not inherit the previous profile's font; being empty, it makes
      // AfterChange clear FontChosen.
      if (key.Fallback == TextDefault::Empty) fallback.clear();
      if (key.Fallback == TextDefault::ProgramDir) fallback = settings.ProgramDir;
      // Gives each profile its own phonebook: file base "WORK" yields "WORK.csv" in the program
      // folder.
      if (key.Fallback == TextDefault::LocalPhone)
        fallback = DefaultLocalPhoneFile(settings, ".csv");
      settings.*text = Cut(file.ReadString(section, key.Name, fallback), key.MaxLength);
    }
    AfterChange(settings, key);
  }
  file.Close();
  return read;
}

bool SaveSettings(Settings& settings) {
  SettingsFile file;
  file.Open(SettingsPath(settings));
  file.WriteString(kUserSection, "Profile", settings.CurrentProfile);
  // Has to come before the loop, which writes SmsFlags like any other integer.
  settings.SmsFlags = PackedSmsFlags(settings);
  const Text& section = settings.CurrentProfile;
  for (const Key& key : kKeys) {
    if (key.Font && !settings.FontChosen) continue;  // keys in the file stay as they are
    if (const auto* integer = std::get_if<IntField>(&key.Field)) {
      file.WriteInteger(section, key.Name, settings.*(*integer));
    } else if (const auto* flag = std::get_if<BoolField>(&key.Field)) {
      file.WriteBool(section, key.Name, settings.*(*flag));
    } else {
      file.WriteString(section, key.Name, settings.*std::get<TextField>(key.Field));
    }
  }
  return file.Close();
}

std::vector<SettingText> SettingsTexts(const Settings& settings) {
  std::vector<SettingText> texts;
  for (const Key& key : kKeys) {
    Text value;
    if (const auto* integer = std::get_if<IntField>(&key.Field)) {
      // The settings are const here, so the options are packed for the listing without updating
      // SmsFlags.
      const int32_t number =
          *integer == &Settings::SmsFlags ? PackedSmsFlags(settings) : settings.*(*integer);
      value = std::to_string(number);
    } else if (const auto* flag = std::get_if<BoolField>(&key.Field)) {
      value = settings.*(*flag) ? "yes" : "no";
    } else {
      value = settings.*std::get<TextField>(key.Field);
    }
    texts.push_back({key.Name, value, key.Path});
  }
  return texts;
}

// Finds the key without regard to ASCII case. False means an unknown name or an unusable value,
// and the field then keeps what it had.
bool SetSettingText(Settings& settings, std::string_view name, std::string_view value) {
  for (const Key& key : kKeys) {
    if (!SameAsciiUpper(Text(key.Name), Text(name))) continue;
    if (const auto* integer = std::get_if<IntField>(&key.Field)) {
      int32_t number = 0;
      if (!SettingsTextToInteger(value, number)) return false;
      settings.*(*integer) = FitWidth(number, key.Bits);
    } else if (const auto* flag = std::get_if<BoolField>(&key.Field)) {
      const int word = SettingsTextToBool(value);
      if (word < 0) return false;
      settings.*(*flag) = word == 1;
    } else {
      const Text text = Cut(Text(value), key.MaxLength);
      // Checks the text after cutting, since that is what would be stored; a text the file cannot
      // hold is refused here rather than at saving.
      if (!SettingsFileHolds(text)) return false;
      settings.*std::get<TextField>(key.Field) = text;
    }
    AfterChange(settings, key);
    return true;
  }
  return false;
}

// Makes up to eight characters of A-Z, 0-9 and '_' for the profile's file names. Dropped
// characters do not count towards the eight: "Práce-doma" gives "PRCE_DOM". The result is empty
// when no character is usable.
Text MakeProfileFileBase(const Text& profileName) {
  Text base;
  for (const char c : profileName) {
    if (base.size() >= 8) break;
    if (c == ' ' || c == '-') {
      base += '_';
    } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_') {
      base += c;
    }
  }
  // A leading digit is replaced, not kept, so "1a" and "2a" both give "_A"; AddProfile refuses the
  // second of two such names.
  if (!base.empty() && base[0] >= '0' && base[0] <= '9') base[0] = '_';
  return UpperCaseAscii(base);
}

std::string ChangeExtension(const std::string& path, const std::string& extension) {
  // Only the last component counts: a dot in a folder name is no extension.
  std::string result = path;
  // Searching for both characters tells which comes last: "/x.d/WORK.csv" with "DBF" gives
  // "/x.d/WORK.DBF", while "/x.d/WORK" has nothing to cut and just gains ".DBF".
  const size_t cut = result.find_last_of("./");
  if (cut != std::string::npos && result[cut] == '.') result.resize(cut);
  return result + "." + extension.substr(0, 3);
}

// Checks run from existing names to reserved characters, file base and free slot, and nothing is
// changed until all have passed. A name that already exists switches to that profile instead. The
// owner is filled only for SharedFileBase and may be null.
ProfileAdd AddProfile(Settings& settings, const Text& name, Text* owner) {
  const Text wanted = Cut(Trim(name), kProfileNameLength);
  if (wanted.empty()) return ProfileAdd::EmptyName;
  // The default profile has no slot but is taken all the same: a slot of that
  // name would share, and on deletion erase, the default profile's section.
  if (SameAsciiUpper(wanted, kDefaultProfile)) {
    SwitchProfile(settings, kDefaultProfile);
    return ProfileAdd::Switched;
  }
  for (int slot = 1; slot <= kProfileSlotCount; ++slot) {
    const Text& held = settings.ProfileSlots[static_cast<size_t>(slot)];
    if (!Trim(held).empty() && SameAsciiUpper(held, wanted)) {
      // Passes the slot's own spelling rather than the typed one, so that the section name matches
      // the one in the file.
      SwitchProfile(settings, held);
      return ProfileAdd::Switched;
    }
  }
  // The name is a section header and a value: these would cut it or break the header.
  for (const char c : wanted) {
    // The cast keeps accented letters, negative where char is signed, from being taken for control
    // characters.
    if (c == ';' || c == '[' || c == ']' || c == '=' || static_cast<unsigned char>(c) < 0x20) {
      return ProfileAdd::ReservedCharacter;
    }
  }
  const Text base = MakeProfileFileBase(wanted);
  if (base.empty()) return ProfileAdd::NoFileBase;
  // Two profiles on one base would share one phonebook and one contacts table.
  Text other = kDefaultProfile;
  // Round 0 tests the default profile, which has no slot; the later rounds test the slots.
  for (int slot = 0; slot <= kProfileSlotCount; ++slot) {
    if (slot > 0) other = settings.ProfileSlots[static_cast<size_t>(slot)];
    if (!Trim(other).empty() && MakeProfileFileBase(other) == base) {
      if (owner != nullptr) *owner = other;
      return ProfileAdd::SharedFileBase;
    }
  }
  for (int slot = 1; slot <= kProfileSlotCount; ++slot) {
    Text& held = settings.ProfileSlots[static_cast<size_t>(slot)];
    if (!Trim(held).empty()) continue;
    // The first free slot is used. Only its key is written here: the new profile starts with the
    // other values in memory, and its section appears with the next SaveSettings.
    held = wanted;
    settings.CurrentProfile = wanted;
    SettingsFile file;
    file.Open(SettingsPath(settings));
    file.WriteString(kUserSection, SlotKey(slot), wanted);
    file.Close();
    settings.ProfileFileBase = base;
    settings.LocalPhoneDir = DefaultLocalPhoneFile(settings, ".CSV");
    settings.DbfPath = ChangeExtension(settings.LocalPhoneDir, "DBF");
    return ProfileAdd::Added;
  }
  return ProfileAdd::SlotsFull;
}

// The message is in code page 1250: the fixed parts are converted, while the name and owner are
// joined on as they are. Results that need no message give an empty text.
Text ProfileAddProblem(ProfileAdd result, const Text& name, const Text& owner) {
  switch (result) {
    case ProfileAdd::Added:
    case ProfileAdd::Switched:
    case ProfileAdd::EmptyName:
      return {};
    case ProfileAdd::SlotsFull:
      return Utf8ToCp1250("Všech ") + IntToText(kProfileSlotCount) +
             Utf8ToCp1250(" profilů je obsazeno");
    case ProfileAdd::ReservedCharacter:
      return Utf8ToCp1250("Jméno profilu nesmí obsahovat ; [ ] = ani řídicí znaky: ") + name;
    case ProfileAdd::NoFileBase:
      return Utf8ToCp1250("Jméno profilu musí obsahovat písmeno bez diakritiky nebo číslici: ") +
             name;
    case ProfileAdd::SharedFileBase:
      // Trims and cuts the name as AddProfile does, so the files named are those of the base that
      // collided.
      return Utf8ToCp1250("Profil ") + owner + Utf8ToCp1250(" už má soubory ") +
             MakeProfileFileBase(Cut(Trim(name), kProfileNameLength)) +
             Utf8ToCp1250(".CSV a .DBF; zvolte jiné jméno");
  }
  return {};
}

// False means either that there was nothing to switch or that saving the old profile failed; in
// the second case the switch still takes place.
bool SwitchProfile(Settings& settings, const Text& name) {
  if (name.empty() || name == settings.CurrentProfile) return false;
  // Must come before the name changes, or the old profile's values would be written into the new
  // one's section.
  const bool saved = SaveSettings(settings);
  settings.CurrentProfile = name;
  // Reading the profile list here would put back the old name, which SaveSettings has just written
  // as the current profile.
  LoadSettings(settings, settings.ProgramDir, false);
  return saved;
}

bool DeleteProfile(Settings& settings, const Text& name) {
  // The default profile has no slot; the current one cannot go.
  if (name.empty() || name == settings.CurrentProfile) return false;
  SettingsFile file;
  file.Open(SettingsPath(settings));
  bool found = false;
  for (int slot = 1; slot <= kProfileSlotCount; ++slot) {
    Text& held = settings.ProfileSlots[static_cast<size_t>(slot)];
    // The comparison is exact, case included, unlike the one in AddProfile.
    if (held != name) continue;
    file.DeleteKey(kUserSection, SlotKey(slot));
    file.EraseSection(name);
    held.clear();
    found = true;
  }
  // Close stands first so that the file is closed even when no slot matched.
  return file.Close() && found;
}

namespace {

// A field of a cell report from its marker on: `length` characters, or up
// to the next ',' when 0. Only letters and digits count, so that no answer
// of the phone can put a '=', ';' or ']' into a key of the settings file.
Text CellField(const Text& cellReport, std::string_view marker, size_t length) {
  const size_t start = cellReport.find(marker);
  if (start == Text::npos) return {};
  Text field = cellReport.substr(start + marker.size(), length == 0 ? Text::npos : length);
  // Without a comma find returns npos, and the field runs to the end of the report.
  if (length == 0) field = field.substr(0, field.find(','));
  std::erase_if(field, [](char c) {
    return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  });
  return field;
}

// Joins the two fields with '/': "LAC=1A2B,CI=00C4F" gives "1A2B/00C4F" in full and "1A2B/00C4"
// with a length of 4, before the cut to kBtsKeyLength. Without a LAC the key starts with '/'; with
// neither marker it is empty.
Text CellKey(const Text& cellReport, size_t length) {
  Text key;
  if (cellReport.find("LAC=") != Text::npos) key += CellField(cellReport, "LAC=", length);
  if (cellReport.find("CI=") != Text::npos) key += "/" + CellField(cellReport, "CI=", length);
  return Cut(key, kBtsKeyLength);
}

}  // namespace

Text BtsKey(const Text& cellReport) {
  return CellKey(cellReport, 0);
}

Text ShortBtsKey(const Text& cellReport) {
  return CellKey(cellReport, 4);
}

}  // namespace kavlor
