#pragma once
// The print commands of the main window over views/print_view.
namespace kavlor {

class MainWindow;

// `Command::Print` (after a preview) and `Command::PrintSetup`.
void RegisterPrintCommands(MainWindow& window);

}  // namespace kavlor
