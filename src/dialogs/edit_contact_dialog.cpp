/*
 * Lets the user edit a contact in a modal form and returns the result without storing it. One
 * table ties the text fields to their places in the contact, and both filling the form and reading
 * it back go through that table. When the user confirms, the index, the telephone numbers and the
 * column lengths are checked, and a refused field gets the focus while the form stays open. The
 * returned contact is built on the one passed in, so data the form does not show is carried over.
 */
#include "dialogs/edit_contact_dialog.h"

#include <QDialog>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/field_rules.h"
#include "encoding/code_page_1250.h"
#include "services/command_values.h"
#include "storage/contacts_db.h"
#include "storage/error_sink.h"
#include "ui_dl_editcontact.h"

namespace kavlor {
namespace {

using Form = Ui::EditContactDialog;

// A field of the dialog and where it lives in the contact: a whole column,
// or one ';'-separated part of NAME or ADDRESS (the other parts are kept).
struct ContactField {
  QLineEdit* Form::*Field;
  Text Contact::*Column;
  int Part;  // 0 for the whole column
};
// Parts count from 1, since 0 stands for the whole column. A new text field needs a line here to
// be both shown and read back; a telephone field also needs one in kNumberFields to be checked.
constexpr ContactField kFields[] = {
    {&Form::contactDisplayName, &Contact::DisplayName, 0},
    {&Form::contactGivenName, &Contact::Name, 2},
    {&Form::contactSurname, &Contact::Name, 1},
    {&Form::contactCompany, &Contact::Company, 0},
    {&Form::contactMobile, &Contact::TelCell, 0},
    {&Form::contactHome, &Contact::TelHome, 0},
    {&Form::contactWork, &Contact::TelWork, 0},
    {&Form::contactFax, &Contact::TelFax, 0},
    {&Form::contactEmail, &Contact::Email, 0},
    {&Form::contactUrl, &Contact::Url, 0},
    {&Form::contactStreet, &Contact::Address, 3},
    {&Form::contactCity, &Contact::Address, 4},
    {&Form::contactPostcode, &Contact::Address, 6},
    {&Form::contactCountry, &Contact::Address, 7},
};
QLineEdit* Form::*const kNumberFields[] = {&Form::contactMobile, &Form::contactHome,
                                           &Form::contactWork, &Form::contactFax};

void ShowContact(Form& form, const Contact& contact) {
  for (const ContactField& field : kFields) {
    const Text& column = contact.*field.Column;
    (form.*field.Field)->setText(ToQString(field.Part ? ContactPart(column, field.Part) : column));
  }
  form.contactVip->setChecked(CategoryHasVip(contact.Category));
}

// The contact as the dialog shows it: what it has no field for is kept.
Contact ContactOfForm(const Form& form, Contact contact) {
  for (const ContactField& field : kFields) {
    const Text text = Trim(ToText((form.*field.Field)->text()));
    Text& column = contact.*field.Column;
    column = field.Part ? WithContactPart(column, field.Part, text) : text;
  }
  contact.Category = CategoryWithVip(contact.Category, form.contactVip->isChecked());
  return contact;
}

// The field whose text the record cannot take whole, or nullptr: a number
// the phone would refuse, or names, address parts or categories longer
// together than their column.
QWidget* RefusedField(ErrorSink& ui, const Form& form, const Contact& original) {
  for (QLineEdit* Form::*field : kNumberFields) {
    const Text number = Trim(ToText((form.*field)->text()));
    // An empty number is allowed and simply clears the column.
    if (!number.empty() && !CommandNumber(number, NumberUse::Stored)) {
      ui.ShowError(BadNumberText(number));
      return form.*field;
    }
  }
  // Lengths are measured on the joined columns because parts the form does not show take up room
  // too. The table below holds references into this contact, so it has to outlive the loop.
  const Contact shown = ContactOfForm(form, original);
  const struct {
    const Text& Value;
    int Column;
    QWidget* Field;
  } joined[] = {{shown.Name, 4, form.contactSurname},
                {shown.Address, 5, form.contactStreet},
                {shown.Category, 13, form.contactVip}};
  for (const auto& [value, column, field] : joined) {
    // Column numbers in the table count from 1, the column array from 0.
    const int length = ContactColumns()[static_cast<size_t>(column - 1)].Length;
    if (value.size() > static_cast<size_t>(length)) {
      ui.ShowError(Utf8ToCp1250("Údaje jsou dohromady delší, než záznam kontaktu pojme (" +
                                std::to_string(length) + " znaků)."));
      return field;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<ContactFields> EditContactForm(QWidget* parent, const Contact& contact,
                                             std::optional<int> shownIndex, ErrorSink& errors) {
  QDialog dialog(parent);
  Form form;
  BuildDialog(dialog, form);
  for (QLineEdit* Form::*field : kNumberFields) AcceptTelephoneNumber(form.*field);
  AcceptIndex(form.contactIndex);
  ShowContact(form, contact);
  if (shownIndex) form.contactIndex->setText(QString::number(*shownIndex));

  // The template's direct way from OK to accept is cut first. Otherwise the form would close
  // whatever the checks below decide.
  QObject::disconnect(form.buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(form.buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (TypedIndex(form.contactIndex->text()) == 0) {
      errors.ShowError(IndexRangeText());
      form.contactIndex->setFocus();
      return;
    }
    if (QWidget* refused = RefusedField(errors, form, contact)) {
      refused->setFocus();
      return;
    }
    dialog.accept();
  });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The contact is read from the form once more, on top of the original. The index is returned
  // beside it, and the caller decides what to do with both.
  return ContactFields{ContactOfForm(form, contact), TypedIndex(form.contactIndex->text())};
}

}  // namespace kavlor
