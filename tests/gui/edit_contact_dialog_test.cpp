// The contact dialog in the phonebook views, driven through its widgets: the
// contacts table is read back from disk and the simulator's record of
// commands and its card store judge what reached the phone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "dialog_driver.h"
#include "sim/objects.h"
#include "storage/contacts_db.h"
#include "views_fixture.h"

namespace kavlor {
namespace {

// Builds a contact as the table stores it, in code page 1250: "Adámek" and "Jan" give the Name
// "Adámek;Jan" and the DisplayName "Jan Adámek". The index has to fit 16 bits.
Contact MakeContact(int index, std::string_view surname, std::string_view given, Text mobile) {
  Contact contact;
  contact.Index = static_cast<int16_t>(index);
  contact.Name = Utf8ToCp1250(std::string(surname) + ";" + std::string(given));
  contact.DisplayName = Utf8ToCp1250(std::string(given) + " " + std::string(surname));
  contact.TelCell = std::move(mobile);
  return contact;
}

// Replaces what a field shows with `text`, typed key by key.
void Retype(QDialog& dialog, const char* field, const std::string& text) {
  // The field is emptied first because typed keys add to what is already there.
  auto* edit = Find<QLineEdit>(dialog, field);
  edit->clear();
  Type(edit, Q(text));
}

// Prepares the local files, selects a contact by its index and reads results back from three
// places: the table on disk, the simulator's card store and the commands that were sent.
class ContactDialogTest : public ViewsTest {
 protected:
  // The local phonebook: `file` as its text file, `contacts` as its table.
  void WriteLocal(const std::vector<Contact>& contacts, const std::string& file = "") {
    // The phonebook in memory is dropped before its files are replaced, so that it can't outlive
    // them. Tests use State().Local again as soon as this method returns.
    window->State().Local.reset();
    ContactList table(settings.DbfPath);
    for (const Contact& contact : contacts) table.Insert(contact);
    // ASSERT_TRUE leaves only this helper on failure: the text file is then not written, but the
    // calling test goes on.
    ASSERT_TRUE(SaveContacts(table, &today));
    WriteLocalFile(file);
  }
  // The table as the next start reads it.
  ContactList Table() const {
    // A new list is filled from the file, so the checks judge what was saved and not what the
    // window holds. EXPECT_TRUE is used because the ASSERT macros can't stand in a function that
    // returns a value.
    ContactList table(settings.DbfPath);
    EXPECT_TRUE(LoadContacts(table));
    return table;
  }
  // The pointer leads into `list`, so the list must outlive it. Tests therefore keep the result of
  // Table() in a variable before looking contacts up. A missing index gives nullptr.
  static const Contact* WithIndex(const ContactList& list, int index) {
    const int position = FindContactPosition(list, index);
    return position < 0 ? nullptr : &list[static_cast<size_t>(position)];
  }
  // Turns a contact's index in the AD memory into its position in the list, which is what
  // SelectItem wants. The two differ as soon as there are gaps or entries of other memories.
  void SelectContact(ItemList list, int index) {
    EntryList* entries = window->State().EntryListOf(list);
    ASSERT_NE(entries, nullptr);
    const int position = entries->FindEntry(kMemoryAD, index);
    ASSERT_GE(position, 0) << index;
    window->State().SelectItem({list, static_cast<size_t>(position)});
  }
  // The card the simulated phone holds in `slot`; empty when none.
  std::string Card(int slot) {
    // The simulator has to finish its pending commands first, or the card could be read before the
    // last write has reached it.
    phone.WaitIdle();
    return phone.WithPhone([slot](phonesim::Phone& p) {
      const auto& cards = p.Get<phonesim::ObjectsArea>()->Find("vcf")->Objects;
      const auto found = cards.find(slot);
      return found == cards.end() ? std::string() : Cp1250ToUtf8(found->second);
    });
  }
  // Commands with a question mark are queries and are left out, so an empty result means that no
  // card was written, even if cards were read.
  std::vector<std::string> CardWrites() const {
    std::vector<std::string> out;
    for (const std::string& command : Sent("AT^SBNW=\"VCF\"")) {
      if (command.find('?') == std::string::npos) out.push_back(command);
    }
    return out;
  }
};

// The contact moves from slot 2 to slot 7 with two fields changed. Table, phone and the list on
// screen must all agree afterwards.
TEST_F(ContactDialogTest, PhoneContactEditedAndMovedReachesTableAndPhoneInThatOrder) {
  window->Dispatch(Command::ShowPhonePhonebook);
  SelectContact(ItemList::PhonePhonebook, 2);
  // Cleared after the view is open, so that the commands which loaded it don't count as part of
  // the edit.
  phone.ClearCommands();
  // The callback must be set up before Dispatch, which runs the dialog in its own event loop and
  // returns only once it is closed.
  WhenOpen("EditContactDialog", [](QDialog& dialog) {
    // The phone's card is shown whole.
    EXPECT_EQ(Find<QLineEdit>(dialog, "contactSurname")->text(), Q("Šťastný"));
    EXPECT_EQ(Find<QLineEdit>(dialog, "contactCity")->text(), Q("Brno"));
    EXPECT_TRUE(Find<QCheckBox>(dialog, "contactVip")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(dialog, "contactIndex")->text(), Q("2"));
    Retype(dialog, "contactMobile", "+420602999999");
    Retype(dialog, "contactCity", "Třebíč");
    Retype(dialog, "contactIndex", "7");
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::EditItem);

  // The new card first (in parts), the old one emptied only after it.
  const std::vector<std::string> writes = CardWrites();
  // One write for the new card and one for the old slot is the least a move can take. The check
  // also keeps the loop's bound and writes.back() valid.
  ASSERT_GE(writes.size(), 2u);
  for (size_t i = 0; i + 1 < writes.size(); ++i) {
    EXPECT_TRUE(writes[i].starts_with("AT^SBNW=\"VCF\",7,")) << writes[i];
  }
  EXPECT_EQ(writes.back(), "AT^SBNW=\"VCF\",2,0");
  // The contact travels as a card only; the AD memory is never selected for it.
  EXPECT_TRUE(Sent("AT+CPBS=\"AD\"").empty());
  EXPECT_EQ(Card(2), "");
  const std::string card = Card(7);
  // Besides the retyped number and city, the company, fax and VIP mark have to survive the move.
  // Each text is searched as a part of the card, so "Česká" also matches a longer country name.
  for (const char* line : {"TEL;CELL:+420602999999", "ADR:;;Hlavní 12;Třebíč;;60200;Česká",
                           "ORG:Žluťoučký kůň s.r.o.", "TEL;FAX:+420541000003", "VIP"}) {
    EXPECT_NE(card.find(line), std::string::npos) << line << "\n" << card;
  }
  const ContactList table = Table();
  ASSERT_NE(WithIndex(table, 7), nullptr);
  EXPECT_EQ(WithIndex(table, 7)->TelCell, "+420602999999");
  EXPECT_EQ(WithIndex(table, 2), nullptr);
  EXPECT_GE(window->State().PhonePhonebook->FindEntry(kMemoryAD, 7), 0);
  // FindEntry gives -1 when the memory holds no such index, so the old place must be gone from the
  // open list too.
  EXPECT_EQ(window->State().PhonePhonebook->FindEntry(kMemoryAD, 2), -1);

  // Read again from the phone, the contact shows what was written.
  window->Dispatch(Command::Reload);
  window->Dispatch(Command::ShowPhonePhonebook);
  SelectContact(ItemList::PhonePhonebook, 7);
  // Cancel closes this second dialog, as it is opened only to read the fields.
  WhenOpen("EditContactDialog", [](QDialog& dialog) {
    EXPECT_EQ(Find<QLineEdit>(dialog, "contactMobile")->text(), Q("+420602999999"));
    EXPECT_EQ(Find<QLineEdit>(dialog, "contactCity")->text(), Q("Třebíč"));
    EXPECT_EQ(Find<QLineEdit>(dialog, "contactGivenName")->text(), Q("Jiří"));
    ClickButton(dialog, QDialogButtonBox::Cancel);
  });
  window->Dispatch(Command::EditItem);
}

TEST_F(ContactDialogTest, ANumberThePhoneWouldRefuseKeepsTheDialogOpenAndSendsNothing) {
  window->Dispatch(Command::ShowPhonePhonebook);
  SelectContact(ItemList::PhonePhonebook, 1);
  phone.ClearCommands();
  // Starts as false, so the test also fails if the callback never runs. Capturing by reference is
  // fine here because Dispatch returns only after the dialog has closed.
  bool stayedOpen = false;
  WhenOpen("EditContactDialog", [&](QDialog& dialog) {
    Retype(dialog, "contactHome", "+420?541");
    ClickButton(dialog, QDialogButtonBox::Ok);
    stayedOpen = dialog.isVisible();
    // The refused OK leaves the dialog open, so Cancel has to close it, or Dispatch would never
    // return.
    ClickButton(dialog, QDialogButtonBox::Cancel);
  });
  window->Dispatch(Command::EditItem);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].text, Q("Číslo obsahuje nepovolený znak: +420?541"));
  EXPECT_TRUE(CardWrites().empty());
}

TEST_F(ContactDialogTest, NewLocalContactTakesTheLowestFreeIndexAndStaysOffThePhone) {
  // Indexes 1, 2 and 4 are taken, which makes 3 the lowest free one.
  WriteLocal({MakeContact(1, "Adámek", "Jan", "+420601000001"),
              MakeContact(2, "Bílá", "Eva", "+420601000002"),
              MakeContact(4, "Čech", "Ivo", "+420601000004")});
  // An existing contact is selected on purpose: the dialog for a new one must still open with
  // empty fields.
  SelectContact(ItemList::LocalPhonebook, 1);
  WhenOpen("EditContactDialog", [](QDialog& dialog) {
    EXPECT_EQ(Find<QLineEdit>(dialog, "contactIndex")->text(), QString());
    EXPECT_EQ(Find<QLineEdit>(dialog, "contactSurname")->text(), QString());
    Retype(dialog, "contactSurname", "Dvořák");
    Retype(dialog, "contactGivenName", "Petr");
    Retype(dialog, "contactWork", "+420541000003");
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::NewItem);
  const ContactList table = Table();
  ASSERT_NE(WithIndex(table, 3), nullptr);
  EXPECT_EQ(Cp1250ToUtf8(WithIndex(table, 3)->Name), "Dvořák;Petr");
  // The revision comes from the fixture's fixed date, 5 March 2004 at 9:07:42.
  EXPECT_EQ(WithIndex(table, 3)->Rev, "20040305T090742");
  const EntryList& local = window->State().Local->Entries;
  const int position = local.FindEntry(kMemoryAD, 3);
  ASSERT_GE(position, 0);
  // Without a display name it is listed by its names, with its work number.
  EXPECT_EQ(Cp1250ToUtf8(local[static_cast<size_t>(position)].Name), "Dvořák Petr");
  EXPECT_EQ(local[static_cast<size_t>(position)].Number, "+420541000003");
  // Three contacts were written and one was added.
  EXPECT_EQ(window->State().Local->Counts[kMemoryAD], 4);
  EXPECT_TRUE(CardWrites().empty());
}

TEST_F(ContactDialogTest, TypingTheIndexOfAnotherContactAsksBeforeOverwriting) {
  WriteLocal({MakeContact(1, "Adámek", "Jan", "+420601000001"),
              MakeContact(4, "Čech", "Ivo", "+420601000004")});
  // Cancel comes first because it must change nothing, so the pass with OK starts from the same
  // two contacts.
  for (int answer : {kButtonCancel, kButtonOk}) {
    SCOPED_TRACE(answer);
    SelectContact(ItemList::LocalPhonebook, 1);
    dialogs.NextButton = answer;
    // The boxes of the previous pass are dropped, so that the size below counts this pass alone.
    dialogs.Boxes.clear();
    WhenOpen("EditContactDialog", [](QDialog& dialog) {
      Retype(dialog, "contactIndex", "4");
      ClickButton(dialog, QDialogButtonBox::Ok);
    });
    window->Dispatch(Command::EditItem);
    ASSERT_EQ(dialogs.Boxes.size(), 1u);
    EXPECT_EQ(dialogs.Boxes[0].text, Q("Chcete přepsat existující položku?"));
    if (answer == kButtonCancel) {
      EXPECT_EQ(Table().size(), 2u);
      EXPECT_EQ(window->State().Local->Entries.size(), 2u);
    }
  }
  // OK put Jan in Ivo's place, in the list and in the table.
  const ContactList table = Table();
  // Jan's record replaces the one at index 4 and leaves index 1, so two contacts become one.
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].Index, 4);
  EXPECT_EQ(table[0].TelCell, "+420601000001");
  ASSERT_EQ(window->State().Local->Entries.size(), 1u);
  EXPECT_EQ(window->State().Local->Entries[0].Index, 4);
}

TEST_F(ContactDialogTest, WhatTheDialogDoesNotShowIsKept) {
  // The name gets four parts and the address seven, more than the widgets used below cover. Saving
  // must put the edited fields back among the others without losing or shifting a part.
  Contact rich = MakeContact(5, "Novák", "Jan", "+420601000001");
  rich.Name += ";Petr;Ing.";
  rich.Address = Utf8ToCp1250("P.O. Box 7;2. patro;Hlavní 1;Brno;Morava;60200;ČR");
  // The VIP box stands for one item of this list: unticking it turns "Rodina;VIP" into "Rodina"
  // and leaves the other group alone.
  rich.Category = "Rodina;VIP";
  rich.Birthday = "19700315";
  rich.TelFax = "+420541000009";
  WriteLocal({rich});
  SelectContact(ItemList::LocalPhonebook, 5);
  WhenOpen("EditContactDialog", [](QDialog& dialog) {
    EXPECT_EQ(Find<QLineEdit>(dialog, "contactStreet")->text(), Q("Hlavní 1"));
    EXPECT_EQ(Find<QLineEdit>(dialog, "contactPostcode")->text(), Q("60200"));
    auto* vip = Find<QCheckBox>(dialog, "contactVip");
    EXPECT_TRUE(vip->isChecked());
    Toggle(vip);
    Retype(dialog, "contactDisplayName", "Honza");
    // The record's full length, not a short field.
    Retype(dialog, "contactCompany", std::string(60, 'x'));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  // EditContact opens the same dialog as EditItem does for a selected contact.
  window->Dispatch(Command::EditContact);
  const ContactList table = Table();
  ASSERT_EQ(table.size(), 1u);
  const Contact& kept = table[0];
  EXPECT_EQ(kept.DisplayName, "Honza");
  EXPECT_EQ(kept.Company, std::string(60, 'x'));
  EXPECT_EQ(Cp1250ToUtf8(kept.Name), "Novák;Jan;Petr;Ing.");
  EXPECT_EQ(Cp1250ToUtf8(kept.Address), "P.O. Box 7;2. patro;Hlavní 1;Brno;Morava;60200;ČR");
  EXPECT_EQ(kept.Category, "Rodina");
  EXPECT_EQ(kept.Birthday, "19700315");
  EXPECT_EQ(kept.TelFax, "+420541000009");
  EXPECT_FALSE(window->State().Local->Entries[0].Vip);
  EXPECT_TRUE(CardWrites().empty());
}

TEST_F(ContactDialogTest, AnEntrysChangedNumberReachesTheContactThatHeldIt) {
  // The SIM entry at index 3 and the contact at index 1 hold the same number, which is what ties
  // them together.
  WriteLocal({MakeContact(1, "Adámek", "Jan", "+420601000001")},
             "\"SM\",3,\"Jan\",\"'+420601000001\",\" \",145\r\n");
  // This reference is used again after the dialog, so it relies on the edit changing the list in
  // place and not replacing Local.
  const EntryList& local = window->State().Local->Entries;
  window->State().SelectItem(
      {ItemList::LocalPhonebook, static_cast<size_t>(local.FindEntry(kMemorySM, 3))});
  // An entry outside the AD memory gets the simpler entry dialog, with its own field names.
  WhenOpen("EditDialog", [](QDialog& dialog) {
    Retype(dialog, "entryNumber", "+420601999999");
    Toggle(Find<QCheckBox>(dialog, "entryVip"));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::EditItem);
  const ContactList table = Table();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].TelCell, "+420601999999");
  // The VIP mark set on the entry is carried over to the contact along with the number.
  EXPECT_EQ(table[0].Category, "VIP");
  const int contact = local.FindEntry(kMemoryAD, 1);
  ASSERT_GE(contact, 0);
  EXPECT_EQ(local[static_cast<size_t>(contact)].Number, "+420601999999");
}

TEST_F(ContactDialogTest, ADeletedLocalContactStaysGoneAfterTheReload) {
  WriteLocal({MakeContact(1, "Adámek", "Jan", "+420601000001"),
              MakeContact(2, "Bílá", "Eva", "+420601000002")});
  SelectContact(ItemList::LocalPhonebook, 1);
  // Any box shown on the way is answered with OK, the fixture's default.
  window->Dispatch(Command::DeleteItem);
  window->Dispatch(Command::Reload);
  const ContactList table = Table();
  ASSERT_EQ(table.size(), 1u);
  // The contact that is left keeps index 2; a deletion doesn't renumber the others.
  EXPECT_EQ(table[0].Index, 2);
  EXPECT_EQ(window->State().Local->Entries.FindEntry(kMemoryAD, 1), -1);
}

}  // namespace
}  // namespace kavlor
