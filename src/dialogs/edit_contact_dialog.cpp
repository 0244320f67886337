#include "dialogs/edit_contact_dialog.h"

#include <QDialog>
#include <initializer_list>
#include <set>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/field_rules.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/cards_calendar.h"
#include "services/command_values.h"
#include "services/objects.h"
#include "shell/gui_link_ui.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"
#include "ui_dl_editcontact.h"
#include "views/list_window.h"

namespace kavlor {
namespace {

constexpr int kQuestionCaption = 34;
constexpr int kOverwriteQuestion = 39;
constexpr int kCannotCreate = 33;

using Form = Ui::EditContactDialog;

// A field of the dialog and where it lives in the contact: a whole column,
// or one ';'-separated part of NAME or ADDRESS (the other parts are kept).
struct ContactField {
  QLineEdit* Form::*Field;
  Text Contact::*Column;
  int Part;  // 0 for the whole column
};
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
QWidget* RefusedField(MainWindow& window, const Form& form, const Contact& original) {
  GuiLinkUi& ui = window.Parts().linkUi;
  for (QLineEdit* Form::*field : kNumberFields) {
    const Text number = Trim(ToText((form.*field)->text()));
    if (!number.empty() && !CommandNumber(number, NumberUse::Stored)) {
      ui.ShowError(BadNumberText(number));
      return form.*field;
    }
  }
  const Contact shown = ContactOfForm(form, original);
  const struct {
    const Text& Value;
    int Column;
    QWidget* Field;
  } joined[] = {{shown.Name, 4, form.contactSurname},
                {shown.Address, 5, form.contactStreet},
                {shown.Category, 13, form.contactVip}};
  for (const auto& [value, column, field] : joined) {
    const int length = ContactColumns()[static_cast<size_t>(column - 1)].Length;
    if (value.size() > static_cast<size_t>(length)) {
      ui.ShowError(Utf8ToCp1250("Údaje jsou dohromady delší, než záznam kontaktu pojme (" +
                                std::to_string(length) + " znaků)."));
      return field;
    }
  }
  return nullptr;
}

// The lowest contact index from 1 that neither the list, the local contacts
// nor the contacts table holds.
int FreeContactIndex(const EntryList& list, const ContactList& contacts,
                     const ContactFileIndex& records) {
  std::set<int> used;
  for (const PhonebookEntry& entry : list) {
    if (entry.Memory == kMemoryAD) used.insert(entry.Index);
  }
  for (const Contact& contact : contacts) used.insert(contact.Index);
  int index = 1;
  while (used.contains(index) || records.Find(IntToText(index)) >= 0) ++index;
  return index;
}

// Puts the contact's entry in place of the entries of memory AD at `indexes`.
void PutContactEntry(EntryList& entries, const PhonebookEntry& entry,
                     std::initializer_list<int> indexes) {
  for (int index : indexes) {
    const int position = entries.FindEntry(kMemoryAD, index);
    if (position >= 0) entries.Remove(static_cast<size_t>(position));
  }
  entries.Insert(entry);
}

void RemoveContact(ContactList& contacts, int index) {
  const int position = FindContactPosition(contacts, index);
  if (position >= 0) contacts.Remove(static_cast<size_t>(position));
}

// Saves the local contacts into their table; the records map is built anew
// on its next use.
bool StoreContacts(MainWindow& window) {
  AppState& state = window.State();
  ContactList& contacts = state.Local->Contacts;
  const bool saved = SaveContacts(contacts, &window.Parts().clock);
  state.ContactRecords.reset();
  state.ContactsChanged = true;
  if (!saved) {
    window.Parts().linkUi.ShowError(MessageText(kCannotCreate) + ": " + contacts.Path());
  }
  return saved;
}

}  // namespace

bool RunContactDialog(MainWindow& window, const ContactEdit& edit) {
  AppState& state = window.State();
  EnsureLocalPhonebook(state, window.Parts().settings.LocalPhoneDir, &window.Parts().clock);
  EntryList* list = state.EntryListOf(edit.List);
  if (!list || !state.Local) return false;
  if (edit.Position &&
      (*edit.Position >= list->size() || (*list)[*edit.Position].Memory != kMemoryAD)) {
    return false;
  }
  ContactList& contacts = state.Local->Contacts;
  const bool phoneList = edit.List == ItemList::PhonePhonebook;

  // An edited contact shows its record: the card read from the phone in the
  // phone list, else the contacts table's; an entry without either shows
  // its name and number.
  PhonebookEntry original;
  original.Memory = kMemoryAD;
  Contact contact;
  if (edit.Position) {
    original = (*list)[*edit.Position];
    const ContactList* sources[] = {phoneList && state.PhoneCards ? &*state.PhoneCards : nullptr,
                                    &contacts};
    bool found = false;
    for (const ContactList* source : sources) {
      const int position = source ? FindContactPosition(*source, original.Index) : -1;
      if (position < 0) continue;
      contact = (*source)[static_cast<size_t>(position)];
      found = true;
      break;
    }
    if (!found) {
      contact.DisplayName = original.Name;
      contact.Name = original.Name;
      contact.TelCell = original.Number;
      contact.Category = original.Vip ? "VIP" : "";
    }
    contact.Index = original.Index;
  }

  QDialog dialog(&window);
  Form form;
  BuildDialog(dialog, form);
  for (QLineEdit* Form::*field : kNumberFields) AcceptTelephoneNumber(form.*field);
  AcceptIndex(form.contactIndex);
  ShowContact(form, contact);
  if (edit.Position) form.contactIndex->setText(QString::number(original.Index));

  QObject::disconnect(form.buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(form.buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (TypedIndex(form.contactIndex->text()) == 0) {
      window.Parts().linkUi.ShowError(IndexRangeText());
      form.contactIndex->setFocus();
      return;
    }
    if (QWidget* refused = RefusedField(window, form, contact)) {
      refused->setFocus();
      return;
    }
    dialog.accept();
  });
  if (dialog.exec() != QDialog::Accepted) return false;

  // An edited contact keeps its index when the field is emptied.
  const std::optional<int> typed = TypedIndex(form.contactIndex->text());
  ContactFileIndex records = BuildContactFileIndex(contacts.Path());
  const int index = typed           ? *typed
                    : edit.Position ? original.Index
                                    : FreeContactIndex(*list, contacts, records);
  const bool moved = edit.Position && index != original.Index;
  const bool otherIndex = !edit.Position || moved;
  if (typed && otherIndex &&
      (list->FindEntry(kMemoryAD, index) >= 0 || FindContactPosition(contacts, index) >= 0)) {
    if (window.AskUser(MessageText(kQuestionCaption), MessageText(kOverwriteQuestion)) !=
        kButtonOk) {
      return false;
    }
    // The contact given up leaves the table too, so that the index is ours.
    RemoveContact(contacts, index);
    ReleaseContactRecord(records, IntToText(index), &window.Parts().clock);
  }

  Contact saved = ContactOfForm(form, contact);
  saved.Index = static_cast<int16_t>(index);
  saved.Rev = StampFormat(window.Parts().clock.Now());
  // The record it had is overwritten, a new contact gets one.
  saved.RecordNo = -1;
  if (edit.Position) {
    const int local = FindContactPosition(contacts, original.Index);
    if (local >= 0) {
      saved.RecordNo = contacts[static_cast<size_t>(local)].RecordNo;
      contacts.Remove(static_cast<size_t>(local));
    }
  }
  contacts.Insert(saved);

  // The local list and the table keep what was typed, whatever the phone
  // says; they are where the card is made from.
  PhonebookEntry entry = EntryOfContact(saved);
  entry.Changed = true;
  const int before = edit.Position ? original.Index : index;
  PutContactEntry(state.Local->Entries, entry, {before, index});
  state.Local->Counts = state.Local->Entries.CountByMemory();
  const bool stored = StoreContacts(window);

  bool written = false;
  bool oldGone = false;
  PhoneLink& link = window.Parts().link;
  if (edit.WriteToPhone && stored && link.EnsureConnected()) {
    window.ShowBusy();
    PhoneObjects objects(link);
    state.ContactRecords = BuildContactFileIndex(contacts.Path());
    written = WriteCard(objects, *state.ContactRecords, index) > 0;
    // The old card goes only once the new one is on the phone.
    oldGone = written && moved && DeleteCard(objects, original.Index);
    window.HideBusy();
    window.RefreshStatusBar();
  }
  // The phone list shows what the phone holds: only what it took.
  if (phoneList && written) {
    if (oldGone) DropEmptiedEntry(*list, state.Memories, kMemoryAD, original.Index);
    PutTakenEntry(*list, state.Memories, entry);
    if (state.PhoneCards) {
      RemoveContact(*state.PhoneCards, index);
      if (oldGone) RemoveContact(*state.PhoneCards, original.Index);
      Contact card = saved;
      card.RecordNo = -1;
      state.PhoneCards->Insert(std::move(card));
    }
  }
  state.ClearSelection();
  window.List()->Refresh();
  window.RepaintChildren();
  return true;
}

void CarryNumberToContacts(MainWindow& window, const Text& oldNumber, const Text& newNumber,
                           bool vip) {
  AppState& state = window.State();
  if (!state.Local || Trim(oldNumber).empty() || oldNumber == newNumber) return;
  ContactList& contacts = state.Local->Contacts;
  bool changed = false;
  for (size_t i = 0; i < contacts.size(); ++i) {
    Contact& contact = contacts.At(i);
    bool holds = false;
    for (Text Contact::*column :
         {&Contact::TelCell, &Contact::TelHome, &Contact::TelWork, &Contact::TelFax}) {
      if (contact.*column != oldNumber) continue;
      contact.*column = newNumber;
      holds = true;
    }
    if (!holds) continue;
    contact.Category = CategoryWithVip(contact.Category, vip);
    contact.Rev = StampFormat(window.Parts().clock.Now());
    PhonebookEntry entry = EntryOfContact(contact);
    entry.Changed = true;
    PutContactEntry(state.Local->Entries, entry, {contact.Index});
    changed = true;
  }
  if (changed) StoreContacts(window);
}

}  // namespace kavlor
