// "Zpráva SMS" as a user works it: keys typed into the fields, the buttons
// clicked; the simulator's outbox and stores judge what reached the phone,
// each PDU decoded back.
#include "dialogs/sms_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "dialog_driver.h"
#include "services/pdu.h"
#include "services/sms.h"
#include "sim/messages.h"
#include "unit/texts/named_case.h"
#include "views_fixture.h"

namespace kavlor {
namespace {

// Types lines with Enter between them.
void TypeLines(QWidget* widget, const std::string& text) {
  // Empty pieces are kept, so "a\n\nb" presses Enter twice and a trailing line feed still presses
  // it once. Text without a line feed is typed as a single piece.
  const QStringList lines = Q(text).split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(widget, Qt::Key_Return);
    Type(widget, lines[i]);
  }
}

// The first octet of a PDU gives the number of service centre octets after it. The length handed
// on leaves out both, and counts hex digits, not octets: with a first octet of 07 it is the size
// minus 16. An empty PDU makes std::stoi throw.
ReceivedMessage Decode(const std::string& pdu) {
  const int centre = std::stoi(pdu.substr(0, 2), nullptr, 16);
  return NewReceived(2, 0, kSmsMemorySM, pdu, static_cast<int>(pdu.size()) - 2 * (centre + 1));
}

// Compose drives one dialog from opening to closing and leaves the two labels it read in counter
// and encoding. Outbox then decodes what the simulator received, so a test compares what the user
// saw with what was sent.
class SmsDialogTest : public ViewsTest {
 protected:
  std::vector<ReceivedMessage> Outbox() {
    // The outbox is read only once the phone is idle, so that a message still on its way is not
    // missed.
    phone.WaitIdle();
    return phone.WithPhone([](phonesim::Phone& p) {
      std::vector<ReceivedMessage> sent;
      for (const auto& message : p.Get<phonesim::MessagesArea>()->Outbox) {
        sent.push_back(Decode(message.Pdu));
      }
      return sent;
    });
  }
  // The text of every part, joined, in UTF-8.
  static std::string Joined(const std::vector<ReceivedMessage>& parts) {
    // Parts are joined in the order given, without looking at PartNumber. The conversion to UTF-8
    // comes last, on the whole text.
    Text joined;
    for (const ReceivedMessage& part : parts) joined += part.Body;
    return Cp1250ToUtf8(joined);
  }

  // Opens the dialog with `Command::ComposeSms`, types the recipient and the text, lets
  // `adjust` change the options, clicks `button` and closes.
  void Compose(const std::string& recipient, const std::string& text, const char* button,
               std::function<void(QDialog&)> adjust = {}) {
    // The handler has to be registered before the command below is dispatched, since it is what
    // fills in the dialog and closes it. It holds its own copies of the arguments.
    WhenOpen("SmsDialog", [=, this](QDialog& dialog) {
      auto* to = Find<QComboBox>(dialog, "recipient");
      // Typing adds to what the field already holds, so it is emptied first.
      to->lineEdit()->clear();
      Type(to->lineEdit(), Q(recipient));
      TypeLines(Find<QPlainTextEdit>(dialog, "messageText"), text);
      // Both labels are read before adjust runs, so they describe the text under the options the
      // dialog opened with. A test that wants a label after a change of options reads it inside
      // adjust.
      counter = Find<QLabel>(dialog, "counter")->text().toStdString();
      encoding = Find<QLabel>(dialog, "encodingInfo")->text().toStdString();
      if (adjust) adjust(dialog);
      Click(Find<QPushButton>(dialog, button));
      // Closes the dialog even when the click was refused or cancelled and left it open.
      dialog.reject();
    });
    window->Dispatch(Command::ComposeSms);
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : dialogs.Boxes) texts.push_back(box.text.toStdString());
    return texts;
  }

  // Copies of the labels' text, because the dialog is closed by the time a test compares them.
  // Each Compose overwrites them.
  std::string counter;
  std::string encoding;
};

// One text and what it should lead to. The counter reads characters typed, limit, parts:
// "161/760/2" is 161 of at most 760 characters, in two parts.
struct PartsCase {
  const char* name;
  std::string text;
  std::string counter;
  size_t parts;
  bool unicode;
};

// The rows sit on both sides of the one-part limits, 160 characters in the GSM alphabet and 70 in
// UCS2. A single "ř", which the GSM alphabet lacks, turns the whole text to UCS2. It is two bytes
// in UTF-8 but counts as one character, so 1 + 69 makes 70.
const PartsCase kPartsCases[] = {
    {"Gsm160", std::string(160, 'a'), "160/760/1", 1, false},
    {"Gsm161", std::string(161, 'a'), "161/760/2", 2, false},
    {"Ucs2_70", "ř" + std::string(69, 'a'), "70/660/1", 1, true},
    {"Ucs2_71", "ř" + std::string(70, 'a'), "71/660/2", 2, true},
};

class SmsPartsTest : public SmsDialogTest, public testing::WithParamInterface<PartsCase> {};

TEST_P(SmsPartsTest, CounterEncodingAndPartsFollowTheText) {
  const PartsCase& row = GetParam();
  Compose("602123456", row.text, "sendButton");
  EXPECT_EQ(counter, row.counter);
  EXPECT_EQ(encoding.starts_with("UCS2"), row.unicode) << encoding;
  const std::vector<ReceivedMessage> sent = Outbox();
  ASSERT_EQ(sent.size(), row.parts);
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].Unicode, row.unicode);
    EXPECT_EQ(sent[i].Address, "602123456");
    // A message in one part is not concatenated, so the part number, reference and header checks
    // do not apply to it.
    if (row.parts == 1) continue;
    // Part numbers start at 1 and the parts must leave in order, as Joined relies on that order
    // below.
    EXPECT_EQ(sent[i].PartNumber, i + 1);
    EXPECT_EQ(sent[i].Reference, sent[0].Reference);
    // The concatenation element with the 16-bit reference (TS 23.040 9.2.3.24.8).
    ASSERT_FALSE(sent[i].Header.empty());
    EXPECT_EQ(static_cast<uint8_t>(sent[i].Header[0]), 0x08);
  }
  EXPECT_EQ(Joined(sent), row.text);
  // One box for the whole message, however many parts it took.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Zpráva byla úspěšně odeslána"});
}

// The septets of a one-part 7-bit message, unpacked from the end of its
// PDU (TS 23.038 6.1.2.1), where the decoder's display table cannot hide a
// line feed.
std::string Septets(const std::string& pdu, int count) {
  // Rounds the bits up to whole octets: 9 septets are 63 bits, so 8 octets, the last 16 hex digits
  // of the PDU. This holds only when count covers all the user data and no header precedes the
  // text.
  const size_t octets = (static_cast<size_t>(count) * 7 + 7) / 8;
  std::string data;
  for (size_t i = pdu.size() - 2 * octets; i < pdu.size(); i += 2) {
    data += static_cast<char>(std::stoi(pdu.substr(i, 2), nullptr, 16));
  }
  std::string septets;
  for (int k = 0; k < count; ++k) {
    const int bit = 7 * k;
    // Septet k starts at bit 7k and may run into the next octet, so two octets are combined before
    // shifting. For k = 1 the start is bit 7: the top bit of octet 0 supplies the lowest bit and
    // the low six bits of octet 1 the rest.
    unsigned value = static_cast<unsigned char>(data[static_cast<size_t>(bit / 8)]);
    // The last septet can end in the last octet, with nothing after it to read. With 8 septets in
    // 7 octets, k = 7 starts at bit 49 and lies wholly in octet 6.
    if (static_cast<size_t>(bit / 8 + 1) < data.size()) {
      value |=
          static_cast<unsigned>(static_cast<unsigned char>(data[static_cast<size_t>(bit / 8 + 1)]))
          << 8;
    }
    septets += static_cast<char>((value >> (bit % 8)) & 0x7F);
  }
  return septets;
}

TEST_F(SmsDialogTest, EnterInTheTextIsSentAsALineFeedInTheGsmAlphabet) {
  Compose("602123456", "Ahoj\nJano", "sendButton");
  // The line feed counts as a character: 4 + 1 + 4.
  EXPECT_EQ(counter, "9/760/1");
  EXPECT_TRUE(encoding.starts_with("Abeceda GSM")) << encoding;
  phone.WaitIdle();
  const std::string pdu = phone.WithPhone(
      [](phonesim::Phone& p) { return p.Get<phonesim::MessagesArea>()->Outbox.at(0).Pdu; });
  // The septets are compared without an alphabet table. That works here because these letters and
  // the line feed have the same codes in the GSM alphabet as in ASCII.
  EXPECT_EQ(Septets(pdu, 9), "Ahoj\nJano");
}

INSTANTIATE_TEST_SUITE_P(Texts, SmsPartsTest, testing::ValuesIn(kPartsCases), CaseName());

// Ten parts are the most a message record holds: 660 characters in UCS2,
// 760 in the GSM alphabet. A longer text is kept as typed but not sent.
TEST_F(SmsDialogTest, TheLimitFollowsTheEncoding) {
  std::vector<std::string> shown;
  WhenOpen("SmsDialog", [&](QDialog& dialog) {
    Type(Find<QComboBox>(dialog, "recipient")->lineEdit(), "602123456");
    // 1 + 660 characters, one above the UCS2 limit.
    Type(Find<QPlainTextEdit>(dialog, "messageText"), Q("ř" + std::string(660, 'a')));
    auto* send = Find<QPushButton>(dialog, "sendButton");
    auto state = [&] {
      shown.push_back(Find<QLabel>(dialog, "counter")->text().toStdString() +
                      (send->isEnabled() ? " enabled" : " disabled"));
    };
    state();
    Toggle(Find<QCheckBox>(dialog, "removeDiacritics"));
    state();
    dialog.reject();
  });
  window->Dispatch(Command::ComposeSms);
  // A concatenated part holds 66 UCS2 characters or 152 septets beside its header. 661 characters
  // therefore need 11 parts in UCS2, which disables the button, but only 5 once "ř" can go in the
  // GSM alphabet.
  EXPECT_EQ(shown, (std::vector<std::string>{"661/660/11 disabled", "661/760/5 enabled"}));
  EXPECT_TRUE(Outbox().empty());
}

TEST_F(SmsDialogTest, CzechTextIsStoredWholeAndReadsBackFromThePhone) {
  const std::string text = "Příliš žluťoučký kůň úpěl ďábelské ódy.";
  Compose("+420602123456", text, "storeButton");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Zpráva byla úspěšně uložena"});
  EXPECT_TRUE(Outbox().empty());
  SmsList stored;
  ASSERT_EQ(ReadAllSms(link, stored), ReadOutcome::Done);
  // Looked up by its text, as the phone may hold other messages as well.
  const auto found = std::find_if(stored.begin(), stored.end(), [&](const ReceivedMessage& m) {
    return Cp1250ToUtf8(m.JoinedText) == text;
  });
  ASSERT_NE(found, stored.end());
  EXPECT_TRUE(found->Unicode);
  EXPECT_EQ(found->Status, 2);
  EXPECT_EQ(found->Address, "+420602123456");
}

// Without diacritics the text goes in the GSM alphabet, and the user sees
// first what the recipient will read; Cancel sends nothing.
TEST_F(SmsDialogTest, WithoutDiacriticsTheConvertedTextIsShownBeforeSending) {
  auto removeDiacritics = [](QDialog& dialog) {
    Toggle(Find<QCheckBox>(dialog, "removeDiacritics"));
  };
  // The answer has to be set before Compose, because the question comes up during the click inside
  // it.
  dialogs.NextButton = kButtonCancel;
  Compose("602123456", "Řekni Žofii ahoj", "sendButton", removeDiacritics);
  EXPECT_TRUE(Outbox().empty());
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].buttons, BoxButtons::OkCancel);
  EXPECT_NE(BoxTexts()[0].find("\n\nRekni Zofii ahoj\n\n"), std::string::npos) << BoxTexts()[0];

  dialogs.Boxes.clear();
  dialogs.NextButton = kButtonOk;
  std::string preview;
  Compose("602123456", "Řekni Žofii ahoj", "sendButton", [&](QDialog& dialog) {
    removeDiacritics(dialog);
    preview = Find<QLabel>(dialog, "gsmPreview")->text().toStdString();
  });
  EXPECT_EQ(preview, "Příjemce dostane: Rekni Zofii ahoj");
  const std::vector<ReceivedMessage> sent = Outbox();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].Unicode);
  EXPECT_EQ(Joined(sent), "Rekni Zofii ahoj");
  EXPECT_TRUE(settings.SmsRemoveDiacritics);  // kept for the next message
}

// Control characters pasted into the text are characters of the message:
// the command still ends only with the Ctrl-Z after the PDU.
TEST_F(SmsDialogTest, CtrlZAndEscapeInTheTextTravelInsideThePdu) {
  // The literal is split because a hex escape takes every hex digit that follows: "\x1ab" would be
  // read as one escape, not as Ctrl-Z and "b".
  const std::string text =
      "a\x1a"
      "b\x1b"
      "c";
  WhenOpen("SmsDialog", [&](QDialog& dialog) {
    Type(Find<QComboBox>(dialog, "recipient")->lineEdit(), "602123456");
    // Set directly, since as key presses Ctrl-Z and Escape would act as undo and cancel instead of
    // entering characters.
    Find<QPlainTextEdit>(dialog, "messageText")->setPlainText(Q(text));
    Click(Find<QPushButton>(dialog, "sendButton"));
    dialog.reject();
  });
  window->Dispatch(Command::ComposeSms);
  const std::vector<ReceivedMessage> sent = Outbox();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Joined(sent), text);
  EXPECT_EQ(Sent("AT+CMGS=").size(), 1u);
}

TEST_F(SmsDialogTest, OptionsGoIntoThePduAndStayInTheSettings) {
  Compose("602123456", "Ahoj", "sendButton", [](QDialog& dialog) {
    Toggle(Find<QCheckBox>(dialog, "flashMessage"));
    Toggle(Find<QCheckBox>(dialog, "deliveryReport"));
    Click(Find<QRadioButton>(dialog, "validityHours"));
    auto* count = Find<QLineEdit>(dialog, "validityCount");
    count->clear();
    Type(count, "2");
  });
  const std::vector<ReceivedMessage> sent = Outbox();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].Flash);
  EXPECT_TRUE(sent[0].StatusReport);
  // Two hours, in minutes.
  EXPECT_EQ(sent[0].ValidityMinutes, 120);
  EXPECT_TRUE(settings.SmsValidityHours);
  EXPECT_FALSE(settings.SmsValidityDays);
  EXPECT_EQ(settings.SmsValNum, 2);
}

struct RecipientCase {
  const char* name;
  std::string typed;
  std::string number;
};

// Digits inside a name are not taken for the number, separators are dropped while a leading plus
// stays, and a short group of digits after the number does not replace it. Text without digits
// gives an empty string.
const RecipientCase kRecipientCases[] = {
    {"NameWithDigitsTwoBlanks", "Jana2  602123456", "602123456"},
    {"SlashAndSingleBlank", "602/123 456", "602123456"},
    {"InternationalWithBrackets", "+420 (602) 12-34.56", "+420602123456"},
    {"LetterEndsIt", "Petr602123456", "602123456"},
    {"ShortTailPassedOver", "602123456 x12", "602123456"},
    {"NoNumber", "Jana", ""},
};

class RecipientTest : public testing::TestWithParam<RecipientCase> {};

TEST_P(RecipientTest, NumberReadFromTheTypedText) {
  EXPECT_EQ(RecipientNumber(Utf8ToCp1250(GetParam().typed)), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Typed, RecipientTest, testing::ValuesIn(kRecipientCases), CaseName());

// The list offers "name  number"; a picked line sends to its entry's
// number, whatever the name holds and however long the line is.
TEST_F(SmsDialogTest, PickedRecipientIsTheEntrysNumber) {
  EntryList& entries = window->State().PhonePhonebook.emplace();
  entries.Insert(
      MakeEntry(kMemorySM, 1, "Jana Nováková, 2. linka v kanceláři", "+420 602 111 222"));
  // An entry without a number has nothing to send to, so the expected list below leaves it out.
  entries.Insert(MakeEntry(kMemorySM, 2, "Bez čísla", ""));
  std::vector<std::string> offered;
  WhenOpen("SmsDialog", [&](QDialog& dialog) {
    auto* to = Find<QComboBox>(dialog, "recipient");
    for (int i = 0; i < to->count(); ++i) offered.push_back(to->itemText(i).toStdString());
    to->setCurrentIndex(0);
    Type(Find<QPlainTextEdit>(dialog, "messageText"), "Ahoj");
    Click(Find<QPushButton>(dialog, "sendButton"));
    dialog.reject();
  });
  window->Dispatch(Command::ComposeSms);
  EXPECT_EQ(offered,
            std::vector<std::string>{"Jana Nováková, 2. linka v kanceláři  +420 602 111 222"});
  const std::vector<ReceivedMessage> sent = Outbox();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Address, "+420602111222");
}

// Edit on a selected message opens with its number and whole text; the
// refused send is reported as a failure.
TEST_F(SmsDialogTest, EditOnASelectedMessageOpensWithItAndARefusalIsAFailure) {
  window->ShowView(ViewKind::Messages);
  AppState& state = window->State();
  ASSERT_TRUE(state.Messages && !state.Messages->Empty());
  size_t longest = 0;
  for (size_t i = 0; i < state.Messages->Size(); ++i) {
    // The longest text is picked so that the check on the whole text means something. The strict
    // comparison keeps the first of equally long messages.
    if ((*state.Messages)[i].JoinedText.size() > (*state.Messages)[longest].JoinedText.size()) {
      longest = i;
    }
  }
  state.SelectItem({ItemList::Messages, longest});
  const ReceivedMessage& selected = (*state.Messages)[longest];
  // Number and text are copied before the dialog opens, so the comparison does not depend on the
  // list staying unchanged.
  const std::string number = selected.Address;
  const std::string body = Cp1250ToUtf8(selected.JoinedText);
  phone.WithPhone([](phonesim::Phone& p) { p.Get<phonesim::MessagesArea>()->RefuseSendAfter = 0; });
  std::string shownNumber, shownText;
  WhenOpen("SmsDialog", [&](QDialog& dialog) {
    shownNumber = Find<QComboBox>(dialog, "recipient")->currentText().toStdString();
    shownText = Find<QPlainTextEdit>(dialog, "messageText")->toPlainText().toStdString();
    Click(Find<QPushButton>(dialog, "sendButton"));
    dialog.reject();
  });
  window->Dispatch(Command::EditItem);
  EXPECT_EQ(shownNumber, number);
  EXPECT_EQ(shownText, body);
  // Makes sure the simulator's data really held a long message. The size is in UTF-8 bytes, not
  // characters.
  EXPECT_GT(body.size(), 160u);
  ASSERT_FALSE(dialogs.Boxes.empty());
  EXPECT_EQ(dialogs.Boxes.back().text.toStdString(), "Chyba při odesílání zprávy!");
  EXPECT_EQ(dialogs.Boxes.back().icon, BoxIcon::Stop);
}

}  // namespace
}  // namespace kavlor
