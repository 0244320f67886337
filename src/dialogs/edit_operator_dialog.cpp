#include "dialogs/edit_operator_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "ui_dl_prefoper.h"

namespace kavlor {
namespace {

constexpr int kLabelLength = 40;

}  // namespace

bool EditOperatorForm(
    QWidget* parent, const NetworkEntry* edited, const NetworkList* known,
    const std::function<OperatorFormAnswer(const Text& label, const Text& index)>& save) {
  QDialog dialog(parent);
  Ui::PrefOperDialog form;
  BuildDialog(dialog, form);
  form.operatorIndex->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]*")), form.operatorIndex));
  form.operatorChoice->lineEdit()->setMaxLength(kLabelLength);
  if (known) {
    for (const NetworkEntry& entry : *known) {
      form.operatorChoice->addItem(ToQString(KnownNetworkLabel(entry)));
    }
  }
  form.operatorChoice->setCurrentIndex(-1);
  if (edited) {
    form.operatorIndex->setText(QString::number(edited->Status));
    form.operatorChoice->setEditText(ToQString(KnownNetworkLabel(*edited)));
  } else {
    form.operatorChoice->setEditText(QString());
  }
  // A refused label keeps the dialog open for another try.
  QObject::disconnect(form.buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(form.buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    const OperatorFormAnswer answer =
        save(ToText(form.operatorChoice->currentText()), ToText(form.operatorIndex->text()));
    if (!answer.Close) return;
    if (answer.Saved) {
      dialog.accept();
    } else {
      dialog.reject();
    }
  });
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace kavlor
