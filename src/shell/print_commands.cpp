/*
 * Hooks printing into the window's command table: page set-up and print preview share one
 * QPrinter, and the preview draws the current list's rows on it.
 */
#include "shell/print_commands.h"

#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <memory>

#include "shell/main_window.h"
#include "views/print_view.h"

namespace kavlor {

void RegisterPrintCommands(MainWindow& window) {
  // One printer for the set-up and the prints, so that a chosen printer and
  // page stay for the next print.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  // Called at each paint request, not at registration, so a font changed between two prints is
  // used by the next one.
  auto look = [&window] {
    ListWindow* list = window.List();
    return ScreenLook{list->ViewsFont(), list->LineHeight(),
                      static_cast<double>(list->logicalDpiY())};
  };
  window.Commands().Register(Command::Print, [&window, printer, look] {
    QPrintPreviewDialog preview(printer.get(), &window);
    preview.setWindowTitle(QStringLiteral("KavlorDesk"));
    // The preview can ask for its pages more than once, for instance after a change of orientation
    // in it, so the handler must draw everything afresh and keep nothing between calls.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&window, look](QPrinter* target) {
                       PrintViewRows(*target, window.List()->Rows(), window.Parts().settings,
                                     look());
                     });
    preview.exec();
  });
  window.Commands().Register(Command::PrintSetup, [&window, printer] {
    QPageSetupDialog setup(printer.get(), &window);
    setup.exec();
  });
}

}  // namespace kavlor
