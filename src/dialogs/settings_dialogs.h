#pragma once
// The settings commands of the main window: port and speed (1120),
// preferences (1143), the phone's language (1119) and the profiles (1146 new,
// 1148 change, 1147 delete).
namespace kavlor {

class MainWindow;

void RegisterSettingsCommands(MainWindow& window);

// Each command as the menu runs it (the registration binds them).
void RunPortDialog(MainWindow& window);
void RunPreferenceDialog(MainWindow& window);
void RunLanguageDialog(MainWindow& window);
void RunNewProfile(MainWindow& window);
void RunChangeProfile(MainWindow& window);
void RunDeleteProfile(MainWindow& window);

}  // namespace kavlor
