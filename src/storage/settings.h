#pragma once
// The settings of the running program: every key of the settings file's
// [User] section and of the current profile's section, with the built-in
// defaults that hold until a load replaces them. Parts read and set the
// fields directly; LoadSettings/SaveSettings move them to and from
// ProgramDir + "Kavlor.ini".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/text.h"

namespace kavlor {

inline constexpr int kProfileSlotCount = 16;
inline constexpr int kProfileNameLength = 32;
inline constexpr const char* kDefaultProfile = "KavlorDesk";
inline constexpr const char* kSettingsFileName = "Kavlor.ini";
inline constexpr const char* kUserSection = "User";
inline constexpr const char* kBtsSection = "BTS";
inline constexpr size_t kBtsKeyLength = 40;

struct Settings {
  // Folder of the settings file and the default data files, ending with "/".
  std::string ProgramDir;

  // [User]
  Text CurrentProfile = kDefaultProfile;  // key Profile, at most 32 characters
  // Slot n (1..16) is key "Profile" + n; index 0 is unused; empty = free.
  std::array<Text, kProfileSlotCount + 1> ProfileSlots{};
  Text ProfileFileBase;  // MakeProfileFileBase(CurrentProfile)

  // The profile section, in the order SaveSettings writes it.
  int32_t Port = 1;  // 16 bits; COM n, /dev/ttyS(n-1) on POSIX
  int32_t Speed = 19200;
  int32_t OrgX = 0, OrgY = 0, OrgWidth = 640, OrgHeight = 480;
  int32_t LogoOrgX = 0, LogoOrgY = 0, LogoOrgWidth = 300, LogoOrgHeight = 200;
  int32_t OrgCX = 0, OrgCY = 0;
  int32_t MusicOrgX = 0, MusicOrgY = 0, MusicOrgWidth = 300, MusicOrgHeight = 200;
  int32_t InfoOrgX = 0, InfoOrgY = 0, InfoOrgWidth = 210, InfoOrgHeight = 640;
  // Colours: red in the low byte, then green, then blue.
  int32_t KEY_Color1 = 0;
  int32_t KEY_Color2 = 0;
  int32_t KEY_Color3 = 32768;
  int32_t KEY_Color4 = 8388736;
  int32_t KEY_Color5 = 32768;
  int32_t KEY_Color6 = 8388608;
  int32_t KEY_Color7 = 0;
  int32_t KEY_Color8 = 128;
  int32_t KEY_Color9 = 32768;
  int32_t KEY_Color10 = 8388736;
  int32_t KEY_ColorSel = 8421376;
  int32_t KEY_ColorBK = 65535;
  int32_t PosCol1 = 5, PosCol2 = 35, PosCol3 = 75, PosCol4 = 225, PosCol5 = 390, PosCol6 = 545;
  int32_t LogBtsUpdate = 5;         // seconds
  int32_t AvailNetsTimeOut = 3000;  // hundredths of a second
  // SmsFlags is unpacked into the six options on load and packed on save.
  int32_t SmsFlags = 4;
  bool SmsValidityMinutes = false;   // bit 0
  bool SmsValidityHours = false;     // bit 1
  bool SmsValidityDays = true;       // bit 2
  bool SmsRemoveDiacritics = false;  // bit 3
  bool SmsDisplayOnly = false;       // bit 4
  bool SmsDeliveryReport = false;    // bit 5
  int32_t SmsValNum = 3;
  int32_t IndexMin = 0, IndexMax = 10000;
  Text CountryCode = "+420";  // at most 16 characters
  bool NoLoadON = false;
  bool NoLoadFD = false;
  bool InfoVisible = true;
  bool MiniHelpOff = false;
  // Reads one position or slot a command, as slow phones need, instead of
  // the fewer commands a backup learns a phone takes.
  bool ExactReads = false;
  // Font of the list views; written only when FontChosen.
  int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;  // 16 bits
  int32_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0,
          lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;  // 8 bits
  Text lfFaceName;  // at most 31 characters; empty: no font chosen
  bool FontChosen = false;
  // Paths hold the file system's bytes as they are (UTF-8 on Linux).
  std::string LocalPhoneDir;  // full path of the local phonebook file
  std::string DbfPath;        // ChangeExtension(LocalPhoneDir, "DBF")
  std::string BmpDir;
  std::string MidiDir;
  // A device path (USB, Bluetooth, a pseudo-terminal) used instead of Port when set.
  std::string Device;
};

// The folder of the settings file, ending with "/": $KAVLOR_HOME when set;
// else the program's own folder when it holds Kavlor.ini and is writable;
// else $XDG_DATA_HOME/kavlordesk (default ~/.local/share/kavlordesk), created.
std::string ProgramDir();
// The simulated phone's folder, ProgramDir + "demo/" (created): the demo's
// settings and files never mix with the user's.
std::string DemoDir();

// Fills `settings` from ProgramDir + "Kavlor.ini" (the current profile's
// section; with readProfileList also [User]'s profile name and slots).
// Sets settings.ProgramDir. A missing file is no error: defaults stay.
// Returns true when the file was read.
bool LoadSettings(Settings& settings, const std::string& programDir, bool readProfileList = true);
// Writes the current profile's settings; false when the file could not be
// rewritten (the settings stay in memory).
bool SaveSettings(Settings& settings);

// Up to 8 characters of the profile name usable in a file name.
Text MakeProfileFileBase(const Text& profileName);
// The path with the extension of its last component replaced by the first
// three characters of `extension`.
std::string ChangeExtension(const std::string& path, const std::string& extension);

// The profile commands' effect on the store.
enum class ProfileAdd {
  Added,
  Switched,   // a slot (or the default profile) held the name, ASCII case ignored
  EmptyName,  // nothing changed from here on
  SlotsFull,
  ReservedCharacter,  // ; [ ] = or a control character would break the settings file
  NoFileBase,         // no ASCII letter or digit for the phonebook file's name
  SharedFileBase,     // another profile's phonebook files have that name
};
// A name already in a slot switches to that profile; a new name takes the
// first free slot. For SharedFileBase `owner` receives the other profile.
ProfileAdd AddProfile(Settings& settings, const Text& name, Text* owner = nullptr);
// What the user is told when AddProfile refused `name`; empty for Added,
// Switched and EmptyName.
Text ProfileAddProblem(ProfileAdd result, const Text& name, const Text& owner);
// Saves the current profile, then loads `name`; false when nothing happens
// (empty name or already current) or the save failed.
bool SwitchProfile(Settings& settings, const Text& name);
// Removes every slot holding exactly `name`, its key and its section; false
// when no slot held it or the file could not be written.
bool DeleteProfile(Settings& settings, const Text& name);

// The keys of the profile section in the order SaveSettings writes them,
// each with its value as the file holds it.
struct SettingText {
  std::string Key;
  Text Value;
  bool IsPath = false;  // the file system's bytes rather than code page 1250
};
std::vector<SettingText> SettingsTexts(const Settings& settings);
// Sets one key of the profile section from a value text, with the reading
// rules of the file (integers cut to their width, texts to their length).
// False for an unknown key, a value that does not convert or a text the
// settings file cannot hold (SettingsFileHolds).
bool SetSettingText(Settings& settings, std::string_view name, std::string_view value);

// The [BTS] key of a cell report "LAC=<lac>, CI=<ci>": the whole location
// area code, then "/" and the whole cell identity (UMTS and LTE modems give
// 28-bit identities); a part is left out when its marker is missing. Letters
// and digits only, at most kBtsKeyLength characters.
Text BtsKey(const Text& cellReport);
// The key as earlier versions wrote it: 4 characters of each part. Still
// looked up, so that descriptions stored then are found.
Text ShortBtsKey(const Text& cellReport);

}  // namespace kavlor
