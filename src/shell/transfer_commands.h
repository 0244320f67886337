#pragma once
// The commands that move entries between the lists and the phone and that
// create, edit and delete the selected item of the phonebook views.
namespace kavlor {

class MainWindow;

void RegisterTransferCommands(MainWindow& window);

// Asks for the code of a PIN state in the PIN or PUK dialog and enters it; a
// wrong code is told. False when the user gave up.
bool EnterSimCode(MainWindow& window, int pinState);

}  // namespace kavlor
