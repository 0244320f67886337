#include "dialogs/edit_dialog.h"

#include <QDialog>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/field_rules.h"
#include "storage/error_sink.h"
#include "texts/message_texts.h"
#include "ui_dl_edit.h"

namespace kavlor {

std::optional<EntryFields> EditEntryForm(QWidget* parent, const PhonebookEntry& entry,
                                         bool showIndex, ErrorSink& errors) {
  QDialog dialog(parent);
  Ui::EditDialog form;
  BuildDialog(dialog, form);
  AcceptTelephoneNumber(form.entryNumber);
  AcceptIndex(form.entryIndex);
  for (int memory : kEntryMemories) {
    form.entryMemory->addItem(ToQString(MessageText(Memory(memory).NameText)), memory);
  }
  form.entryName->setText(ToQString(entry.Name.substr(0, kMaxEntryText)));
  form.entryNumber->setText(ToQString(entry.Number.substr(0, kMaxEntryText)));
  if (showIndex) form.entryIndex->setText(QString::number(entry.Index));
  form.entryVip->setChecked(entry.Vip);
  const int shown = form.entryMemory->findData(static_cast<int>(entry.Memory));
  form.entryMemory->setCurrentIndex(shown >= 0 ? shown : 1);

  // An index above what a memory holds is told before the dialog closes.
  QObject::disconnect(form.buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(form.buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (TypedIndex(form.entryIndex->text()) == 0) {
      errors.ShowError(IndexRangeText());
      form.entryIndex->setFocus();
      return;
    }
    dialog.accept();
  });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  EntryFields typed;
  typed.Name = ToText(form.entryName->text());
  typed.Number = ToText(form.entryNumber->text());
  typed.Memory = form.entryMemory->currentData().toInt();
  typed.Index = TypedIndex(form.entryIndex->text());
  typed.Vip = form.entryVip->isChecked();
  return typed;
}

}  // namespace kavlor
