// The used counts in the phone list's memory headers after new, edit,
// delete and sending: they follow what the simulated phone holds, which a
// second read of the phone shows.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dialog_driver.h"
#include "sim/phone.h"
#include "unit/texts/named_case.h"
#include "views_fixture.h"

namespace kavlor {
namespace {

struct CountCase {
  const char* name;
  int memory;          // of the entry selected and of the dialog used
  int selected;        // the index selected; 0 for none
  Command command;     // new, edit or delete
  const char* index;   // typed into the index field; nullptr leaves it
  const char* refuse;  // a command the phone refuses
  const char* header;  // the memory's header afterwards
  bool listed;         // the phone list shows what was typed
  // The view the command is given in.
  Command view = Command::ShowPhonePhonebook;
};

const CountCase kCountCases[] = {
    {"NewEntry", kMemorySM, 0, Command::NewItem, "", "", "~SIM adresář  (17/250)", true},
    {"NewEntryRefused", kMemorySM, 0, Command::NewItem, "", "AT+CPBW=4", "~SIM adresář  (16/250)",
     false},
    {"NewEntryOverAUsedPosition", kMemorySM, 0, Command::NewItem, "16", "",
     "~SIM adresář  (16/250)", true},
    {"NewEntryInTheCalls", kMemorySM, 0, Command::NewItem, "", "", "~SIM adresář  (17/250)", true,
     Command::ShowCallLists},
    {"NewEntryInTheCallsRefused", kMemorySM, 0, Command::NewItem, "", "AT+CPBW=4",
     "~SIM adresář  (16/250)", false, Command::ShowCallLists},
    {"EditedEntry", kMemorySM, 16, Command::EditItem, nullptr, "", "~SIM adresář  (16/250)", true},
    {"EntryMoved", kMemorySM, 16, Command::EditItem, "200", "", "~SIM adresář  (16/250)", true},
    {"EntryMovedByAnEmptiedIndex", kMemorySM, 16, Command::EditItem, "", "",
     "~SIM adresář  (16/250)", true},
    {"EntryDeleted", kMemorySM, 16, Command::DeleteItem, nullptr, "", "~SIM adresář  (15/250)",
     false},
    {"EntryDeleteRefused", kMemorySM, 16, Command::DeleteItem, nullptr, "AT+CPBW=16",
     "~SIM adresář  (16/250)", false},
    {"NewContact", kMemoryAD, 1, Command::NewItem, "", "", "~Kontakty  (4/100)", true},
    {"NewContactRefused", kMemoryAD, 1, Command::NewItem, "", "AT^SBNW=\"VCF\",4",
     "~Kontakty  (3/100)", false},
    {"ContactMoved", kMemoryAD, 2, Command::EditItem, "7", "", "~Kontakty  (3/100)", true},
    {"ContactMoveRefused", kMemoryAD, 2, Command::EditItem, "7", "AT^SBNW=\"VCF\",7",
     "~Kontakty  (3/100)", false},
    {"ContactDeleted", kMemoryAD, 2, Command::DeleteItem, nullptr, "", "~Kontakty  (2/100)", false},
};

// The header row of the memory named `name` in `rows`.
std::string Header(const std::vector<std::string>& rows, const std::string& name) {
  for (const std::string& row : rows) {
    if (row.starts_with(name)) return row;
  }
  return "(no header)";
}

bool Listed(const std::vector<std::string>& rows, const std::string& text) {
  return std::any_of(rows.begin(), rows.end(),
                     [&text](const std::string& row) { return row.find(text) != row.npos; });
}

class PhoneCounts : public ViewsTest, public testing::WithParamInterface<CountCase> {
 protected:
  std::string Header() const {
    return kavlor::Header(Rows(), GetParam().memory == kMemoryAD ? "~Kontakty" : "~SIM adresář");
  }
};

void Retype(QDialog& dialog, const char* field, const char* text) {
  if (!text) return;
  auto* edit = Find<QLineEdit>(dialog, field);
  edit->clear();
  Type(edit, Q(text));
}

// Types a new or changed entry (a contact with `contact`) into its dialog.
void TypeEntry(bool contact, const char* index) {
  WhenOpen(contact ? "EditContactDialog" : "EditDialog", [contact, index](QDialog& dialog) {
    Retype(dialog, contact ? "contactSurname" : "entryName", "Hrubes");
    Retype(dialog, contact ? "contactMobile" : "entryNumber", "+420601000003");
    Retype(dialog, contact ? "contactIndex" : "entryIndex", index);
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
}

TEST_P(PhoneCounts, FollowWhatThePhoneHolds) {
  const CountCase& row = GetParam();
  window->Dispatch(Command::ShowPhonePhonebook);
  if (row.selected) {
    const int position = window->State().PhonePhonebook->FindEntry(row.memory, row.selected);
    ASSERT_GE(position, 0);
    window->State().SelectItem({ItemList::PhonePhonebook, static_cast<size_t>(position)});
  }
  if (row.view != Command::ShowPhonePhonebook) window->Dispatch(row.view);
  if (row.command != Command::DeleteItem) TypeEntry(row.memory == kMemoryAD, row.index);
  phone.ChangeSwitches([&row](phonesim::Switches& s) { s.ErrorFor = row.refuse; });
  window->Dispatch(row.command);
  window->Dispatch(Command::ShowPhonePhonebook);
  EXPECT_EQ(Header(), row.header);
  EXPECT_EQ(Listed(Rows(), "Hrubes"), row.listed);
  // What the phone list holds, the phone has: nothing waits to be sent.
  for (const PhonebookEntry& entry : *window->State().PhonePhonebook) {
    EXPECT_FALSE(entry.Changed) << Memory(entry.Memory).Code << entry.Index;
  }

  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor.clear(); });
  window->Dispatch(Command::Reload);
  window->Dispatch(Command::ShowPhonePhonebook);
  EXPECT_EQ(Header(), row.header) << "read again from the phone";
  EXPECT_EQ(Listed(Rows(), "Hrubes"), row.listed) << "read again from the phone";
}

INSTANTIATE_TEST_SUITE_P(Changes, PhoneCounts, testing::ValuesIn(kCountCases), CaseName());

// An entry and a contact the dialogs wrote from the phone list are not
// written again by the next send of only the changed ones.
TEST_F(ViewsTest, WhatTheDialogsWroteIsNotSentAgain) {
  for (const auto& [memory, index] : {std::pair{kMemorySM, 16}, std::pair{kMemoryAD, 2}}) {
    window->Dispatch(Command::ShowPhonePhonebook);
    const EntryList& list = *window->State().PhonePhonebook;
    window->State().SelectItem(
        {ItemList::PhonePhonebook, static_cast<size_t>(list.FindEntry(memory, index))});
    TypeEntry(memory == kMemoryAD, nullptr);
    window->Dispatch(Command::EditItem);
  }
  ASSERT_EQ(Sent("AT+CPBW=16,").size(), 1u);
  const size_t card = Sent("AT^SBNW=\"VCF\",2,").size();
  ASSERT_GT(card, 0u);
  window->Dispatch(Command::ShowPhonePhonebook);
  WhenOpen("SaveDialog", [](QDialog& dialog) {
    for (const char* name : {"sendSM", "sendAD"}) Toggle(Find<QCheckBox>(dialog, name));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::SendPhonebook);
  EXPECT_EQ(Sent("AT+CPBW=16,").size(), 1u);
  EXPECT_EQ(Sent("AT^SBNW=\"VCF\",2,").size(), card);
}

// An entry deleted in the local list leaves the phone with the send, and
// the phone list follows at once.
TEST_F(ViewsTest, WhatTheSendDeletedLeavesThePhoneList) {
  window->Dispatch(Command::ShowPhonePhonebook);  // the local list becomes the phone's copy
  window->Dispatch(Command::ShowLocalPhonebook);
  const EntryList& local = window->State().Local->Entries;
  window->State().SelectItem(
      {ItemList::LocalPhonebook, static_cast<size_t>(local.FindEntry(kMemorySM, 16))});
  window->Dispatch(Command::DeleteItem);
  WhenOpen("SaveDialog", [](QDialog& dialog) {
    Toggle(Find<QCheckBox>(dialog, "sendSM"));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::SendPhonebook);
  const std::vector<std::string> sent = phone.Commands();
  ASSERT_EQ(std::count(sent.begin(), sent.end(), "AT+CPBW=16"), 1);
  for (bool again : {false, true}) {
    SCOPED_TRACE(again ? "read again from the phone" : "as sent");
    if (again) window->Dispatch(Command::Reload);
    window->Dispatch(Command::ShowPhonePhonebook);
    EXPECT_FALSE(Listed(Rows(), "Öko Servis"));
    EXPECT_EQ(Header(Rows(), "~SIM adresář"), "~SIM adresář  (15/250)");
  }
}

// New entries sent from the local list fill positions the phone had empty:
// the phone view's counts take them, as a second read shows.
TEST_F(ViewsTest, SendingNewEntriesRaisesThePhoneCounts) {
  window->Dispatch(Command::ShowPhonePhonebook);  // the local list becomes the phone's copy
  window->Dispatch(Command::ShowLocalPhonebook);
  TypeEntry(false, "");
  window->State().ClearSelection();
  window->Dispatch(Command::NewItem);
  const EntryList& local = window->State().Local->Entries;
  window->State().SelectItem(
      {ItemList::LocalPhonebook, static_cast<size_t>(local.FindEntry(kMemoryAD, 1))});
  TypeEntry(true, "");
  window->Dispatch(Command::NewItem);
  WhenOpen("SaveDialog", [](QDialog& dialog) {
    for (const char* name : {"sendSM", "sendAD"}) Toggle(Find<QCheckBox>(dialog, name));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::SendPhonebook);
  ASSERT_EQ(Sent("AT+CPBW=4,").size(), 1u);
  for (bool again : {false, true}) {
    SCOPED_TRACE(again ? "read again from the phone" : "as sent");
    if (again) window->Dispatch(Command::Reload);
    window->Dispatch(Command::ShowPhonePhonebook);
    EXPECT_EQ(Header(Rows(), "~SIM adresář"), "~SIM adresář  (17/250)");
    EXPECT_EQ(Header(Rows(), "~Kontakty"), "~Kontakty  (4/100)");
  }
}

}  // namespace
}  // namespace kavlor
