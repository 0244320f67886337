// Creating, changing and deleting profiles through their dialogs, with the
// settings file checked byte for byte after each step.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "controls/status_bar.h"
#include "dialog_driver.h"
#include "frame_fixture.h"

namespace kavlor {
namespace {

// Works the profile dialogs as a user does and compares the settings in memory, the profile slots
// and the settings file after each step. Both helpers register what to do with WhenOpen first and
// dispatch the command afterwards, since the dialog runs within Dispatch. Each test starts in the
// default profile KavlorDesk, and created profiles take the slots from 1 upwards.
class ProfileDialogsTest : public FrameTest {
 protected:
  void NewProfile(const QString& typed) {
    WhenOpen("ProfileNewDialog", [typed](QDialog& dialog) {
      Type(Find<QLineEdit>(dialog, "profileName"), typed);
      ClickButton(dialog, QDialogButtonBox::Ok);
    });
    window->Dispatch(Command::NewProfile);
  }

  // Picks `name` in "Profil" and confirms; returns the names offered.
  QStringList PickProfile(Command command, const QString& name) {
    QStringList offered;
    WhenOpen("ProfileListDialog", [&offered, name](QDialog& dialog) {
      auto* choice = Find<QComboBox>(dialog, "profileChoice");
      for (int i = 0; i < choice->count(); ++i) offered << choice->itemText(i);
      // The name has to be among those offered, as the key presses go on until its row is reached.
      // With an empty list findText and currentIndex are both -1, so no key is pressed; the test
      // that passes an empty name relies on this.
      const int wanted = choice->findText(name);
      while (choice->currentIndex() < wanted) QTest::keyClick(choice, Qt::Key_Down);
      while (choice->currentIndex() > wanted) QTest::keyClick(choice, Qt::Key_Up);
      ClickButton(dialog, QDialogButtonBox::Ok);
    });
    window->Dispatch(command);
    return offered;
  }
};

TEST_F(ProfileDialogsTest, CreatedSwitchedAndDeleted) {
  // Quotes, ';', '=' and brackets cannot be typed; the name is the rest.
  NewProfile(QString::fromUtf8("Do[m\"o;v="));
  EXPECT_EQ(settings.CurrentProfile, "Domov");
  EXPECT_EQ(settings.LocalPhoneDir, ProgramFolder() + "DOMOV.CSV");
  // Creating a profile writes just its entry in the list. Its own section appears when the profile
  // is left.
  EXPECT_EQ(IniText(), "[User] \r\nProfile1=Domov \r\n");
  EXPECT_EQ(window->Status()->PaneText(5), "Domov");

  // Changed before the switch, so the value must turn up in the section saved for Domov.
  settings.Port = 4;  // Domov's own port
  EXPECT_EQ(PickProfile(Command::ChangeProfile, "KavlorDesk"),
            (QStringList{"KavlorDesk", "Domov"}));
  EXPECT_EQ(settings.CurrentProfile, "KavlorDesk");
  EXPECT_EQ(window->Status()->PaneText(5), "KavlorDesk");
  const std::string saved = IniText();
  // The switch saves the profile being left, so the file still names Domov as current although
  // KavlorDesk is already active. Only the beginning is compared, because more keys follow in the
  // section.
  const std::string switched =
      "[User] \r\nProfile1=Domov \r\nProfile=Domov \r\n[Domov] \r\nPort=4 \r\nSpeed=19200 \r\n";
  EXPECT_EQ(saved.substr(0, switched.size()), switched);
  EXPECT_NE(saved.find("LocalPhoneDir=" + ProgramFolder() + "DOMOV.CSV \r\n"), std::string::npos);

  // The delete list offers the other user profiles only.
  EXPECT_EQ(PickProfile(Command::DeleteProfile, "Domov"), QStringList{"Domov"});
  // Deleting removes both the list entry and the whole [Domov] section. The Profile key stays
  // until the window closes.
  EXPECT_EQ(IniText(), "[User] \r\nProfile=Domov \r\n");
  EXPECT_EQ(settings.ProfileSlots[1], "");

  // Closing the window saves the current profile, and this replaces the last mention of Domov.
  window.reset();
  const std::string closed = IniText();
  // The default profile had no section yet, so it kept Domov's values.
  const std::string savedDefault = "[User] \r\nProfile=KavlorDesk \r\n[KavlorDesk] \r\nPort=4 \r\n";
  EXPECT_EQ(closed.substr(0, savedDefault.size()), savedDefault);
  EXPECT_EQ(closed.find("Domov"), std::string::npos);
}

TEST_F(ProfileDialogsTest, ANameThatDiffersOnlyInCaseSwitchesAndTheCurrentOneCannotBeDeleted) {
  NewProfile(QString::fromLatin1("Prace"));
  NewProfile(QString::fromLatin1("  doma "));
  settings.Port = 7;
  NewProfile(QString::fromLatin1("PRACE"));
  EXPECT_EQ(settings.CurrentProfile, "Prace");
  // Prace took slot 1 and doma, stripped of its blanks, slot 2. PRACE only switched back to Prace,
  // so slot 3 stays free.
  EXPECT_EQ(settings.ProfileSlots[3], "");
  EXPECT_EQ(PickProfile(Command::DeleteProfile, "doma"), QStringList{"doma"});
  EXPECT_EQ(settings.ProfileSlots[2], "");
  // Only the current profile is left besides the default one, so nothing is offered and slot 1
  // survives.
  EXPECT_EQ(PickProfile(Command::DeleteProfile, ""), QStringList{});
  EXPECT_EQ(settings.ProfileSlots[1], "Prace");
}

TEST_F(ProfileDialogsTest, ANameOnAnotherProfilesFilesIsRefusedWithAMessage) {
  NewProfile(QString::fromUtf8("Můj profil 1"));
  const std::string before = IniText();
  // File names keep eight characters: "ů" is dropped and the blank becomes "_", so both names end
  // up as MJ_PROFI. The differing digit is cut off, and the second profile would share the first
  // one's files.
  NewProfile(QString::fromUtf8("Můj profil 2"));
  EXPECT_EQ(IniText(), before);
  EXPECT_EQ(settings.ProfileSlots[2], "");
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].icon, BoxIcon::Stop);
  EXPECT_EQ(dialogs.Boxes[0].text,
            QString::fromUtf8("Profil Můj profil 1 už má soubory MJ_PROFI.CSV a .DBF; zvolte "
                              "jiné jméno"));
}

}  // namespace
}  // namespace kavlor
