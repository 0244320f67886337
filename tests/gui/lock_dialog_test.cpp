// "Zámky a blokace", "Přesměrování hovorů" and the commands that change the
// phone directly, driven through their widgets; the simulator's record of
// commands judges what reached the phone.
#include "dialogs/lock_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "dialog_driver.h"
#include "sim/security.h"
#include "unit/texts/named_case.h"
#include "views_fixture.h"

namespace kavlor {
namespace {

// Password boxes open on top of a dialog that is already running, so AnswerPassword is called from
// inside that dialog's callback, just before the click that asks for the code.
class LockDialogTest : public ViewsTest {
 protected:
  // Answers the password box with `code`, Cancel when none; records its prompt.
  void AnswerPassword(std::optional<QString> code) {
    // `code` is captured by value because the callback runs after AnswerPassword has returned. The
    // polling looks at the active modal widget, so it finds the box even while the lock dialog is
    // open beneath it.
    WhenOpen("InputDialog", [this, code](QDialog& box) {
      auto* answer = Find<QLineEdit>(box, "answer");
      prompts.push_back(Find<QLabel>(box, "prompt")->text().toStdString());
      // Taken before the field is cleared, as this is the text the box itself offered.
      offered.push_back(answer->text());
      EXPECT_EQ(answer->echoMode(), QLineEdit::Password);
      if (!code) {
        ClickButton(box, QDialogButtonBox::Cancel);
        return;
      }
      answer->clear();
      Type(answer, *code);
      ClickButton(box, QDialogButtonBox::Ok);
    });
  }
  std::vector<std::string> prompts;
  std::vector<QString> offered;
};

TEST_F(LockDialogTest, LocksAskForTheirCodeAndKeepTheLastOneOffered) {
  bool keyboardBefore = false, cancelledStays = false;
  WhenOpen("LockDialog", [&](QDialog& dialog) {
    // The keyboard lock needs no code.
    auto* keyboard = Find<QCheckBox>(dialog, "lock0");
    // The lock's state at the start decides which command is expected below: a lock that was on is
    // switched off with 0, one that was off is switched on with 1.
    keyboardBefore = keyboard->isChecked();
    keyboard->click();
    EXPECT_TRUE(prompts.empty());
    // Cancel puts the box back.
    auto* pin = Find<QCheckBox>(dialog, "lock2");
    const bool pinBefore = pin->isChecked();
    // Each answer serves one box only, so it is set up anew before every click that asks.
    AnswerPassword(std::nullopt);
    pin->click();
    cancelledStays = pin->isChecked() == pinBefore;
    AnswerPassword(QStringLiteral("1234"));
    pin->click();
    AnswerPassword(QStringLiteral("0000"));
    Find<QCheckBox>(dialog, "lock4")->click();
    ClickButton(dialog, QDialogButtonBox::Close);
  });
  window->Dispatch(Command::Locks);
  EXPECT_TRUE(cancelledStays);
  // Three boxes were shown: the cancelled one, the one answered with 1234 and the one for lock4.
  // The last is therefore at index 2.
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_EQ(prompts[0], "Zadejte kód (SIM PIN)");
  EXPECT_EQ(prompts[2], "Zadejte kód");
  EXPECT_EQ(offered[2], QStringLiteral("1234"));  // the code typed for the change before
  EXPECT_EQ(Sent(std::string("AT+CLCK=\"CS\",") + (keyboardBefore ? "0" : "1")).size(), 1u);
  // The PIN lock may start on or off, so both directions are added up and exactly one command must
  // have gone out.
  EXPECT_EQ(Sent("AT+CLCK=\"SC\",0,\"1234\"").size() + Sent("AT+CLCK=\"SC\",1,\"1234\"").size(),
            1u);
  EXPECT_EQ(Sent("AT+CLCK=\"AO\",1,\"0000\",1").size(), 1u);  // a barring goes with its class
}

TEST_F(LockDialogTest, ForwardingSendsOnlyChangedReasonsAndTheNoReplyTimeItRead) {
  // Set in the simulator before the dialog opens, so that the dialog reads 25 as the time of
  // reason 2 and has to send it back.
  phone.WithPhone([](phonesim::Phone& p) {
    p.Get<phonesim::SecurityArea>()->State().Forwards[2][1] = {true, "+420602000000", 145, 25};
  });
  WhenOpen("ForwardDialog", [&](QDialog& dialog) {
    Click(Find<QPushButton>(dialog, "enableButton"));  // nothing changed: nothing sent
    EXPECT_TRUE(Sent("AT+CCFC=0,1").empty() && Sent("AT+CCFC=2,1").empty());
    // Reasons 0 and 2 are changed while reason 1 is left alone, so no registration may be sent for
    // it.
    for (const char* reason : {"0", "2"}) {
      auto* number = Find<QLineEdit>(dialog, (std::string("number") + reason).c_str());
      number->clear();
      Type(number, QStringLiteral("+420777123456"));
      Find<QCheckBox>(dialog, (std::string("active") + reason).c_str())->setChecked(true);
    }
    Click(Find<QPushButton>(dialog, "registerButton"));
    EXPECT_TRUE(Find<QCheckBox>(dialog, "active2")->isChecked());  // as the phone tells
    ClickButton(dialog, QDialogButtonBox::Close);
  });
  window->Dispatch(Command::Forwarding);
  EXPECT_EQ(Sent("AT+CCFC=0,3,"), std::vector<std::string>{"AT+CCFC=0,3,+420777123456,,1,0"});
  // The 25 read from the phone returns at the end of this command, whereas reason 0, which had no
  // such time set here, ends in 0.
  EXPECT_EQ(Sent("AT+CCFC=2,3,"), std::vector<std::string>{"AT+CCFC=2,3,+420777123456,,1,25"});
  EXPECT_TRUE(Sent("AT+CCFC=1,3").empty());
}

// One command that must ask first, with the question it shows and the text that proves it was
// sent.
struct AskedCase {
  const char* name;
  Command command;
  const char* question;  // UTF-8
  const char* sentOnOk;  // the command's mark on the line
};

const AskedCase kAskedCases[] = {
    {"DeleteDialled", Command::DeleteDialled, "Chcete smazat seznam volaných čísel v telefonu?",
     "AT^SDLD"},
    {"SwitchOff", Command::SwitchPhoneOff, "Chcete vypnout telefon?", "AT^SMSO"},
    {"Dial", Command::Dial, "Vytočit číslo +420603999888?", "ATD+420603999888;"},
};

class AskedCommand : public LockDialogTest, public testing::WithParamInterface<AskedCase> {};

TEST_P(AskedCommand, AsksFirstAndCancelSendsNothing) {
  window->Dispatch(Command::ShowPhonePhonebook);
  // Dial takes its number from the selected entry, both for the question and for the command.
  window->State().SelectItem({ItemList::PhonePhonebook, 0});  // own number +420603999888
  // The simulator's record is not cleared between the passes, so Cancel has to come first: it must
  // find nothing sent, and OK then exactly one command. The other way round, Cancel would find the
  // command sent by OK.
  for (int answer : {kButtonCancel, kButtonOk}) {
    dialogs.NextButton = answer;
    dialogs.Boxes.clear();
    window->Dispatch(GetParam().command);
    ASSERT_FALSE(dialogs.Boxes.empty());
    EXPECT_EQ(dialogs.Boxes[0].text.toStdString(), GetParam().question);
    EXPECT_EQ(Sent(GetParam().sentOnOk).size(), answer == kButtonOk ? 1u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, AskedCommand, testing::ValuesIn(kAskedCases), CaseName());

TEST_F(LockDialogTest, LocalListStandsForThePhoneListButNotForTheCalls) {
  // One entry for each of two memories, so each heading below has to count 1.
  WriteLocalFile(
      "\"SM\",1,\"Adam\",\"'+420601000001\",\" \",145\r\n"
      "\"ME\",2,\"Bára\",\"'+420601000002\",\" \",145\r\n");
  window->Dispatch(Command::LocalToPhone);
  window->Dispatch(Command::ShowPhonePhonebook);
  const std::vector<std::string> rows = Rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "~SIM adresář  (1/0)"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "~MT  adresář  (1/0)"), rows.end());
  // The rows are there although no phonebook entry was read from the phone, so they come from the
  // local file.
  EXPECT_TRUE(Sent("AT+CPBR").empty());
  // The calls are read from the phone, once each.
  window->Dispatch(Command::ShowCallLists);
  EXPECT_EQ(Sent("AT+CPBS=\"MC\"").size(), 1u);
  const auto calls = window->State().CallLists->CountByMemory();
  // These two missed calls are not in the local file, so they can only come from the simulated
  // phone.
  EXPECT_EQ(calls[kMemoryMC], 2);
}

}  // namespace
}  // namespace kavlor
