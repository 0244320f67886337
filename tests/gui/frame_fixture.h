#pragma once
// The main window as the program builds it, with its settings in a fresh
// folder, the real link (and the GUI's own link interface), dialogs that
// answer for the user, the fake clock and a fixed date.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "link/clock.h"
#include "link/phone_link.h"
#include "link/serial_port.h"
#include "shell/gui_link_ui.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "sim/phone_sim.h"
#include "storage/settings.h"
#include "storage/utilities.h"

namespace kavlor {

struct ShownBox {
  BoxIcon icon;
  BoxButtons buttons;
  QString caption;
  QString text;
};

class AnsweringDialogs final : public UserDialogs {
 public:
  int MessageBox(QWidget*, BoxIcon icon, BoxButtons buttons, const QString& caption,
                 const QString& text) override {
    Boxes.push_back({icon, buttons, caption, text});
    return NextButton;
  }
  std::optional<QColor> ChooseColor(QWidget*, const QColor& current) override {
    OfferedColour = current;
    return NextColour;
  }
  std::optional<QFont> ChooseFont(QWidget*, const QFont*) override { return NextFont; }
  std::optional<QString> OpenFile(QWidget*, const QString&, const QString& folder,
                                  const QString&) override {
    OfferedFolder = folder;
    return NextFile;
  }
  std::optional<QString> ChooseFile(QWidget*, const FileRequest& request) override {
    FileRequests.push_back(request);
    return NextFile;
  }

  std::vector<ShownBox> Boxes;
  int NextButton = kButtonOk;
  QColor OfferedColour;
  std::optional<QColor> NextColour;
  std::optional<QFont> NextFont;
  QString OfferedFolder;
  std::vector<FileRequest> FileRequests;
  std::optional<QString> NextFile;
};

class FrameTest : public testing::Test {
 protected:
  FrameTest()
      : link(MakeSystemSerialPort(), linkUi, clock),
        window(std::make_unique<MainWindow>(FrameParts{settings, link, linkUi, dialogs, today},
                                            ProgramFolder())) {
    window->SetUp();
  }
  std::string ProgramFolder() const { return folder.path().toStdString() + "/"; }
  // The bytes of Kavlor.ini as they are now.
  std::string IniText() const {
    std::ifstream in(ProgramFolder() + kSettingsFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  QTemporaryDir folder;
  Settings settings;
  AnsweringDialogs dialogs;
  GuiLinkUi linkUi{dialogs};
  FakeClock clock;
  FixedDateTime today{{2004, 3, 5, 9, 7, 42}};
  PhoneLink link;
  std::unique_ptr<MainWindow> window;
};

// The frame with the simulated phone (the maker's profile, demo state) as
// its device.
class PhoneFrameTest : public FrameTest {
 protected:
  explicit PhoneFrameTest(phonesim::Options options = {}) : phone(std::move(options)) {}
  void SetUp() override {
    ASSERT_TRUE(phone.Start()) << phone.Error();
    window->SetDeviceOverride(phone.DevicePath());
  }

  phonesim::PtyPhone phone;
};

}  // namespace kavlor
