/*
 * Checks the typed settings on top of the settings file, mostly by writing an ini file in a fresh
 * folder, loading it, acting on the result and looking at both the object and the bytes on disk.
 * That path covers defaults, limits on values, and switching, adding, refusing and deleting
 * profiles, where the disk and memory must agree on what happened. The smaller tests call the pure
 * helpers for file names, extensions and cell keys directly. The last one changes environment
 * variables to follow the order in which the program's folder is chosen, and restores them
 * afterwards.
 */
#include "storage/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "encoding/code_page_1250.h"
#include "storage/settings_file.h"
#include "temp_folder.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

class SettingsStore : public ::testing::Test {
 protected:
  std::string IniPath() const { return folder_ / "Kavlor.ini"; }
  std::string Ini() const { return testing::ReadFile(IniPath()); }
  void WriteIni(const std::string& text) const { testing::WriteFile(IniPath(), text); }
  // Drops the result of LoadSettings on purpose: it is false when there is no file, yet the
  // settings then hold usable defaults.
  Settings Loaded() const {
    Settings settings;
    LoadSettings(settings, folder_.Path());
    return settings;
  }

  // Built anew for each test, so no ini file carries over from one to the next. Its path ends with
  // a slash, which lets expected paths be made by plain concatenation.
  testing::TempFolder folder_;
};

TEST_F(SettingsStore, FreshStartUsesDefaultsAndSavesInOrder) {
  Settings settings;
  EXPECT_FALSE(LoadSettings(settings, folder_.Path()));
  EXPECT_EQ(settings.CurrentProfile, "KavlorDesk");
  // The first eight letters of the profile name, in capitals. The phone list and the DBF path
  // below are built on it.
  EXPECT_EQ(settings.ProfileFileBase, "KAVLORDE");
  const std::string dir = folder_.Path();
  EXPECT_EQ(settings.LocalPhoneDir, dir + "KAVLORDE.csv");
  EXPECT_EQ(settings.DbfPath, dir + "KAVLORDE.DBF");
  ASSERT_TRUE(SaveSettings(settings));
  // The whole text is compared because the order of keys is part of the result. With no font
  // chosen, lfFaceName is written empty and the other lf keys are left out.
  EXPECT_EQ(Ini(),
            "[User] \r\nProfile=KavlorDesk \r\n[KavlorDesk] \r\nPort=1 \r\nSpeed=19200 \r\n"
            "OrgX=0 \r\nOrgY=0 \r\nOrgWidth=640 \r\nOrgHeight=480 \r\n"
            "LogoOrgX=0 \r\nLogoOrgY=0 \r\nLogoOrgWidth=300 \r\nLogoOrgHeight=200 \r\n"
            "OrgCX=0 \r\nOrgCY=0 \r\n"
            "MusicOrgX=0 \r\nMusicOrgY=0 \r\nMusicOrgWidth=300 \r\nMusicOrgHeight=200 \r\n"
            "InfoOrgX=0 \r\nInfoOrgY=0 \r\nInfoOrgWidth=210 \r\nInfoOrgHeight=640 \r\n"
            "KEY_Color1=0 \r\nKEY_Color2=0 \r\nKEY_Color3=32768 \r\nKEY_Color4=8388736 \r\n"
            "KEY_Color5=32768 \r\nKEY_Color6=8388608 \r\nKEY_Color7=0 \r\nKEY_Color8=128 \r\n"
            "KEY_Color9=32768 \r\nKEY_Color10=8388736 \r\nKEY_ColorSel=8421376 \r\n"
            "KEY_ColorBK=65535 \r\n"
            "PosCol1=5 \r\nPosCol2=35 \r\nPosCol3=75 \r\nPosCol4=225 \r\nPosCol5=390 \r\n"
            "PosCol6=545 \r\nLogBtsUpdate=5 \r\nAvailNetsTimeOut=3000 \r\n"
            "SmsFlags=4 \r\nSmsValNum=3 \r\nIndexMin=0 \r\nIndexMax=10000 \r\n"
            "CountryCode=+420 \r\nNoLoadON=no \r\nNoLoadFD=no \r\nInfoVisible=yes \r\n"
            "MiniHelpOff=no \r\nExactReads=no \r\nlfFaceName= \r\n"
            "LocalPhoneDir=" +
                dir + "KAVLORDE.csv \r\nBmpDir=" + dir + " \r\nMidiDir=" + dir +
                " \r\nDevice= \r\n");
}

TEST_F(SettingsStore, ChosenFontIsWrittenAndReadBack) {
  Settings settings = Loaded();
  // Giving a face name is what makes the font chosen; the numbers set below are then saved along
  // with it.
  ASSERT_TRUE(SetSettingText(settings, "lfFaceName", "Arial CE"));
  settings.lfHeight = -13;
  settings.lfWeight = 700;
  settings.lfCharSet = 238;
  ASSERT_TRUE(SaveSettings(settings));
  EXPECT_NE(Ini().find("lfHeight=-13 \r\nlfWidth=0 \r\nlfEscapement=0 \r\nlfOrientation=0 \r\n"
                       "lfWeight=700 \r\nlfItalic=0 \r\nlfUnderline=0 \r\nlfStrikeOut=0 \r\n"
                       "lfCharSet=238 \r\nlfOutPrecision=0 \r\nlfClipPrecision=0 \r\n"
                       "lfQuality=0 \r\nlfPitchAndFamily=0 \r\nlfFaceName=Arial CE \r\n"
                       "LocalPhoneDir="),
            std::string::npos);
  const Settings back = Loaded();
  // The file has no key for this flag, so loading has to work it out from the font keys.
  EXPECT_TRUE(back.FontChosen);
  EXPECT_EQ(back.lfHeight, -13);
  EXPECT_EQ(back.lfCharSet, 238);
}

TEST_F(SettingsStore, ValuesAreCutToTheirWidthAndLength) {
  // The stored name has 40 letters but the section only 32. Port and the other keys are found only
  // if the name is cut before the section is looked up.
  WriteIni("[User]\r\nProfile=" + std::string(40, 'P') + "\r\n[" + std::string(32, 'P') +
           "]\r\nPort=65537\r\nlfItalic=511\r\nlfFaceName=" + std::string(40, 'F') +
           "\r\nCountryCode=+4200000000000000000\r\nSmsFlags=$2A\r\n");
  const Settings settings = Loaded();
  EXPECT_EQ(settings.CurrentProfile, std::string(32, 'P'));
  // Only the low 16 bits are kept: 65537 - 65536 = 1.
  EXPECT_EQ(settings.Port, 1);
  // Only the low 8 bits are kept: 511 - 256 = 255.
  EXPECT_EQ(settings.lfItalic, 255);
  EXPECT_EQ(settings.lfFaceName, std::string(31, 'F'));
  EXPECT_TRUE(settings.FontChosen);
  EXPECT_EQ(settings.CountryCode, "+420000000000000");
  // 42 = hours, remove diacritics, delivery report.
  EXPECT_FALSE(settings.SmsValidityMinutes);
  // Hexadecimal $2A is 42 = 2 + 8 + 32, one bit for each of the three flags expected to be true.
  EXPECT_TRUE(settings.SmsValidityHours);
  EXPECT_FALSE(settings.SmsValidityDays);
  EXPECT_TRUE(settings.SmsRemoveDiacritics);
  EXPECT_FALSE(settings.SmsDisplayOnly);
  EXPECT_TRUE(settings.SmsDeliveryReport);
}

TEST_F(SettingsStore, BadValuesKeepDefaultsAndCaseOfKeysSurvives) {
  WriteIni("[kavlordesk]\r\nport=2\r\nSpeed=fast\r\nNoLoadON=maybe\r\nDevice=/dev/ttyUSB0\r\n");
  Settings settings = Loaded();
  EXPECT_EQ(settings.Port, 2);
  // Text that does not convert leaves the default standing instead of failing the load.
  EXPECT_EQ(settings.Speed, 19200);
  EXPECT_FALSE(settings.NoLoadON);
  EXPECT_EQ(settings.Device, "/dev/ttyUSB0");
  ASSERT_TRUE(SaveSettings(settings));
  const std::string ini = Ini();
  // Keys already in the file keep their place and spelling, even where the value is replaced. The
  // missing ones are appended after them, which is why OrgX comes after Device.
  EXPECT_NE(ini.find("[kavlordesk] \r\nport=2 \r\nSpeed=19200 \r\nNoLoadON=no \r\n"
                     "Device=/dev/ttyUSB0 \r\nOrgX=0 "),
            std::string::npos)
      << ini;
}

TEST_F(SettingsStore, SwitchSavesOldProfileAndLoadsNewOverCurrentValues) {
  WriteIni(
      "[User]\r\nProfile=KavlorDesk\r\nProfile1=Work\r\n[Work]\r\nSpeed=9600\r\n"
      "LocalPhoneDir=/data/work.csv\r\n");
  Settings settings = Loaded();
  // These two changes exist only in memory until the switch saves them under the old profile.
  settings.Port = 3;
  settings.CountryCode = "+421";
  ASSERT_TRUE(SwitchProfile(settings, "Work"));
  EXPECT_EQ(settings.CurrentProfile, "Work");
  EXPECT_EQ(settings.Speed, 9600);
  EXPECT_EQ(settings.Port, 3);  // keys missing from the new section keep the old values
  EXPECT_EQ(settings.CountryCode, "+421");
  EXPECT_EQ(settings.LocalPhoneDir, "/data/work.csv");
  // Follows the phone list just loaded, with the extension replaced, and not the base name of the
  // profile.
  EXPECT_EQ(settings.DbfPath, "/data/work.DBF");
  EXPECT_EQ(settings.BmpDir, folder_.Path());
  // The switch does not write the new name to the Profile key, so a fresh load still starts with
  // KavlorDesk and finds the port saved there.
  EXPECT_EQ(Loaded().Port, 3);  // the old profile was saved, still current in the file
  // Switching to the profile already in use is refused, and so is an empty name.
  EXPECT_FALSE(SwitchProfile(settings, "Work"));
  EXPECT_FALSE(SwitchProfile(settings, ""));
}

TEST_F(SettingsStore, AddProfileTakesFirstFreeSlotOrSwitchesToExisting) {
  // A slot holding only spaces counts as free, so the new profile goes to Profile2 and not to
  // Profile3.
  WriteIni("[User]\r\nProfile1=Work\r\nProfile2=  \r\n");
  Settings settings = Loaded();
  const Text name = Utf8ToCp1250("Můj profil 2");
  // The spaces around the name are trimmed before it is stored or compared.
  ASSERT_EQ(AddProfile(settings, "  " + name + " "), ProfileAdd::Added);
  EXPECT_EQ(settings.CurrentProfile, name);
  EXPECT_EQ(settings.ProfileSlots[2], name);
  // The accented letter is dropped, the space becomes an underscore, and the result is cut to
  // eight characters: M, J, _, PROFI.
  EXPECT_EQ(settings.LocalPhoneDir, folder_.Path() + "MJ_PROFI.CSV");
  EXPECT_EQ(settings.DbfPath, folder_.Path() + "MJ_PROFI.DBF");
  // Adding writes just the slot key. Neither profile gets a section yet, and the Profile key is
  // not created.
  EXPECT_EQ(Ini(), "[User] \r\nProfile1=Work \r\nProfile2=" + name + " \r\n");

  // An existing name is matched without regard to ASCII case. The stored spelling becomes current
  // and no further slot is used.
  ASSERT_EQ(AddProfile(settings, "WORK"), ProfileAdd::Switched);
  EXPECT_EQ(settings.CurrentProfile, "Work");
  EXPECT_EQ(settings.ProfileSlots[3], "");
  ASSERT_EQ(AddProfile(settings, "kavlordesk"), ProfileAdd::Switched);  // the default one too
  EXPECT_EQ(settings.CurrentProfile, "KavlorDesk");
  EXPECT_EQ(settings.ProfileSlots[3], "");
  EXPECT_EQ(AddProfile(settings, "   "), ProfileAdd::EmptyName);
}

TEST_F(SettingsStore, SeventeenthProfileIsNotAdded) {
  std::string ini = "[User]\r\n";
  // Slots are numbered from 1, and these sixteen fill them all.
  for (int n = 1; n <= 16; ++n)
    ini += "Profile" + std::to_string(n) + "=P" + std::to_string(n) + "\r\n";
  WriteIni(ini);
  Settings settings = Loaded();
  const std::string before = Ini();
  EXPECT_EQ(AddProfile(settings, "Another"), ProfileAdd::SlotsFull);
  EXPECT_EQ(settings.CurrentProfile, "KavlorDesk");
  // The text written above lacks the space before each line end that a save would add, so a
  // rewrite with the same values would also show up here.
  EXPECT_EQ(Ini(), before);
}

struct RefusedProfileCase {
  const char* name;
  const char* profile;
  ProfileAdd result;
  // The profile that already uses the same file base, in UTF-8; empty when the refusal has another
  // reason.
  const char* owner;
};

// SettingsStore is already a test fixture, so the parameter comes in through the interface class;
// TestWithParam would bring in a second Test base.
class RefusedProfile : public SettingsStore,
                       public ::testing::WithParamInterface<RefusedProfileCase> {};

// A refused name leaves the file and the current profile as they were.
TEST_P(RefusedProfile, ChangesNothing) {
  const std::string ini = Utf8ToCp1250("[User] \r\nProfile1=Můj profil 1 \r\n");
  WriteIni(ini);
  Settings settings = Loaded();
  Text owner;
  EXPECT_EQ(AddProfile(settings, Utf8ToCp1250(GetParam().profile), &owner), GetParam().result);
  EXPECT_EQ(Cp1250ToUtf8(owner), GetParam().owner);
  EXPECT_EQ(settings.CurrentProfile, kDefaultProfile);
  // Slot 2 is the first free one, where an accepted name would have landed.
  EXPECT_EQ(settings.ProfileSlots[2], "");
  EXPECT_EQ(Ini(), ini);
}

// The refused characters have a meaning in the ini text and would break a key, a header or a
// value. Shared bases are refused because two profiles would use the same data files: "Můj profil
// 1" and "Můj profil 2" both give MJ_PROFI. The default profile takes part in this check although
// it has no slot in the file.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedProfile,
    ::testing::Values(RefusedProfileCase{"Semicolon", "Práce;2", ProfileAdd::ReservedCharacter, ""},
                      RefusedProfileCase{"ClosingBracket", "a]b", ProfileAdd::ReservedCharacter,
                                         ""},
                      RefusedProfileCase{"OpeningBracket", "[a", ProfileAdd::ReservedCharacter, ""},
                      RefusedProfileCase{"Equals", "a=b", ProfileAdd::ReservedCharacter, ""},
                      RefusedProfileCase{"LineBreak", "a\nb", ProfileAdd::ReservedCharacter, ""},
                      RefusedProfileCase{"OnlyAccents", "ěščř", ProfileAdd::NoFileBase, ""},
                      RefusedProfileCase{"BaseOfASlot", "Můj profil 2", ProfileAdd::SharedFileBase,
                                         "Můj profil 1"},
                      RefusedProfileCase{"BaseOfTheDefault", "Kavlordesk 2",
                                         ProfileAdd::SharedFileBase, "KavlorDesk"}),
    CaseName());

TEST_F(SettingsStore, DeleteProfileRemovesSlotKeyAndSection) {
  WriteIni(
      "[User]\r\nProfile1=Home\r\nProfile=KavlorDesk\r\nProfile2=Work\r\n"
      "[Home]\r\nPort=2\r\n[Work]\r\nPort=3\r\n");
  Settings settings = Loaded();
  ASSERT_TRUE(DeleteProfile(settings, "Home"));
  EXPECT_EQ(settings.ProfileSlots[1], "");
  // The remaining slot keeps its number; Profile2 does not move up to fill the gap. The sections
  // of other profiles stay as they were.
  EXPECT_EQ(Ini(), "[User] \r\nProfile=KavlorDesk \r\nProfile2=Work \r\n[Work] \r\nPort=3 \r\n");
  EXPECT_FALSE(DeleteProfile(settings, "Home"));
  EXPECT_FALSE(DeleteProfile(settings, "work"));  // names compare exactly
  EXPECT_FALSE(DeleteProfile(settings, "KavlorDesk"));
}

TEST_F(SettingsStore, CurrentProfileCannotBeDeleted) {
  WriteIni("[User]\r\nProfile=Work\r\nProfile1=Work\r\n[Work]\r\nPort=3\r\n");
  Settings settings = Loaded();
  // Work has a slot and its name matches exactly, so being the current profile is the only reason
  // for the refusal.
  EXPECT_FALSE(DeleteProfile(settings, "Work"));
  EXPECT_EQ(settings.ProfileSlots[1], "Work");
}

TEST_F(SettingsStore, SettingTextsFollowTheReadingRules) {
  Settings settings = Loaded();
  // Keys are found in any ASCII case, and the value may be hexadecimal: $E100 = 57344 + 256 =
  // 57600.
  EXPECT_TRUE(SetSettingText(settings, "speed", "$E100"));
  EXPECT_EQ(settings.Speed, 57600);
  // 17 = 1 + 16, the bits for minutes and display only.
  EXPECT_TRUE(SetSettingText(settings, "SmsFlags", "17"));
  EXPECT_TRUE(settings.SmsValidityMinutes && settings.SmsDisplayOnly && !settings.SmsValidityDays);
  // Setting the phone list also updates the DBF path. The dot in the folder name must not be taken
  // for an extension, so .DBF is appended to the last part.
  EXPECT_TRUE(SetSettingText(settings, "LocalPhoneDir", "/x/y.z/list"));
  EXPECT_EQ(settings.DbfPath, "/x/y.z/list.DBF");
  EXPECT_FALSE(SetSettingText(settings, "Speed", "fast"));
  // 2 is a valid number but not a valid yes or no.
  EXPECT_FALSE(SetSettingText(settings, "InfoVisible", "2"));
  EXPECT_FALSE(SetSettingText(settings, "NoSuchKey", "1"));
  // Values the file would cut or trim when read back.
  EXPECT_FALSE(SetSettingText(settings, "LocalPhoneDir", "/x;y.csv"));
  EXPECT_FALSE(SetSettingText(settings, "BmpDir", " /pictures"));
  EXPECT_FALSE(SetSettingText(settings, "CountryCode", "+42\r0"));
  // The refused value above must not have been stored even in part.
  EXPECT_EQ(settings.LocalPhoneDir, "/x/y.z/list");
  const auto texts = SettingsTexts(settings);
  ASSERT_EQ(texts.front().Key, "Port");
  EXPECT_EQ(texts.back().Key, "Device");
  // Forty keys come before this one in the saving order, so a key added or moved ahead of it
  // changes this index.
  EXPECT_EQ(texts[40].Key, "SmsFlags");
  EXPECT_EQ(texts[40].Value, "17");
}

struct BaseCase {
  const char* name;
  const char* profile;
  const char* base;
};

class ProfileFileBase : public ::testing::TestWithParam<BaseCase> {};

TEST_P(ProfileFileBase, IsDerivedFromTheName) {
  EXPECT_EQ(MakeProfileFileBase(Utf8ToCp1250(GetParam().profile)), GetParam().base);
}

// In "2 Home-Office" the leading digit, the space and the hyphen each turn into an underscore,
// which gives __HOME_O after the cut to eight. Accented letters and marks such as ! and ? are
// dropped, so a name made only of those yields an empty base. Short names are not padded.
INSTANTIATE_TEST_SUITE_P(Rows, ProfileFileBase,
                         ::testing::Values(BaseCase{"Accents", "Můj profil 2", "MJ_PROFI"},
                                           BaseCase{"Default", "KavlorDesk", "KAVLORDE"},
                                           BaseCase{"LeadingDigit", "2 Home-Office", "__HOME_O"},
                                           BaseCase{"NothingUsable", "ěščř!?", ""},
                                           BaseCase{"Short", "a_b", "A_B"}),
                         CaseName());

struct ExtensionCase {
  const char* name;
  const char* path;
  const char* extension;
  const char* result;
};

class ChangeExtensionRows : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ChangeExtensionRows, ReplacesOnlyTheLastComponentsExtension) {
  EXPECT_EQ(ChangeExtension(GetParam().path, GetParam().extension), GetParam().result);
}

// An extension is cut to three letters, DBFX to DBF, and keeps its case. A lone trailing dot
// counts as an empty extension and is not doubled.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChangeExtensionRows,
    ::testing::Values(ExtensionCase{"Plain", "/data/KAVLORDE.csv", "DBF", "/data/KAVLORDE.DBF"},
                      ExtensionCase{"DotInFolder", "/home/jan.novak/seznam", "DBF",
                                    "/home/jan.novak/seznam.DBF"},
                      ExtensionCase{"TwoDots", "/a/b.c.csv", "DBF", "/a/b.c.DBF"},
                      ExtensionCase{"NoFolder", "list", "DBFX", "list.DBF"},
                      ExtensionCase{"TrailingDot", "/a/list.", "dbf", "/a/list.dbf"}),
    CaseName());

TEST(BtsKey, TakesLacAndCi) {
  EXPECT_EQ(BtsKey("+CREG: 1,\"LAC=1A2B\",CI=00F1"), "1A2B/00F1");
  // A missing area code leaves its side of the slash empty, whereas a missing cell leaves out the
  // slash as well.
  EXPECT_EQ(BtsKey("CI=12"), "/12");
  EXPECT_EQ(BtsKey("LAC=0001"), "0001");
  EXPECT_EQ(BtsKey("nothing"), "");
}

TEST(BtsKey, TakesWholeLongIdentitiesAndKeepsTheShortFormForOldKeys) {
  EXPECT_EQ(BtsKey("LAC=2AF8, CI=01A2B3C4"), "2AF8/01A2B3C4");
  // The short form keeps only the first four digits of the cell.
  EXPECT_EQ(ShortBtsKey("LAC=2AF8, CI=01A2B3C4"), "2AF8/01A2");
  // With four digits there is nothing to cut, so both forms are the same key.
  EXPECT_EQ(BtsKey("LAC=2AF8, CI=0D57"), ShortBtsKey("LAC=2AF8, CI=0D57"));
  // Nothing the phone sends can end the key or start a comment in the file.
  EXPECT_EQ(BtsKey("LAC=2A=F;8, CI=[1]"), "2AF8/1");
}

}  // namespace
}  // namespace kavlor

namespace kavlor {
namespace {

// Sets or removes an environment variable for one test.
class ScopedVariable {
 public:
  // A null value removes the variable; an empty string would set it to empty.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The text has to be copied before the change below, since setenv and unsetenv may invalidate
    // the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Nested objects are destroyed in reverse order, so each one puts back what it found, including
  // a value set by an outer one.
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  // Empty means the variable did not exist, which is different from existing with empty text.
  std::optional<std::string> old_;
};

TEST(ProgramDir, HomeVariableThenOwnFolderThenDataFolder) {
  testing::TempFolder folder;
  {
    // The temporary string ends with this statement, which is fine because setenv copies the
    // value.
    const ScopedVariable home("KAVLOR_HOME", (folder / "home").c_str());
    EXPECT_EQ(ProgramDir(), folder / "home/");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "home"));
  }
  // Declared outside the inner blocks, so this variable stays unset and the data folder stays in
  // force until the test ends.
  const ScopedVariable home("KAVLOR_HOME", nullptr);
  const ScopedVariable data("XDG_DATA_HOME", (folder / "data").c_str());
  EXPECT_EQ(ProgramDir(), folder / "data/kavlordesk/");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "data/kavlordesk"));
  {
    // A relative data folder is ignored, and the choice falls through to .local/share under HOME.
    const ScopedVariable relative("XDG_DATA_HOME", "relative");
    const ScopedVariable user("HOME", folder.Path().c_str());
    EXPECT_EQ(ProgramDir(), folder / ".local/share/kavlordesk/");
  }
  // Portable use: a settings file beside the program.
  const std::string own =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
  // This is the folder of the running test program itself, so it must be writable for the test to
  // work.
  testing::WriteFile(own + "Kavlor.ini", "");
  EXPECT_EQ(ProgramDir(), own);
  // Left behind, the file would make this folder win in later calls and later runs; the last check
  // confirms that the choice goes back to the data folder.
  std::filesystem::remove(own + "Kavlor.ini");
  EXPECT_EQ(ProgramDir(), folder / "data/kavlordesk/");
}

}  // namespace
}  // namespace kavlor
