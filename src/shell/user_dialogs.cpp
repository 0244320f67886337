/*
 * Asks the program's modal questions through Qt's dialogs and turns each answer into a button code
 * or an optional value. The choosers report Cancel as an empty optional, so callers need not know
 * how each Qt dialog signals it. Each call blocks until its dialog closes, and nothing is kept
 * between calls.
 */
#include "shell/user_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

namespace kavlor {

std::optional<QString> UserDialogs::OpenFile(QWidget* owner, const QString& caption,
                                             const QString& folder, const QString& filter) {
  // Qt returns an empty string on Cancel. This body sits in the base class, so QtDialogs, which
  // does not override it, uses it as it is.
  const QString chosen = QFileDialog::getOpenFileName(owner, caption, folder, filter);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

int QtDialogs::MessageBox(QWidget* owner, BoxIcon icon, BoxButtons buttons, const QString& caption,
                          const QString& text) {
  QMessageBox::Icon kind = QMessageBox::Information;
  if (icon == BoxIcon::Question) kind = QMessageBox::Question;
  if (icon == BoxIcon::Stop) kind = QMessageBox::Critical;
  QMessageBox::StandardButtons choice = QMessageBox::Ok;
  if (buttons == BoxButtons::OkCancel) choice |= QMessageBox::Cancel;
  QMessageBox box(kind, caption, text, choice, owner);
  // Whatever is not Ok counts as Cancel, so Escape on an OK/Cancel box declines.
  return box.exec() == QMessageBox::Ok ? kButtonOk : kButtonCancel;
}

std::optional<QColor> QtDialogs::ChooseColor(QWidget* owner, const QColor& current) {
  QColor chosen = QColorDialog::getColor(current, owner);
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

std::optional<QFont> QtDialogs::ChooseFont(QWidget* owner, const QFont* current) {
  bool ok = false;
  QFont chosen =
      current ? QFontDialog::getFont(&ok, *current, owner) : QFontDialog::getFont(&ok, owner);
  // The font returned after Cancel is still a usable one, so only the flag tells the two apart.
  if (!ok) return std::nullopt;
  return chosen;
}

std::optional<QString> QtDialogs::ChooseFile(QWidget* owner, const FileRequest& request) {
  QFileDialog dialog(owner, request.Title, request.Directory, request.Filter);
  dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile lets the user type the name of a file that does not exist yet.
  dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The callers ask themselves: an appending export asks another question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setOption(QFileDialog::ReadOnly, false);
  if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace kavlor
