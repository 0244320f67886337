#pragma once
// The commands that move entries between the lists and the phone and that
// create, edit and delete the selected item of the phonebook views.
namespace kavlor {

class MainWindow;

void RegisterTransferCommands(MainWindow& window);

}  // namespace kavlor
