/*
 * Asks for a PIN, for a PUK with a new PIN, or for a line of text, each in a modal dialog that
 * lives only for the call. The two code dialogs limit typing to digits and tie the OK button to a
 * length check, while the text dialog takes its limits from the caller. Cancelling gives an empty
 * optional in all three.
 */
#include "dialogs/pin_dialogs.h"

#include <QDialog>
#include <QRegularExpressionValidator>
#include <functional>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "services/security.h"
#include "ui_dl_input.h"
#include "ui_dl_pin.h"
#include "ui_dl_puk.h"

namespace kavlor {
namespace {

// An empty field passes as well; the length is left to EnableOkWhen. Codes stay text throughout,
// so leading zeros are kept.
void AcceptDigits(QLineEdit* field) {
  field->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
}

// OK only once the codes have the lengths the standard gives them: a typing
// slip costs no try of the card.
template <class Form>
void EnableOkWhen(Form& form, std::function<bool()> valid) {
  QPushButton* ok = form.buttons->button(QDialogButtonBox::Ok);
  auto update = [ok, valid] { ok->setEnabled(valid()); };
  // Run once by hand, as no textChanged arrives before the first keystroke.
  update();
  // Watches every line edit under the button box's parent, so in the PUK dialog either field
  // rechecks both codes. The form must be built before this call.
  for (QLineEdit* field : form.buttons->parentWidget()->template findChildren<QLineEdit*>()) {
    QObject::connect(field, &QLineEdit::textChanged, ok, update);
  }
}

}  // namespace

std::optional<std::string> AskPin(QWidget* owner, const Text& codeName) {
  QDialog dialog(owner);
  Ui::PinDialog form;
  BuildDialog(dialog, form);
  form.codeName->setText(ToQString(codeName));
  AcceptDigits(form.code);
  // Holding the form by reference works because exec() returns before the form goes out of scope.
  EnableOkWhen(form, [&form] { return IsPinLength(form.code->text().toStdString()); });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return form.code->text().toStdString();
}

std::optional<PukCodes> AskPuk(QWidget* owner, const Text& pukName, const Text& newPinName) {
  QDialog dialog(owner);
  Ui::PukDialog form;
  BuildDialog(dialog, form);
  form.codeName->setText(ToQString(pukName));
  form.newCodeName->setText(ToQString(newPinName));
  AcceptDigits(form.code);
  AcceptDigits(form.newCode);
  EnableOkWhen(form, [&form] {
    return IsPukLength(form.code->text().toStdString()) &&
           IsPinLength(form.newCode->text().toStdString());
  });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return PukCodes{form.code->text().toStdString(), form.newCode->text().toStdString()};
}

// OK on an empty field returns an empty text, which callers can tell from the missing value of a
// cancel.
std::optional<Text> AskText(QWidget* owner, const InputBoxTexts& texts) {
  QDialog dialog(owner);
  Ui::InputDialog form;
  BuildDialog(dialog, form);
  dialog.setWindowTitle(ToQString(texts.Caption));
  form.prompt->setText(ToQString(texts.Prompt));
  // Set before the text, so Qt cuts a longer initial answer to this length.
  form.answer->setMaxLength(texts.MaxLength);
  form.answer->setText(ToQString(texts.Initial));
  // Hides the characters on screen only; the returned text is what was typed.
  if (texts.Masked) form.answer->setEchoMode(QLineEdit::Password);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ToText(form.answer->text());
}

}  // namespace kavlor
