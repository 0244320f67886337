#pragma once
// The commands that move data between the program and files: the export of
// the current view, the import and change of the local phonebook file, the
// vCard import into the contacts and the export of the selected contact.
namespace kavlor {

class MainWindow;

void RegisterTransferFileCommands(MainWindow& window);

}  // namespace kavlor
