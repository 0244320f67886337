#pragma once
// Start-up and the message loop of the desktop program.

namespace kavlor {

// Qt's own Czech texts, so that the standard dialogs (colours, fonts, files,
// printing) speak the program's language. False when Qt's translations are
// not installed (Debian: qt6-translations-l10n); the dialogs are English then.
bool LoadQtTranslations();

// `kavlordesk [--demo]`: the configured phone, or the simulated phone in
// this process. Returns the program's exit code.
int RunDesktop(int argc, char** argv);

}  // namespace kavlor
