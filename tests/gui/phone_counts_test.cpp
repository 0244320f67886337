// The used counts in the phone list's memory headers after new, edit and
// delete: they follow what the simulated phone holds, which a second read
// of the phone shows.
#include <gtest/gtest.h>

#include <QLineEdit>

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
  int command;         // 1131 new, 1132 edit, 1133 delete
  const char* index;   // typed into the index field; nullptr leaves it
  const char* refuse;  // a command the phone refuses
  const char* header;  // the memory's header afterwards
};

const CountCase kCountCases[] = {
    {"NewEntry", kMemorySM, 0, 1131, "", "", "~SIM adresář  (17/250)"},
    {"NewEntryRefused", kMemorySM, 0, 1131, "", "AT+CPBW=4", "~SIM adresář  (16/250)"},
    {"NewEntryOverAUsedPosition", kMemorySM, 0, 1131, "16", "", "~SIM adresář  (16/250)"},
    {"EditedEntry", kMemorySM, 16, 1132, nullptr, "", "~SIM adresář  (16/250)"},
    {"EntryMoved", kMemorySM, 16, 1132, "200", "", "~SIM adresář  (16/250)"},
    {"EntryMovedByAnEmptiedIndex", kMemorySM, 16, 1132, "", "", "~SIM adresář  (16/250)"},
    {"EntryDeleted", kMemorySM, 16, 1133, nullptr, "", "~SIM adresář  (15/250)"},
    {"EntryDeleteRefused", kMemorySM, 16, 1133, nullptr, "AT+CPBW=16", "~SIM adresář  (16/250)"},
    {"NewContact", kMemoryAD, 1, 1131, "", "", "~Kontakty  (4/100)"},
    {"NewContactRefused", kMemoryAD, 1, 1131, "", "AT^SBNW=\"VCF\",4", "~Kontakty  (3/100)"},
    {"ContactMoved", kMemoryAD, 2, 1132, "7", "", "~Kontakty  (3/100)"},
    {"ContactDeleted", kMemoryAD, 2, 1133, nullptr, "", "~Kontakty  (2/100)"},
};

class PhoneCounts : public ViewsTest, public testing::WithParamInterface<CountCase> {
 protected:
  std::string Header() const {
    const std::string name = GetParam().memory == kMemoryAD ? "~Kontakty" : "~SIM adresář";
    for (const std::string& row : Rows()) {
      if (row.starts_with(name)) return row;
    }
    return "(no header)";
  }
};

void Retype(QDialog& dialog, const char* field, const char* text) {
  if (!text) return;
  auto* edit = Find<QLineEdit>(dialog, field);
  edit->clear();
  Type(edit, Q(text));
}

TEST_P(PhoneCounts, FollowWhatThePhoneHolds) {
  const CountCase& row = GetParam();
  window->Dispatch(1104);
  if (row.selected) {
    const int position = window->State().PhonePhonebook->FindEntry(row.memory, row.selected);
    ASSERT_GE(position, 0);
    window->State().SelectItem({ItemList::PhonePhonebook, static_cast<size_t>(position)});
  }
  const bool contact = row.memory == kMemoryAD;
  if (row.command != 1133) {
    WhenOpen(contact ? "EditContactDialog" : "EditDialog", [&row, contact](QDialog& dialog) {
      Retype(dialog, contact ? "contactSurname" : "entryName", "Dvořák");
      Retype(dialog, contact ? "contactMobile" : "entryNumber", "+420601000003");
      Retype(dialog, contact ? "contactIndex" : "entryIndex", row.index);
      ClickButton(dialog, QDialogButtonBox::Ok);
    });
  }
  phone.ChangeSwitches([&row](phonesim::Switches& s) { s.ErrorFor = row.refuse; });
  window->Dispatch(row.command);
  EXPECT_EQ(Header(), row.header);

  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor.clear(); });
  window->Dispatch(1107);
  window->Dispatch(1104);
  EXPECT_EQ(Header(), row.header) << "read again from the phone";
}

INSTANTIATE_TEST_SUITE_P(Changes, PhoneCounts, testing::ValuesIn(kCountCases), CaseName());

}  // namespace
}  // namespace kavlor
