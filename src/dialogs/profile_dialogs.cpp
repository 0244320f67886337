// "Jméno profilu" and "Profil": creating, changing and deleting profiles
// through the settings store.
#include <QDialog>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/field_rules.h"
#include "dialogs/settings_dialogs.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/settings.h"
#include "texts/message_texts.h"
#include "ui_dl_profilelist.h"
#include "ui_dl_profilenew.h"
#include "views/list_window.h"

namespace kavlor {
namespace {

std::vector<Text> UserProfiles(const Settings& settings) {
  std::vector<Text> names;
  for (int slot = 1; slot <= kProfileSlotCount; ++slot) {
    const Text& name = settings.ProfileSlots[static_cast<size_t>(slot)];
    if (!Trim(name).empty()) names.push_back(name);
  }
  return names;
}

// Opens "Profil" with `names`, `selected` preselected; the name the user
// chose, or nothing on Cancel. With `chooseSelected` false a name counts
// as chosen only once the selection changes.
std::optional<Text> ChooseProfile(MainWindow& window, const std::vector<Text>& names,
                                  const Text& selected, bool chooseSelected) {
  QDialog dialog(&window);
  Ui::ProfileListDialog form;
  BuildDialog(dialog, form);
  for (const Text& name : names) {
    form.profileChoice->addItem(ToQString(name));
    if (name == selected) form.profileChoice->setCurrentIndex(form.profileChoice->count() - 1);
  }
  Text chosen = chooseSelected ? ToText(form.profileChoice->currentText()) : Text{};
  QObject::connect(form.profileChoice, &QComboBox::currentIndexChanged, &dialog,
                   [&chosen, &form] { chosen = ToText(form.profileChoice->currentText()); });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return chosen;
}

// After the current profile changed: the window where the new profile keeps
// it, the link on its port, and its name in the status bar.
void ShowProfile(MainWindow& window) {
  window.ApplyPlacement();
  window.ApplyLinkSettings();
  window.RepaintChildren();
  window.RefreshStatusBar();
}

}  // namespace

void RunNewProfile(MainWindow& window) {
  Settings& settings = window.Parts().settings;
  QDialog dialog(&window);
  Ui::ProfileNewDialog form;
  BuildDialog(dialog, form);
  form.promptText->setText(ToQString(MessageText(130)));
  // These would break the settings file's section and key lines.
  RefuseCharacters(form.profileName, QStringLiteral("\"';=[]"));
  if (dialog.exec() != QDialog::Accepted) return;
  const Text name = Trim(ToText(form.profileName->text())).substr(0, kProfileNameLength);
  if (name.empty()) return;
  window.StorePlacement();
  Text owner;
  const ProfileAdd added = AddProfile(settings, name, &owner);
  if (const Text problem = ProfileAddProblem(added, name, owner); !problem.empty()) {
    window.Parts().dialogs.MessageBox(&window, BoxIcon::Stop, BoxButtons::Ok,
                                      ToQString(MessageText(37)), ToQString(problem));
  }
  if (added != ProfileAdd::Added && added != ProfileAdd::Switched) return;
  ShowProfile(window);
}

void RunChangeProfile(MainWindow& window) {
  Settings& settings = window.Parts().settings;
  std::vector<Text> names = UserProfiles(settings);
  names.insert(names.begin(), kDefaultProfile);
  std::optional<Text> chosen = ChooseProfile(window, names, settings.CurrentProfile, false);
  if (!chosen || chosen->empty() || *chosen == settings.CurrentProfile) return;
  window.StorePlacement();
  SwitchProfile(settings, *chosen);
  window.List()->SetView(ViewKind::LocalPhonebook);
  ShowProfile(window);
  window.Dispatch(Command::Reload);
}

void RunDeleteProfile(MainWindow& window) {
  Settings& settings = window.Parts().settings;
  std::vector<Text> names;
  for (const Text& name : UserProfiles(settings)) {
    if (name != settings.CurrentProfile) names.push_back(name);
  }
  const Text first = names.empty() ? Text{} : names.front();
  std::optional<Text> chosen = ChooseProfile(window, names, first, true);
  if (!chosen || chosen->empty()) return;
  DeleteProfile(settings, *chosen);
}

}  // namespace kavlor
