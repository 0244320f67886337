// The port, preferences and language dialogs as a user works them: the
// simulator's record judges what reached the phone, the settings file what
// was stored.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dialog_driver.h"
#include "dialogs/settings_dialogs.h"
#include "frame_fixture.h"
#include "sim/phone_sim.h"

namespace kavlor {
namespace {

// Works the port, preferences and language dialogs through scripts given to WhenOpen, which run
// while Dispatch holds the dialog open. What a script sees goes into local variables and is mostly
// checked after the dialog has closed, together with the settings, the link and the commands the
// simulated phone recorded. Received looks for one whole command in that record, not for a part of
// it. Tests of stored values destroy the window first, because closing it writes the settings
// file.
bool Received(const phonesim::PtyPhone& phone, const std::string& command) {
  auto commands = phone.Commands();
  return std::find(commands.begin(), commands.end(), command) != commands.end();
}

using SettingsDialogsTest = FrameTest;

TEST_F(SettingsDialogsTest, PortAndSpeedPresetFromTheSettingsAndStoredOnOk) {
  settings.Port = 3;
  settings.Speed = 4800;  // not offered: 19200 is preset
  bool presetSeen = false;
  WhenOpen("SetupDialog", [&](QDialog& dialog) {
    // Read before the clicks below change the choice.
    presetSeen = Find<QRadioButton>(dialog, "com3")->isChecked() &&
                 Find<QRadioButton>(dialog, "speed19200")->isChecked() &&
                 !Find<QRadioButton>(dialog, "otherDevice")->isChecked();
    Click(Find<QRadioButton>(dialog, "com5"));
    Click(Find<QRadioButton>(dialog, "speed57600"));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::PortSettings);
  EXPECT_TRUE(presetSeen);
  EXPECT_EQ(settings.Port, 5);
  EXPECT_EQ(settings.Speed, 57600);
  EXPECT_EQ(link.Port, 5);
  // Choosing a numbered port leaves the device path empty, so the link goes by the port number.
  EXPECT_EQ(link.Device, "");

  // Port 8 is clicked but cancelled, so port 5 from the first round must remain.
  WhenOpen("SetupDialog", [&](QDialog& dialog) {
    Click(Find<QRadioButton>(dialog, "com8"));
    ClickButton(dialog, QDialogButtonBox::Cancel);
  });
  window->Dispatch(Command::PortSettings);
  EXPECT_EQ(settings.Port, 5);
  // The file is written when the window is destroyed, so it is read only after that.
  window.reset();
  const std::string file = IniText();
  EXPECT_NE(file.find("\r\nPort=5 \r\nSpeed=57600 \r\n"), std::string::npos) << file;
}

// Runs two simulated phones: `demo`, which the window is directed to through the device override,
// and `modem`, whose generic profile lacks the maker's extended commands. The difference lets the
// tests tell which of the two answered.
class PortProbeTest : public FrameTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(demo.Start()) << demo.Error();
    ASSERT_TRUE(modem.Start()) << modem.Error();
    window->SetDeviceOverride(demo.DevicePath());
  }
  phonesim::PtyPhone demo;
  phonesim::PtyPhone modem{[] {
    phonesim::Options options;
    options.PhoneProfile = phonesim::Profile::kGeneric;
    return options;
  }()};
};

// The demo phone is offered first; "Zkusit" asks the chosen device; OK while
// connected reconnects to the new one, which is stored in Device.
TEST_F(PortProbeTest, FindsAndProbesDevicesAndReconnectsToTheChosenOne) {
  // The link is open before the dialog, so the first probe meets a port already in use and OK has
  // to move a live connection.
  ASSERT_TRUE(link.EnsureConnected());
  QString connectedReport, modemReport, missingReport, firstOffered;
  WhenOpen("SetupDialog", [&](QDialog& dialog) {
    auto* list = Find<QListWidget>(dialog, "deviceList");
    auto* path = Find<QLineEdit>(dialog, "devicePath");
    auto* probe = Find<QPushButton>(dialog, "probeButton");
    auto* result = Find<QLabel>(dialog, "probeResult");
    firstOffered = list->item(0)->text();
    // The field starts with the override, the device in use.
    EXPECT_EQ(path->text().toStdString(), demo.DevicePath());
    Click(probe);
    // Read straight after the click, so the answer has to be in the label by then.
    connectedReport = result->text();
    path->clear();
    // No such device exists; this failure is reported in the label too, and no message box
    // appears.
    Type(path, QString::fromStdString("/dev/kavlor-none"));
    Click(probe);
    missingReport = result->text();
    path->clear();
    Type(path, QString::fromStdString(modem.DevicePath()));
    Click(probe);
    modemReport = result->text();
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::PortSettings);

  EXPECT_TRUE(firstOffered.startsWith(QString::fromStdString(demo.DevicePath())));
  EXPECT_TRUE(firstOffered.contains(QString::fromUtf8("simulovaný telefon")));
  EXPECT_EQ(connectedReport,
            QString::fromUtf8("Telefon odpovídá (MOBILIX MX35), rozšířené příkazy výrobce: ano."));
  EXPECT_EQ(missingReport, QString::fromUtf8("Port není k dispozici"));
  EXPECT_TRUE(modemReport.startsWith(QString::fromUtf8("Telefon odpovídá (GENERIC")));
  EXPECT_TRUE(modemReport.endsWith(QString::fromUtf8("rozšířené příkazy výrobce: ne.")));
  // Neither the failed probe nor the reconnection opened a message box.
  EXPECT_TRUE(dialogs.Boxes.empty());

  EXPECT_EQ(settings.Device, modem.DevicePath());
  EXPECT_EQ(link.Device, modem.DevicePath());
  EXPECT_TRUE(link.Connected);
  // The demo phone has the extended commands, so false here shows that the link really talks to
  // the modem now.
  EXPECT_FALSE(link.ExtensionsAvailable);
  // Confirming a device ends the override; from here on the stored device counts.
  EXPECT_EQ(window->DeviceOverride(), "");
}

// The dialog over a device tree of the test's own, where cables come and go.
class PortListTest : public FrameTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sys.isValid() && dev.isValid());
    // Plugged before any dialog opens, so the first list has exactly one device.
    Plug("ttyUSB0");
    // The device roots are shared by the whole process. They are redirected before the dialog
    // looks for ports, and TearDown puts the real ones back for the tests that follow.
    SetPortDialogDeviceRoots(Dev(), sys.path().toStdString());
  }
  void TearDown() override { SetPortDialogDeviceRoots("/dev", "/sys/class/tty"); }
  std::string Dev() const { return dev.path().toStdString(); }
  // An ordinary file holding one line end takes the place of a device node, so removing it is the
  // same as pulling the cable.
  void Plug(const std::string& name) { std::ofstream(Dev() + "/" + name).put('\n'); }
  static QStringList Listed(QListWidget* list) {
    QStringList paths;
    for (int row = 0; row < list->count(); ++row) {
      // Each row keeps its full path in UserRole; only the file name is compared, because the
      // temporary folder differs in each run.
      paths << QFileInfo(list->item(row)->data(Qt::UserRole).toString()).fileName();
    }
    return paths;
  }
  // Waits for the dialog to show `expected`, at most two seconds.
  static bool Shows(QListWidget* list, const QStringList& expected) {
    // Up to 200 waits of 10 ms. qWait runs the event loop, which lets the open dialog refresh its
    // list meanwhile.
    for (int i = 0; i < 200 && Listed(list) != expected; ++i) QTest::qWait(10);
    return Listed(list) == expected;
  }
  QTemporaryDir dev, sys;
};

// A device plugged in, its by-id link made later by udev, another pulled:
// the list follows; the selected device stays selected though its row moved,
// and the device field keeps what the user chose.
TEST_F(PortListTest, FollowsDevicesThatComeAndGoAndKeepsTheSelection) {
  QStringList first, plugged, linked, pulled;
  QString selectedAfterPlug, fieldAfterPull;
  WhenOpen("SetupDialog", [&](QDialog& dialog) {
    auto* list = Find<QListWidget>(dialog, "deviceList");
    first = Listed(list);
    // Selects ttyUSB0. ttyACM0 is listed before it, so plugging that in pushes the selected device
    // from row 0 to row 1.
    list->setCurrentRow(0);
    Plug("ttyACM0");
    // If the list does not follow in time, `plugged` stays empty and the comparison after the
    // dialog reports it. `linked` and `pulled` work the same way.
    if (Shows(list, {"ttyACM0", "ttyUSB0"})) plugged = Listed(list);
    selectedAfterPlug = list->currentItem() ? list->currentItem()->text() : QString();
    std::filesystem::create_directories(Dev() + "/serial/by-id");
    // The target is relative to the link's own folder: two levels up from serial/by-id is the
    // device root, where ttyACM0 lies.
    std::filesystem::create_symlink("../../ttyACM0", Dev() + "/serial/by-id/usb-Phone-if00");
    // The link is listed ahead of the plain devices, and the device it points to keeps its own
    // row.
    if (Shows(list, {"usb-Phone-if00", "ttyACM0", "ttyUSB0"})) linked = Listed(list);
    std::filesystem::remove(Dev() + "/ttyUSB0");
    if (Shows(list, {"usb-Phone-if00", "ttyACM0"})) pulled = Listed(list);
    fieldAfterPull = Find<QLineEdit>(dialog, "devicePath")->text();
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::PortSettings);
  EXPECT_EQ(first, QStringList{"ttyUSB0"});
  EXPECT_EQ(plugged, (QStringList{"ttyACM0", "ttyUSB0"}));
  EXPECT_TRUE(selectedAfterPlug.startsWith(QString::fromStdString(Dev() + "/ttyUSB0")))
      << selectedAfterPlug.toStdString();
  EXPECT_EQ(linked, (QStringList{"usb-Phone-if00", "ttyACM0", "ttyUSB0"}));
  EXPECT_EQ(pulled, (QStringList{"usb-Phone-if00", "ttyACM0"}));
  EXPECT_EQ(fieldAfterPull.toStdString(), Dev() + "/ttyUSB0");
  // OK stores the path in the field even though that device is no longer plugged in.
  EXPECT_EQ(settings.Device, Dev() + "/ttyUSB0");
}

// A phone on another machine is typed in as its network name; one the link
// could not open is refused with the form to use, and the dialog stays open.
TEST_F(SettingsDialogsTest, TakesANetworkPortAndRefusesAMalformedOne) {
  // In order: no port, port 0, a port above 65535, no host, an IPv6 address without brackets, and
  // a letter in the port. The bracketed address among the accepted names below is the valid form
  // of the fifth.
  const char* refused[] = {"tcp:raspberrypi", "tcp:raspberrypi:0", "tcp:raspberrypi:70000",
                           "rfc2217::2217",   "tcp:::1:4001",      "rfc2217:pi:40x1"};
  for (const char* taken : {"tcp:raspberrypi:4001", "rfc2217:[::1]:2217"}) {
    // Both are cleared for each accepted name, so a device or message from the previous round
    // cannot satisfy the checks.
    settings.Device.clear();
    dialogs.Boxes.clear();
    std::vector<std::string> storedMeanwhile;
    bool openAfterRefusals = true;
    QString probeText;
    WhenOpen("SetupDialog", [&](QDialog& dialog) {
      auto* path = Find<QLineEdit>(dialog, "devicePath");
      for (const char* name : refused) {
        path->clear();
        Type(path, QString::fromLatin1(name));
        ClickButton(dialog, QDialogButtonBox::Ok);
        // Stays false once the dialog has closed after any of the refusals.
        openAfterRefusals = openAfterRefusals && dialog.isVisible();
        // Records the setting after each refusal, to show that no malformed name was stored even
        // for a moment.
        storedMeanwhile.push_back(settings.Device);
      }
      // The last malformed name is still in the field. The probe explains the expected form in its
      // label and adds no message box, so the count below stays at one box per refused name.
      Click(Find<QPushButton>(dialog, "probeButton"));
      probeText = Find<QLabel>(dialog, "probeResult")->text();
      path->clear();
      Type(path, QString::fromLatin1(taken));
      ClickButton(dialog, QDialogButtonBox::Ok);
    });
    window->Dispatch(Command::PortSettings);
    EXPECT_TRUE(openAfterRefusals);
    EXPECT_EQ(storedMeanwhile, std::vector<std::string>(std::size(refused)));
    ASSERT_EQ(dialogs.Boxes.size(), std::size(refused));
    EXPECT_EQ(dialogs.Boxes[0].icon, BoxIcon::Stop);
    EXPECT_TRUE(dialogs.Boxes[0].text.contains(QString::fromUtf8("tcp:POČÍTAČ:PORT")));
    EXPECT_TRUE(probeText.contains(QString::fromUtf8("rfc2217:POČÍTAČ:PORT"))) << probeText.toStdString();
    // The valid name goes through in the same dialog that refused the others, and reaches both the
    // settings and the link.
    EXPECT_EQ(settings.Device, taken);
    EXPECT_EQ(link.Device, taken);
  }
}

TEST_F(SettingsDialogsTest, PreferencesAreStoredAndSurviveARestart) {
  WhenOpen("PreferenceDialog", [&](QDialog& dialog) {
    auto* prefix = Find<QLineEdit>(dialog, "countryCode");
    EXPECT_EQ(prefix->text(), QString::fromLatin1("+420"));
    // The preset prefix is selected so that typing replaces it; with the letter left out, "+4x21"
    // becomes "+421".
    prefix->selectAll();
    Type(prefix, QString::fromLatin1("+4x21"));  // a letter is not taken
    Click(Find<QCheckBox>(dialog, "noLoadOwnNumbers"));
    Click(Find<QCheckBox>(dialog, "miniHelpOff"));
    Click(Find<QCheckBox>(dialog, "exactReads"));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::Preferences);
  // Destroying the window and loading the folder into fresh settings takes the place of a restart,
  // so the values below come from the file.
  window.reset();

  Settings later;
  LoadSettings(later, ProgramFolder());
  EXPECT_EQ(later.CountryCode, "+421");
  EXPECT_TRUE(later.NoLoadON);
  // This option was not clicked; it shows that the choice about own numbers does not spill over to
  // its neighbour.
  EXPECT_FALSE(later.NoLoadFD);
  EXPECT_TRUE(later.MiniHelpOff);
  EXPECT_TRUE(later.ExactReads);
}

using LanguageDialogTest = PhoneFrameTest;

TEST_F(LanguageDialogTest, ThePhonesLanguageIsPresetAndAnotherOneIsSent) {
  QString preset;
  WhenOpen("LanguageDialog", [&](QDialog& dialog) {
    auto* choice = Find<QComboBox>(dialog, "languageChoice");
    preset = choice->currentText();
    // One step down from the preset language selects the one whose code is 104.
    QTest::keyClick(choice, Qt::Key_Down);
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::PhoneLanguage);
  EXPECT_EQ(preset, QString::fromUtf8("Čeština"));
  // The preset comes from the phone itself, which is asked when the dialog opens.
  EXPECT_TRUE(Received(phone, "AT^SLNG?"));
  EXPECT_TRUE(Received(phone, "AT^SLNG=104"));
  EXPECT_TRUE(dialogs.Boxes.empty());

  // Unchanged, or cancelled: nothing is sent.
  phone.ClearCommands();
  WhenOpen("LanguageDialog", [&](QDialog& dialog) { ClickButton(dialog, QDialogButtonBox::Ok); });
  window->Dispatch(Command::PhoneLanguage);
  WhenOpen("LanguageDialog", [&](QDialog& dialog) {
    // The choice does change here, so it is Cancel alone that keeps it from being sent.
    QTest::keyClick(Find<QComboBox>(dialog, "languageChoice"), Qt::Key_Up);
    ClickButton(dialog, QDialogButtonBox::Cancel);
  });
  window->Dispatch(Command::PhoneLanguage);
  // Each opening still asks for the current language, so the query is allowed; any command that
  // sets one would fail here.
  for (const auto& command : phone.Commands()) EXPECT_EQ(command, "AT^SLNG?");
}

}  // namespace
}  // namespace kavlor
