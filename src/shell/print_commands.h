#pragma once
// The print commands of the main window over views/print_view.
namespace kavlor {

class MainWindow;

// Commands 1000 (print, after a preview) and 1001 (printer set-up).
void RegisterPrintCommands(MainWindow& window);

}  // namespace kavlor
