#include "shell/user_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

namespace kavlor {

std::optional<QString> UserDialogs::OpenFile(QWidget* owner, const QString& caption,
                                             const QString& folder, const QString& filter) {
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
  if (!ok) return std::nullopt;
  return chosen;
}

}  // namespace kavlor
