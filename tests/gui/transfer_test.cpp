// New, edit and delete in the phonebook views and the sending of the
// phonebook, driven through the dialogs' widgets; the simulator's record
// of commands judges what reached the phone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "dialog_driver.h"
#include "sim/phonebook.h"
#include "sim/security.h"
#include "views_fixture.h"

namespace kavlor {
namespace {

// Fills the open entry dialog; an empty `index` leaves the field as it is.
void FillEntry(QDialog& dialog, const std::string& name, const std::string& number,
               const std::string& index) {
  // The field is emptied first because the dialog can open with an entry's values in it. The text
  // is typed rather than set, since setText of a QLineEdit would go past a validator and the tests
  // want the field to judge the input.
  auto* nameField = Find<QLineEdit>(dialog, "entryName");
  nameField->clear();
  Type(nameField, Q(name));
  auto* numberField = Find<QLineEdit>(dialog, "entryNumber");
  numberField->clear();
  Type(numberField, Q(number));
  if (!index.empty()) {
    auto* indexField = Find<QLineEdit>(dialog, "entryIndex");
    indexField->clear();
    Type(indexField, Q(index));
  }
}

// Index 3 is left out on purpose: it is the first free place for a new entry, while 4 is a taken
// one for the overwriting test.
const char kThree[] =
    "\"SM\",1,\"Adam\",\"'+420601000001\",\" \",145\r\n"
    "\"SM\",2,\"Bára\",\"'+420601000002\",\" \",145\r\n"
    "\"SM\",4,\"Cyril\",\"'+420601000004\",\" \",145\r\n";

class TransferTest : public ViewsTest {
 protected:
  // The position of the entry of `memory` with `index` in `list`, selected.
  void Select(ItemList list, int memory, int index) {
    // An ASSERT in a helper leaves only the helper, not the test that called it. FindEntry gives
    // -1 for a missing entry, so the position is checked before the cast to an unsigned type would
    // make it huge.
    EntryList* entries = window->State().EntryListOf(list);
    ASSERT_NE(entries, nullptr);
    const int position = entries->FindEntry(memory, index);
    ASSERT_GE(position, 0);
    window->State().SelectItem({list, static_cast<size_t>(position)});
  }
  const EntryList& LocalEntries() { return window->State().Local->Entries; }
};

TEST_F(TransferTest, NewLocalEntryTakesTheFirstFreeIndexAndStaysOffThePhone) {
  WriteLocalFile(kThree);
  window->State().ClearSelection();
  // The handler is set before the command because Dispatch returns only once the dialog is closed;
  // the same order holds in the other dialog tests.
  WhenOpen("EditDialog", [](QDialog& dialog) {
    // Letters cannot go into the number: the field refuses them.
    FillEntry(dialog, "Dana Černá", "+420 601-000 003abc", "");
    EXPECT_EQ(Find<QLineEdit>(dialog, "entryNumber")->text(), Q("+420 601-000 003"));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::NewItem);
  // The index field was left as the dialog filled it, so 3 is the dialog's own choice out of 1, 2
  // and 4. The entry is flagged as changed for a later send, and the count of the SIM list goes
  // from three to four.
  const int position = LocalEntries().FindEntry(kMemorySM, 3);
  ASSERT_GE(position, 0);
  EXPECT_EQ(Cp1250ToUtf8(LocalEntries()[static_cast<size_t>(position)].Name), "Dana Černá");
  EXPECT_TRUE(LocalEntries()[static_cast<size_t>(position)].Changed);
  EXPECT_EQ(window->State().Local->Counts[kMemorySM], 4);
  EXPECT_TRUE(Sent("AT+CPBW").empty());
}

TEST_F(TransferTest, TypingTheIndexOfAnotherEntryAsksBeforeOverwriting) {
  WriteLocalFile(kThree);
  // Cancel has to come first, because it leaves all three entries for the second round; after OK
  // the entry at 4 would already be replaced.
  for (int answer : {kButtonCancel, kButtonOk}) {
    SCOPED_TRACE(answer);
    Select(ItemList::LocalPhonebook, kMemorySM, 1);
    dialogs.NextButton = answer;
    // The boxes are cleared so that the count of one below holds for each round by itself.
    dialogs.Boxes.clear();
    WhenOpen("EditDialog", [](QDialog& dialog) {
      FillEntry(dialog, "Adam", "+420601000001", "4");
      ClickButton(dialog, QDialogButtonBox::Ok);
    });
    window->Dispatch(Command::EditItem);
    ASSERT_EQ(dialogs.Boxes.size(), 1u);
    EXPECT_EQ(dialogs.Boxes[0].text, Q("Chcete přepsat existující položku?"));
  }
  // Cancel kept both; OK put Adam in Cyril's place.
  EXPECT_EQ(LocalEntries().size(), 2u);
  // Moving to 4 frees 1, so three entries become two and the entry is not left in both places.
  EXPECT_EQ(LocalEntries().FindEntry(kMemorySM, 1), -1);
  EXPECT_EQ(LocalEntries()[static_cast<size_t>(LocalEntries().FindEntry(kMemorySM, 4))].Name,
            "Adam");
}

TEST_F(TransferTest, MovedPhoneEntryIsWrittenBeforeItsOldPlaceIsDeleted) {
  window->Dispatch(Command::ShowPhonePhonebook);
  Select(ItemList::PhonePhonebook, kMemorySM, 16);
  // The commands sent while the phonebook was read are left out of the comparison by starting from
  // this mark.
  const size_t before = phone.Commands().size();
  WhenOpen("EditDialog", [](QDialog& dialog) {
    FillEntry(dialog, "Öko Servis s.r.o.", "+420607666777", "200");
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::EditItem);
  std::vector<std::string> writes;
  for (size_t i = before; i < phone.Commands().size(); ++i) {
    if (phone.Commands()[i].starts_with("AT+CPBW")) writes.push_back(phone.Commands()[i]);
  }
  // CPBW with an index alone deletes that place. Writing 200 first means that a refused write
  // still leaves the entry at 16. Ö has the code 5C in the GSM alphabet, which is a backslash in
  // ASCII, so it travels as the escape \5C.
  EXPECT_EQ(writes, (std::vector<std::string>{
                        "AT+CPBW=200,\"+420607666777\",,\"\\5Cko Servis s.r.o.\"", "AT+CPBW=16"}));
}

TEST_F(TransferTest, PhoneDeleteRemovesTheEntryOnlyWhenThePhoneConfirmed) {
  window->Dispatch(Command::ShowPhonePhonebook);
  const size_t entries = window->State().PhonePhonebook->size();
  // The simulator answers exactly this command with an error, so the deletion of entry 16 is
  // refused.
  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT+CPBW=16"; });
  Select(ItemList::PhonePhonebook, kMemorySM, 16);
  window->Dispatch(Command::DeleteItem);
  EXPECT_EQ(window->State().PhonePhonebook->size(), entries);
  ASSERT_EQ(dialogs.Boxes.size(), 2u);  // the question, then the refusal
  EXPECT_EQ(dialogs.Boxes[0].text, Q("Chcete smazat vybranou položku?"));
  EXPECT_EQ(dialogs.Boxes[1].icon, BoxIcon::Stop);

  // The same steps again with the refusal lifted: the count drops by one, and the selection is
  // cleared so that it does not point to a deleted entry.
  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor.clear(); });
  Select(ItemList::PhonePhonebook, kMemorySM, 16);
  window->Dispatch(Command::DeleteItem);
  EXPECT_EQ(window->State().PhonePhonebook->size(), entries - 1);
  EXPECT_EQ(window->State().PhonePhonebook->FindEntry(kMemorySM, 16), -1);
  EXPECT_FALSE(window->State().SelectedEntry.IsSet());
}

// Opens the send dialog with SM checked and lets `adjust` change the rest.
void SendSm(const std::function<void(QDialog&)>& adjust) {
  // The function is captured by value because the handler runs during a later Dispatch, when the
  // argument of SendSm may be gone. An empty one is allowed and means that nothing else is
  // changed.
  WhenOpen("SaveDialog", [adjust](QDialog& dialog) {
    Toggle(Find<QCheckBox>(dialog, "sendSM"));
    if (adjust) adjust(dialog);
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
}

TEST_F(TransferTest, SendingInARangeLeavesTheOtherEntriesAloneAndFlagged) {
  std::string file;
  // 1000 + index keeps the numbers equally long: index 1 gives +420601001001 and index 12 gives
  // +420601001012.
  for (int index = 1; index <= 12; ++index) {
    file += "\"SM\"," + std::to_string(index) + ",\"N" + std::to_string(index) + "\",\"'+42060100" +
            std::to_string(1000 + index) + "\",\" \",145\r\n";
  }
  WriteLocalFile(file);
  EntryList& local = window->State().Local->Entries;
  // With each entry flagged as changed, only the range can be the reason that one is not sent.
  for (size_t i = 0; i < local.size(); ++i) local.At(i).Changed = true;
  // The setting starts at 3, so the 5 found afterwards must have come from the dialog. The blanks
  // around 10 check that the upper limit is read without them.
  settings.IndexMin = 3;
  SendSm([](QDialog& dialog) {
    Toggle(Find<QCheckBox>(dialog, "rangeOn"));
    Find<QLineEdit>(dialog, "indexFrom")->setText(QStringLiteral("5"));
    Find<QLineEdit>(dialog, "indexTo")->setText(QStringLiteral(" 10 "));
  });
  window->Dispatch(Command::SendPhonebook);
  std::vector<std::string> written;
  // "AT+CPBW=" has eight characters, so eleven leave room for an index of two digits and the
  // comma. stoi below starts at the eighth and stops at the comma: "AT+CPBW=10," gives 10.
  for (const std::string& command : Sent("AT+CPBW=")) written.push_back(command.substr(0, 11));
  // Both limits belong to the range: 5 to 10 makes six writes.
  EXPECT_EQ(written.size(), 6u);
  for (const std::string& command : written) {
    const int index = std::stoi(command.substr(8));
    EXPECT_TRUE(index >= 5 && index <= 10) << command;
  }
  for (const PhonebookEntry& entry : local) {
    // A sent entry loses its flag, while 1 to 4 and 11 to 12 keep theirs and stay due for a later
    // send.
    EXPECT_EQ(entry.Changed, entry.Index < 5 || entry.Index > 10) << entry.Index;
  }
  EXPECT_EQ(settings.IndexMin, 5);
  EXPECT_EQ(settings.IndexMax, 10);

  // "Od" that is no number keeps the setting.
  SendSm([](QDialog& dialog) { Find<QLineEdit>(dialog, "indexFrom")->setText("od pěti"); });
  window->Dispatch(Command::SendPhonebook);
  // Text that cannot be read as a number must not turn into 0 in the setting.
  EXPECT_EQ(settings.IndexMin, 5);
}

// The number the simulated SIM holds at `index`; empty when none.
std::string SimNumber(phonesim::PtyPhone& phone, int index) {
  // The simulator may still be working on the last command, so its memory is read only once it is
  // idle.
  phone.WaitIdle();
  return phone.WithPhone([index](phonesim::Phone& p) {
    const auto& held = p.Get<phonesim::PhonebookArea>()->Find("SM")->Slots;
    auto found = held.find(index);
    return found == held.end() ? std::string() : found->second.Number;
  });
}

phonesim::Options PinLocked() {
  phonesim::Options options;
  options.SimPinWanted = true;
  return options;
}

class PinLockedTest : public PhoneFrameTest {
 protected:
  // The lock has to be in the options handed to the base class, so that the phone is locked from
  // its start.
  PinLockedTest() : PhoneFrameTest(PinLocked()) {}
  // A changed entry of the local SIM list, for the send to write.
  void AddChangedSimEntry(int index, const char* name, const char* number) {
    // This comes before Local is dereferenced, because these tests do not load the local phonebook
    // through the view first.
    EnsureLocalPhonebook(window->State(), settings.LocalPhoneDir, &today);
    PhonebookEntry entry = MakeEntry(kMemorySM, index, name, number);
    entry.Changed = true;
    window->State().Local->Entries.Insert(entry);
  }
};

TEST_F(PinLockedTest, AWrongPinIsToldAndAskedAgainUntilTheWriteGoesThrough) {
  window->State().CurrentView = ViewKind::LocalPhonebook;
  AddChangedSimEntry(7, "Eva", "+420601000007");
  SendSm({});
  std::vector<std::string> codeNames;
  // The first PIN is wrong, the second right.
  WhenOpen("PinDialog", [&](QDialog& dialog) {
    codeNames.push_back(Find<QLabel>(dialog, "codeName")->text().toStdString());
    auto* code = Find<QLineEdit>(dialog, "code");
    EXPECT_EQ(code->echoMode(), QLineEdit::Password);
    Type(code, QStringLiteral("99x99"));  // the letter is refused
    EXPECT_EQ(code->text(), QStringLiteral("9999"));
    ClickButton(dialog, QDialogButtonBox::Ok);
    // The second handler waits for a dialog of the same name, so it is set only after the first
    // dialog has been answered. codeNames is captured by reference and outlives both, since they
    // run inside the Dispatch below.
    WhenOpen("PinDialog", [&](QDialog& again) {
      codeNames.push_back(Find<QLabel>(again, "codeName")->text().toStdString());
      Type(Find<QLineEdit>(again, "code"), QStringLiteral("1234"));
      ClickButton(again, QDialogButtonBox::Ok);
    });
  });
  window->Dispatch(Command::SendPhonebook);
  EXPECT_EQ(codeNames, (std::vector<std::string>{"SIM PIN", "SIM PIN"}));
  bool wrongShown = false;
  // All boxes are searched, so the test does not depend on how many others appear or in which
  // order.
  for (const ShownBox& box : dialogs.Boxes) wrongShown |= box.text == Q("Chybný PIN");
  EXPECT_TRUE(wrongShown);
  // The simulator's own memory is asked, which shows that the write was made after the right PIN
  // and not merely reported.
  EXPECT_EQ(SimNumber(phone, 7), "+420601000007");
}

// Showing the phone's phonebook reads the SIM: its PIN is asked first, and
// without it nothing is read.
TEST_F(PinLockedTest, ThePhoneViewAsksForThePinBeforeItReadsTheSim) {
  WhenOpen("PinDialog", [&](QDialog& dialog) {
    Type(Find<QLineEdit>(dialog, "code"), QStringLiteral("1234"));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::ShowPhonePhonebook);
  // One copy of the record is kept, because the two iterators compared below must belong to the
  // same vector.
  const std::vector<std::string> sent = phone.Commands();
  const auto pin = std::find(sent.begin(), sent.end(), "AT+CPIN=\"1234\"");
  ASSERT_NE(pin, sent.end());
  const auto firstRead = std::find_if(sent.begin(), sent.end(), [](const std::string& command) {
    return command.rfind("AT+CPBR=", 0) == 0;
  });
  // The PIN has to stand before the first read in the record. If no read was sent, firstRead would
  // be the end and this would hold anyway, so the list is also checked to be filled.
  EXPECT_LT(pin, firstRead);
  ASSERT_TRUE(window->State().PhonePhonebook.has_value());
  EXPECT_FALSE(window->State().PhonePhonebook->empty());
}

TEST_F(PinLockedTest, WithoutThePinThePhoneViewReadsNothing) {
  WhenOpen("PinDialog", [&](QDialog& dialog) { ClickButton(dialog, QDialogButtonBox::Cancel); });
  window->Dispatch(Command::ShowPhonePhonebook);
  // The prefix also covers the test form AT+CPBR=?, so not even the range of the phonebook may be
  // asked for after Cancel.
  for (const std::string& command : phone.Commands()) {
    EXPECT_NE(command.rfind("AT+CPBR=", 0), 0u) << command;
  }
}

TEST_F(PinLockedTest, APukSetsTheNewPinAndTheWriteGoesThrough) {
  // The state is set inside the simulator, which spares the test from using up the PIN attempts.
  phone.WithPhone([](phonesim::Phone& p) {
    p.Get<phonesim::SecurityArea>()->State().Sim = phonesim::SimState::kPuk;
  });
  AddChangedSimEntry(3, "Ota", "+420601000003");
  SendSm({});
  WhenOpen("PukDialog", [](QDialog& dialog) {
    EXPECT_EQ(Find<QLabel>(dialog, "codeName")->text(), QStringLiteral("SIM PUK"));
    EXPECT_EQ(Find<QLabel>(dialog, "newCodeName")->text(), Q("Nový SIM PIN"));
    // OK depends on both fields: with the PUK typed and the new PIN still empty it must be off,
    // and the click below works only once the second field is filled.
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    Type(Find<QLineEdit>(dialog, "code"), QStringLiteral("12345678"));
    EXPECT_FALSE(ok->isEnabled());  // no new PIN yet
    Type(Find<QLineEdit>(dialog, "newCode"), QStringLiteral("5678"));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  // Only a PUK dialog is answered here, so the new PIN must open the SIM without being asked for
  // again before the write.
  window->Dispatch(Command::SendPhonebook);
  phone.WaitIdle();
  // The simulator must hold the new PIN itself; the entry at 3 then shows that the send went on
  // after the unlocking instead of stopping there.
  EXPECT_EQ(phone.WithPhone(
                [](phonesim::Phone& p) { return p.Get<phonesim::SecurityArea>()->State().Pin; }),
            "5678");
  EXPECT_EQ(SimNumber(phone, 3), "+420601000003");
}

}  // namespace
}  // namespace kavlor
