#include "shell/application.h"

#include <QApplication>
#include <QMessageBox>
#include <cstring>
#include <iostream>
#include <memory>

#include "backup/backup.h"
#include "controls/pictures.h"
#include "controls/qt_text.h"
#include "link/clock.h"
#include "link/phone_link.h"
#include "link/serial_port.h"
#include "shell/demo_phone.h"
#include "shell/gui_link_ui.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor {

int RunDesktop(int argc, char** argv) {
  // Qt takes its own options (-platform, -style, ...) out of argv first.
  QApplication application(argc, argv);
  bool demo = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--demo") == 0) {
      demo = true;
    } else {
      std::cerr << "Použití: kavlordesk [--demo]\n";
      return 2;
    }
  }
  QApplication::setApplicationName(QStringLiteral("KavlorDesk"));
  QApplication::setWindowIcon(ProgramIcon("KavlorDesk"));

  std::unique_ptr<DesktopDemoPhone> demoPhone;
  if (demo) {
    demoPhone = std::make_unique<DesktopDemoPhone>();
    if (!demoPhone->Start()) {
      QMessageBox::critical(nullptr, ToQString(MessageText(37)),
                            QString::fromStdString(demoPhone->Error()));
      return 1;
    }
  }

  Settings settings;
  QtDialogs dialogs;
  GuiLinkUi linkUi(dialogs);
  SteadyClock clock;
  PhoneLink link(MakeSystemSerialPort(), linkUi, clock);
  int result = 0;
  {
    MainWindow window({settings, link, linkUi, dialogs, SystemDateTime()}, ProgramDir());
    // A backup killed while it put its files in place is finished or undone.
    RecoverBackupFolder(ProfilePlace(settings));
    if (demoPhone) window.SetDeviceOverride(demoPhone->DevicePath());
    window.SetUp();
    window.show();
    result = QApplication::exec();
  }
  return result;
}

}  // namespace kavlor
