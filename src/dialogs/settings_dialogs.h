#pragma once
// The settings commands of the main window: port and speed, preferences,
// the phone's language and the profiles (new, change, delete).
#include <string>

namespace kavlor {

class MainWindow;

void RegisterSettingsCommands(MainWindow& window);

// Each command as the menu runs it (the registration binds them).
void RunPortDialog(MainWindow& window);
// Where the port dialog lists the serial devices: /dev and /sys/class/tty,
// or a tree a test lays out.
void SetPortDialogDeviceRoots(const std::string& devRoot, const std::string& sysRoot);
void RunPreferenceDialog(MainWindow& window);
void RunLanguageDialog(MainWindow& window);
void RunNewProfile(MainWindow& window);
void RunChangeProfile(MainWindow& window);
void RunDeleteProfile(MainWindow& window);

}  // namespace kavlor
