// "Nastavení" and "Volba jazyka", and the registration of the settings
// commands.
#include "dialogs/settings_dialogs.h"

#include <QDialog>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/field_rules.h"
#include "link/phone_link.h"
#include "services/phone_settings.h"
#include "shell/main_window.h"
#include "storage/settings.h"
#include "texts/national_tables.h"
#include "ui_dl_language.h"
#include "ui_dl_preference.h"

namespace kavlor {
namespace {

// Longest country code kept, in characters; RunPreferenceDialog cuts off what goes beyond it.
constexpr size_t kCountryCodeLength = 16;

}  // namespace

// Each handler holds a reference to the window and runs later, when its command is issued, so the
// window must outlive the registered handlers.
void RegisterSettingsCommands(MainWindow& window) {
  CommandTable& commands = window.Commands();
  commands.Register(Command::PhoneLanguage, [&window] { RunLanguageDialog(window); });
  commands.Register(Command::PortSettings, [&window] { RunPortDialog(window); });
  commands.Register(Command::Preferences, [&window] { RunPreferenceDialog(window); });
  commands.Register(Command::NewProfile, [&window] { RunNewProfile(window); });
  commands.Register(Command::DeleteProfile, [&window] { RunDeleteProfile(window); });
  commands.Register(Command::ChangeProfile, [&window] { RunChangeProfile(window); });
}

// Works on the Settings object in place: the form is filled from it, Cancel returns before
// anything is written, and OK copies all the fields back.
void RunPreferenceDialog(MainWindow& window) {
  Settings& settings = window.Parts().settings;
  QDialog dialog(&window);
  Ui::PreferenceDialog form;
  BuildDialog(dialog, form);
  AcceptTelephoneNumber(form.countryCode);
  form.countryCode->setText(ToQString(settings.CountryCode));
  form.noLoadOwnNumbers->setChecked(settings.NoLoadON);
  form.noLoadFixedDialling->setChecked(settings.NoLoadFD);
  form.miniHelpOff->setChecked(settings.MiniHelpOff);
  form.exactReads->setChecked(settings.ExactReads);
  if (dialog.exec() != QDialog::Accepted) return;
  settings.CountryCode = ToText(form.countryCode->text()).substr(0, kCountryCodeLength);
  settings.NoLoadON = form.noLoadOwnNumbers->isChecked();
  settings.NoLoadFD = form.noLoadFixedDialling->isChecked();
  settings.MiniHelpOff = form.miniHelpOff->isChecked();
  settings.ExactReads = form.exactReads->isChecked();
  // Comes after the last assignment, so that whatever the children draw from these settings is
  // already current.
  window.RepaintChildren();
}

// Talks to the phone twice, before the dialog to learn the current language and after it to set
// the new one. The busy display covers just those calls and is taken down before the dialog waits
// for the user.
void RunLanguageDialog(MainWindow& window) {
  PhoneLink& link = window.Parts().link;
  if (!link.EnsureConnected()) return;
  window.ShowBusy();
  const int current = QueryLanguage(link);
  window.HideBusy();

  QDialog dialog(&window);
  Ui::LanguageDialog form;
  BuildDialog(dialog, form);
  // Tries each value of one byte and lists those that have a name. The code travels as item data
  // because rows and codes differ: if only 0 and 2 had names, code 2 would be row 1.
  for (int code = 0; code <= 255; ++code) {
    const Text name = LanguageName(code);
    if (name.empty()) continue;
    form.languageChoice->addItem(ToQString(name), code);
    if (code == current) form.languageChoice->setCurrentIndex(form.languageChoice->count() - 1);
  }
  // Only a change of the selection chooses: a current code without a name
  // stays as it is.
  int chosen = current;
  // Connected after the list is filled: the first item added to an empty combo box becomes current
  // and emits this signal, which would overwrite chosen.
  QObject::connect(form.languageChoice, &QComboBox::currentIndexChanged, &dialog,
                   [&chosen, &form] { chosen = form.languageChoice->currentData().toInt(); });
  // Picking another language and then going back to the current one also ends here, with nothing
  // sent to the phone.
  if (dialog.exec() != QDialog::Accepted || chosen == current) return;
  window.ShowBusy();
  SetLanguage(link, chosen);
  window.HideBusy();
}

}  // namespace kavlor
