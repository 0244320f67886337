/*
 * Puts the file commands into the window's command table: exports of a view or a contact card,
 * imports into the local phonebook, and the switch to another phonebook file. A handler asks for a
 * path first and leaves data and settings alone on Cancel. The imports make sure a local list
 * exists, change it in memory and then dispatch Reload; the switch changes the settings and
 * dispatches the same command. Export and the card export also have conditions, built on the
 * functions their handlers test.
 */
#include "shell/transfer_files.h"

#include <cerrno>

#include "controls/qt_text.h"
#include "desk/view_export.h"
#include "dialogs/file_dialogs.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/atomic_file.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "storage/vcard.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

void ShowError(MainWindow& window, const QString& text) {
  window.Parts().dialogs.MessageBox(&window, BoxIcon::Stop, BoxButtons::Ok,
                                    ToQString(MessageText(37)), text);
}

void CannotCreate(MainWindow& window) {
  ShowError(window, ToQString(MessageText(33)));
}

// A view without lines (the device information never has any) is not
// exported: that would only empty the chosen file.
bool CanExportView(MainWindow& window) {
  return HasExportLines(window.State().CurrentView, window.State());
}

void ExportView(MainWindow& window) {
  // Tested here as well as in the command's condition, so the handler is right on its own when it
  // is run without that condition having been asked.
  if (!CanExportView(window)) return;
  const ViewKind view = window.State().CurrentView;
  // WriteViewExport gets only the view and the path, so the dialog has to be told here whether an
  // existing file is added to or replaced.
  const bool appends = ExportAppends(view);
  std::string path;
  if (!SaveFileDialog(window.Parts().dialogs, &window, FileKind::Csv, path,
                      appends ? ExistingFile::Append : ExistingFile::Replace)) {
    return;
  }
  if (!WriteViewExport(view, window.State(), path)) CannotCreate(window);
}

// A file every row of which reads as an entry; an empty or missing file is
// one too (it becomes a new phonebook).
bool LooksLikeLocalPhonebook(const std::string& content) {
  for (const LocalPhonebookRow& row : ParseOutsidePhonebook(content).Rows) {
    if (!row.Problem.empty()) return false;
  }
  return true;
}

// The settings are changed last, after the file has been read, the question answered and the copy
// written. Each early return therefore leaves the program on its old phonebook.
void ChangeLocalFile(MainWindow& window) {
  Settings& settings = window.Parts().settings;
  // A copy, because the dialog starts from this path and also returns its choice in it; the
  // setting itself must not change on Cancel.
  std::string path = settings.LocalPhoneDir;
  if (!OpenFileDialog(window.Parts().dialogs, &window, FileKind::LocalPhonebooks, path)) return;
  std::string content;
  const int error = ReadWholeFile(path, content);
  // A missing file is accepted, since it becomes a new phonebook; content is then still empty and
  // the test below is skipped.
  if (error != 0 && error != ENOENT) {
    ShowError(window, QStringLiteral("Soubor nelze přečíst."));
    return;
  }
  if (error == 0 && !LooksLikeLocalPhonebook(content)) {
    const QString question = QStringLiteral(
        "Soubor nevypadá jako telefonní seznam: řádky, které nelze přečíst, se při uložení "
        "ztratí.\nPůvodní soubor se uchová jako .bak. Použít ho?");
    if (window.Parts().dialogs.MessageBox(&window, BoxIcon::Question, BoxButtons::OkCancel,
                                          ToQString(MessageText(66)), question) != kButtonOk) {
      return;
    }
    // The copy holds the bytes exactly as read and must exist before the file is taken into use,
    // because a later save drops the unreadable rows. If it cannot be written, the switch is given
    // up.
    if (!WriteFileAtomically(path + ".bak", content)) {
      CannotCreate(window);
      return;
    }
  }
  settings.LocalPhoneDir = path;
  // Both paths must be set before Reload is dispatched, so that they belong to the same phonebook
  // when it runs.
  settings.DbfPath = ChangeExtension(path, "DBF");
  window.Dispatch(Command::Reload);
}

void ImportLocalFile(MainWindow& window) {
  Settings& settings = window.Parts().settings;
  std::string path = settings.LocalPhoneDir;
  if (!OpenFileDialog(window.Parts().dialogs, &window, FileKind::LocalPhonebooks, path)) return;
  AppState& state = window.State();
  // The import below dereferences state.Local, which may still be empty at this point.
  EnsureLocalPhonebook(state, settings.LocalPhoneDir, &window.Parts().clock);
  const LocalImport import = ImportLocalPhonebookFile(*state.Local, path);
  if (!import.Read) {
    ShowError(window, QStringLiteral("Soubor nelze přečíst."));
    return;
  }
  window.Dispatch(Command::Reload);
  // Rows with a problem count as refused unless they were merely cut. With 3 problem rows, 1 of
  // them cut, and 2 entries kept out, refused is 2 and the message reports 4 as not added.
  size_t refused = 0;
  for (const LocalPhonebookRow& row : import.File.Rows) {
    if (!row.Problem.empty() && !row.Cut) ++refused;
  }
  // An import that took everything says nothing; the reloaded list is answer enough.
  if (refused > 0 || import.KeptOut > 0) {
    window.Parts().dialogs.MessageBox(&window, BoxIcon::Information, BoxButtons::Ok,
                                      ToQString(MessageText(66)),
                                      QStringLiteral("Přidáno položek: %1, nepřidáno: %2")
                                          .arg(import.Added)
                                          .arg(refused + import.KeptOut));
  }
}

void ImportCards(MainWindow& window) {
  std::string path;
  if (!OpenFileDialog(window.Parts().dialogs, &window, FileKind::Cards, path)) return;
  std::string content;
  if (ReadWholeFile(path, content) != 0) {
    ShowError(window, QStringLiteral("Soubor nelze přečíst."));
    return;
  }
  AppState& state = window.State();
  // As in ImportLocalFile, the list must exist before it is dereferenced for the import.
  EnsureLocalPhonebook(state, window.Parts().settings.LocalPhoneDir, &window.Parts().clock);
  const CardImport result = ImportVCards(*state.Local, content);
  state.ContactsChanged = result.Taken > 0;
  // The reload saves the contacts with the list and reads both again.
  window.Dispatch(Command::Reload);
  window.Parts().dialogs.MessageBox(&window, BoxIcon::Information, BoxButtons::Ok,
                                    ToQString(MessageText(131)),
                                    ToQString(CardImportReport(result)));
}

// The position of the selected contact's card in the local contacts, or -1.
int SelectedCard(MainWindow& window) {
  AppState& state = window.State();
  if (!state.SelectedEntry.IsSet() || state.CurrentContactIndex < 0 || !state.Local) return -1;
  // The contact's index is its own number, not its place in the vector, so it has to be searched
  // for.
  return FindContactPosition(state.Local->Contacts, state.CurrentContactIndex);
}

void ExportCard(MainWindow& window) {
  const int position = SelectedCard(window);
  // Also protects the cast to size_t below, which would make a huge subscript of -1.
  if (position < 0) return;
  AppState& state = window.State();
  std::string path;
  if (!SaveFileDialog(window.Parts().dialogs, &window, FileKind::Cards, path)) return;
  std::string card;
  WriteVCard(state.Local->Contacts[static_cast<size_t>(position)], card, VcardFor::OtherPrograms);
  if (!WriteFileAtomically(path, card)) CannotCreate(window);
}

}  // namespace

void RegisterTransferFileCommands(MainWindow& window) {
  CommandTable& commands = window.Commands();
  commands.Register(Command::Export, [&window] { ExportView(window); });
  commands.Register(Command::ChangeLocalFile, [&window] { ChangeLocalFile(window); });
  commands.Register(Command::ImportLocal, [&window] { ImportLocalFile(window); });
  commands.Register(Command::ImportCards, [&window] { ImportCards(window); });
  commands.Register(Command::ExportCards, [&window] { ExportCard(window); });
  // The conditions use the same tests as the handlers, so a command is offered exactly when its
  // handler would get as far as the file dialog.
  commands.SetCondition(Command::Export, [&window] { return CanExportView(window); });
  commands.SetCondition(Command::ExportCards, [&window] { return SelectedCard(window) >= 0; });
}

}  // namespace kavlor
