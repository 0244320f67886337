#include "shell/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstring>
#include <iostream>
#include <memory>

#include "backup/backup.h"
#include "controls/pictures.h"
#include "controls/qt_text.h"
#include "encoding/code_page_1250.h"
#include "kavlor_version.h"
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

namespace {

constexpr const char* kUsage = "Použití: kavlordesk [--demo]\n";
constexpr const char* kHelp =
    "Správce mobilního telefonu GSM: telefonní seznamy, zprávy SMS, kalendář,\n"
    "loga a melodie.\n"
    "\n"
    "  --demo      simulovaný telefon v programu místo nastaveného zařízení\n"
    "  --help, -h  vypíše tuto nápovědu\n"
    "  --version   vypíše verzi programu\n"
    "\n"
    "Přijímá i přepínače Qt (-platform, -style, ...). Nastavení a data jsou\n"
    "v $KAVLOR_HOME, jinak v ~/.local/share/kavlordesk.\n";

}  // namespace

bool LoadQtTranslations() {
  // Needs the application object to exist already: as the parent it keeps the translator alive and
  // deletes it at the end, because installing a translator does not hand over ownership.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::Czech, QLocale::Czechia), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Deleted at once, since the parent would otherwise keep the unused object until the program
    // ends.
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

int RunDesktop(int argc, char** argv) {
  // Answered before Qt starts, so that they work without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "kavlordesk " << kVersion << '\n';
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage << kHelp;
      return 0;
    }
  }
  // Qt takes its own options (-platform, -style, ...) out of argv first.
  QApplication application(argc, argv);
  bool demo = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--demo") == 0) {
      demo = true;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  QApplication::setApplicationName(QStringLiteral("KavlorDesk"));
  // Ties the windows to kavlordesk.desktop (the Wayland app id).
  QGuiApplication::setDesktopFileName(QStringLiteral("kavlordesk"));
  LoadQtTranslations();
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
  // What the port layer says while it opens a port (ModemManager letting
  // go of it) goes to the status bar.
  SerialPortOptions portOptions;
  portOptions.notice = [&linkUi](const std::string& text) {
    linkUi.ShowProgress(Utf8ToCp1250(text));
  };
  PhoneLink link(MakeSystemSerialPort(std::move(portOptions)), linkUi, clock);
  int result = 0;
  {
    // The demo phone's files and settings stay in a folder of their own.
    const std::string folder = demoPhone ? DemoDir() : ProgramDir();
    // en: "Demo: the files are in the folder "
    if (demoPhone) std::cerr << "Ukázka: soubory jsou ve složce " << folder << '\n';
    MainWindow window({settings, link, linkUi, dialogs, SystemDateTime()}, folder);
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
