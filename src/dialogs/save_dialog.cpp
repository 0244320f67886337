/*
 * Runs the modal dialog that chooses what to send, filling the form from the caller's settings and
 * range and copying the answers back only after OK.
 */
#include "dialogs/save_dialog.h"

#include <QDialog>
#include <QWidget>

#include "dialogs/dialog_buttons.h"
#include "storage/settings.h"
#include "ui_dl_save.h"

namespace kavlor {
namespace {

void ReadInteger(const QLineEdit* field, int32_t& value) {
  bool ok = false;
  const int typed = field->text().trimmed().toInt(&ok);
  if (ok) value = typed;
}

}  // namespace

std::optional<SendChoice> AskSendChoice(QWidget* owner, Settings& settings, SendRange& range) {
  QDialog dialog(owner);
  Ui::SaveDialog form;
  BuildDialog(dialog, form);
  // Box i sets choice.Memories[i], so the order here must match that of Memories, which may have
  // no more slots than there are boxes.
  QCheckBox* boxes[] = {form.sendFD, form.sendSM, form.sendME, form.sendON, form.sendAD};
  // Ticked at each opening: unlike the range switch, its last state is not kept.
  form.onlyChanged->setChecked(true);
  form.rangeOn->setChecked(range.On);
  form.indexFrom->setText(QString::number(settings.IndexMin));
  form.indexTo->setText(QString::number(settings.IndexMax));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  SendChoice choice;
  for (size_t i = 0; i < choice.Memories.size(); ++i) choice.Memories[i] = boxes[i]->isChecked();
  choice.OnlyChanged = form.onlyChanged->isChecked();
  range.On = form.rangeOn->isChecked();
  ReadInteger(form.indexFrom, settings.IndexMin);
  ReadInteger(form.indexTo, settings.IndexMax);
  return choice;
}

}  // namespace kavlor
