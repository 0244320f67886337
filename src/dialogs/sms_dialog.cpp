/*
 * Composes one SMS in a modal dialog and hands it to the SMS service to be stored or sent. The
 * form is filled from a draft, the settings and the phone's service centre, so the link must be
 * connected before the dialog is built. Edits run CountSms, whose result drives the counter, the
 * preview and the buttons; StoreOrSend runs it again for the body and the alphabet. A successful
 * store sets a flag, which OpenSmsDialog reads after the dialog closes to drop the loaded
 * messages.
 */
#include "dialogs/sms_dialog.h"

#include <QDialog>
#include <QRegularExpressionValidator>

#include "controls/qt_text.h"
#include "dialogs/field_rules.h"
#include "encoding/code_page_1250.h"
#include "encoding/conversion.h"
#include "link/phone_link.h"
#include "services/command_values.h"
#include "services/sms.h"
#include "services/status.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/settings.h"
#include "texts/message_texts.h"
#include "ui_dl_savesendsms.h"

namespace kavlor {
namespace {

// Longest service centre text used; the cut comes before blanks and separators are taken out, so
// they count towards it.
constexpr size_t kCentreLength = 50;
constexpr int kMinimumNumber = 4;

bool IsNumberCharacter(char c) {
  return IsDigit(c) || c == '#' || c == '+';
}

bool IsSeparator(char c) {
  return c == '/' || c == '.' || c == '(' || c == ')' || c == '-';
}

// A stored number as the address takes it, the blanks and separators people
// write taken out; a number with anything else goes on as it is, for the SMS
// service to refuse with its message.
Text NumberCharacters(const Text& number) {
  return CommandNumber(number, NumberUse::Stored).value_or(number);
}

// "Jana  602 123 456" for the recipient list; empty for an entry without
// a number.
Text RecipientLine(const PhonebookEntry& entry) {
  if (Trim(entry.Number).empty()) return {};
  // With an empty name the outer Trim takes off the two blanks. With a name, those two blanks are
  // what stops RecipientNumber before the name if the user edits the line.
  return Trim(entry.Name + "  " + entry.Number);
}

class SmsDialog final : public QDialog {
 public:
  // Fills the fields first and connects the signals afterwards, so that UpdateCounter does not run
  // on a half-filled form; the explicit call near the end then sets the first counter, preview and
  // button states.
  SmsDialog(MainWindow& window, const SmsDraft& draft) : QDialog(&window), window_(window) {
    form_.setupUi(this);
    AcceptTelephoneNumber(form_.serviceCentre);
    form_.validityCount->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), form_.validityCount));
    FillRecipients();
    // Undoes the selection that adding the first item made, so that the edit line shows the
    // draft's recipient alone.
    form_.recipient->setCurrentIndex(-1);
    form_.recipient->setEditText(ToQString(Trim(draft.Recipient)));
    form_.messageText->setPlainText(ToQString(draft.Body));
    const Settings& settings = window_.Parts().settings;
    // Days is the fallback when neither the hours nor the minutes flag is set, so a unit is ticked
    // from the start.
    QRadioButton* unit = settings.SmsValidityHours     ? form_.validityHours
                         : settings.SmsValidityMinutes ? form_.validityMinutes
                                                       : form_.validityDays;
    unit->setChecked(true);
    form_.flashMessage->setChecked(settings.SmsDisplayOnly);
    form_.deliveryReport->setChecked(settings.SmsDeliveryReport);
    form_.removeDiacritics->setChecked(settings.SmsRemoveDiacritics);
    form_.validityCount->setText(QString::number(settings.SmsValNum));
    form_.serviceCentre->setText(ToQString(ReadCentre()));
    connect(form_.messageText, &QPlainTextEdit::textChanged, this, [this] { UpdateCounter(); });
    connect(form_.removeDiacritics, &QCheckBox::toggled, this, [this] { UpdateCounter(); });
    connect(form_.storeButton, &QPushButton::clicked, this, [this] { StoreOrSend(false); });
    connect(form_.sendButton, &QPushButton::clicked, this, [this] { StoreOrSend(true); });
    UpdateCounter();
    form_.messageText->setFocus();
  }

  // True once a store has succeeded while the dialog was open; a later failure or a send does not
  // clear it.
  bool Stored() const { return stored_; }

 private:
  Text ReadCentre() {
    window_.ShowBusy();
    Text centre = ReadServiceCentre(window_.Parts().link);
    window_.HideBusy();
    return centre;
  }

  // Prefers the phonebook read from the phone and falls back to the local one. With neither loaded
  // the list stays empty and the recipient has to be typed.
  void FillRecipients() {
    AppState& state = window_.State();
    const EntryList* entries = state.PhonePhonebook ? &*state.PhonePhonebook
                               : state.Local        ? &state.Local->Entries
                                                    : nullptr;
    if (!entries) return;
    for (const PhonebookEntry& entry : *entries) {
      const Text line = RecipientLine(entry);
      // The number is kept as item data, so Number() need not pick it out of a line whose name may
      // hold digits too.
      if (!line.empty()) form_.recipient->addItem(ToQString(line), ToQString(entry.Number));
    }
  }

  SmsCount Count() const {
    return CountSms(ToText(form_.messageText->toPlainText()), form_.removeDiacritics->isChecked());
  }

  void UpdateCounter() {
    const SmsCount count = Count();
    const int limit = count.Alphabet == SmsAlphabet::Gsm7 ? kGsmTextLimit : kUcs2TextLimit;
    form_.counter->setText(QStringLiteral("%1/%2/%3").arg(count.Used).arg(limit).arg(count.Parts));
    QString info = Utf8ToQString(count.Alphabet == SmsAlphabet::Gsm7
                                     ? "Abeceda GSM"
                                     : "UCS2 (text má znaky, které abeceda GSM nemá)");
    // The limit itself still fits: 760 septets show 0 characters left, 761 show a text one too
    // long and switch both buttons off.
    const bool tooLong = count.Used > count.Limit;
    if (tooLong) {
      info += Utf8ToQString(", text je o %1 znaků delší, než se vejde").arg(count.Used - limit);
    } else {
      info += Utf8ToQString(", zbývá %1 znaků").arg(limit - count.Used);
    }
    form_.encodingInfo->setText(info);
    form_.encodingInfo->setStyleSheet(tooLong ? QStringLiteral("color: #a00000;") : QString());
    const Text typed = ToText(form_.messageText->toPlainText());
    // For UCS2 CountSms returns the typed text as Received, so only the GSM alphabet can change
    // what arrives, for example when a letter loses its accent.
    const bool converted = count.Alphabet == SmsAlphabet::Gsm7 && count.Received != typed;
    form_.gsmPreview->setVisible(converted);
    if (converted) {
      form_.gsmPreview->setText(Utf8ToQString("Příjemce dostane: ") + ToQString(count.Received));
    }
    form_.storeButton->setEnabled(!tooLong);
    form_.sendButton->setEnabled(!tooLong);
  }

  // A line picked from the list gives its entry's number; typed text is read
  // for the number it holds.
  Text Number() const {
    const QString shown = form_.recipient->currentText();
    // A picked line that was edited afterwards no longer matches exactly and is read by
    // RecipientNumber like typed text.
    const int picked = form_.recipient->findText(shown, Qt::MatchExactly);
    if (picked >= 0) return NumberCharacters(ToText(form_.recipient->itemData(picked).toString()));
    return RecipientNumber(ToText(shown));
  }

  // Serves both buttons. The count is taken afresh from the form, the user confirms a text that
  // will arrive changed, the choices go into the settings, and only then is the phone called.
  void StoreOrSend(bool send) {
    const Text caption = MessageText(send ? 21 : 20);
    const SmsCount count = Count();
    if (count.Used > count.Limit) return;
    const Text typed = ToText(form_.messageText->toPlainText());
    if (count.Alphabet == SmsAlphabet::Gsm7 && count.Received != typed) {
      const Text question = Utf8ToCp1250("V abecedě GSM dostane příjemce tento text:\n\n") +
                            count.Received + Utf8ToCp1250("\n\nPokračovat?");
      if (window_.AskUser(caption, question) != kButtonOk) return;
    }
    // Stored before the phone is called, so the choices are remembered even when the store or send
    // fails; refusing the question above leaves them untouched.
    Settings& settings = window_.Parts().settings;
    settings.SmsRemoveDiacritics = form_.removeDiacritics->isChecked();
    settings.SmsDisplayOnly = form_.flashMessage->isChecked();
    settings.SmsDeliveryReport = form_.deliveryReport->isChecked();
    settings.SmsValidityMinutes = form_.validityMinutes->isChecked();
    settings.SmsValidityHours = form_.validityHours->isChecked();
    settings.SmsValidityDays = form_.validityDays->isChecked();
    bool isNumber = false;
    // Eight digits fit an int, so a longer entry is shortened instead of failing to parse; an
    // empty field fails and gives 0.
    const int countValue = form_.validityCount->text().left(8).toInt(&isNumber);
    settings.SmsValNum = isNumber ? countValue : 0;

    SmsOptions options;
    options.Flash = settings.SmsDisplayOnly;
    options.StatusReport = settings.SmsDeliveryReport;
    options.Unicode = count.Alphabet == SmsAlphabet::Ucs2;
    // The service takes minutes: 3 hours become 180, 2 days become 2880.
    options.ValidityMinutes = settings.SmsValidityMinutes ? settings.SmsValNum
                              : settings.SmsValidityHours ? settings.SmsValNum * 60
                                                          : settings.SmsValNum * 1440;
    const Text centre =
        NumberCharacters(ToText(form_.serviceCentre->text()).substr(0, kCentreLength));
    PhoneLink& link = window_.Parts().link;
    // Stays false when no connection is made, so the closing message reports that case as a
    // failure too.
    bool ok = false;
    if (link.EnsureConnected()) {
      window_.ShowBusy();
      // Passes count.Body, not the typed text: the alphabet in the options was chosen for the body
      // after any removal of diacritics.
      ok = SendOrStoreSms(link, send, count.Body, Number(), centre, options);
      window_.HideBusy();
    }
    if (ok && !send) stored_ = true;
    window_.AskUser(caption, MessageText(send ? (ok ? 23 : 25) : (ok ? 22 : 24)));
  }

  MainWindow& window_;
  Ui::SmsDialog form_;
  bool stored_ = false;
};

}  // namespace

SmsDraft DraftFromSelection(AppState& state) {
  SmsDraft draft;
  if (const CalendarEntry* appointment = state.Appointment();
      appointment && appointment->Category == kValuePhoneCall) {
    draft.Recipient = appointment->Description;
  }
  if (const PhonebookEntry* entry = state.Entry()) draft.Recipient = entry->Number;
  // Replaces the whole draft, so a recipient taken from an entry is dropped even when the
  // message's address is empty.
  if (const ReceivedMessage* message = state.Message()) draft = DraftFromMessage(*message);
  draft.Recipient = Trim(draft.Recipient);
  return draft;
}

SmsDraft DraftFromMessage(const ReceivedMessage& message) {
  return {Trim(message.Address), message.JoinedText};
}

// Reading from the end finds the number after a name. "602 123 456 byt 12" first keeps the 12,
// drops it at the "t" as too short, and goes on to give "602123456".
Text RecipientNumber(const Text& typed) {
  Text kept;  // in reverse
  for (size_t i = typed.size(); i-- > 0;) {
    const char c = typed[i];
    if (IsNumberCharacter(c)) {
      kept += c;
      continue;
    }
    // kept is non-empty only when a later character was read, so typed[i + 1] exists; i > 0 does
    // the same for typed[i - 1].
    const bool singleBlank =
        c == ' ' && !kept.empty() && i > 0 && typed[i - 1] != ' ' && typed[i + 1] != ' ';
    if (IsSeparator(c) || singleBlank) continue;
    if (static_cast<int>(kept.size()) >= kMinimumNumber) break;
    kept.clear();
  }
  // The start of the text can be reached with too few characters: "112" gives an empty result.
  if (static_cast<int>(kept.size()) < kMinimumNumber) kept.clear();
  return Text(kept.rbegin(), kept.rend());
}

// Everything is counted on Body, so it has to be set first. Removing diacritics forces the GSM
// alphabet without asking ChooseSmsAlphabet.
SmsCount CountSms(const Text& typed, bool removeDiacritics) {
  SmsCount count;
  count.Body = removeDiacritics ? RemoveDiacritics(typed) : typed;
  count.Alphabet = removeDiacritics ? SmsAlphabet::Gsm7 : ChooseSmsAlphabet(count.Body);
  const bool gsm = count.Alphabet == SmsAlphabet::Gsm7;
  count.Used = gsm ? SeptetCount(count.Body) : static_cast<int>(count.Body.size());
  count.Limit = gsm ? kGsmTextLimit : kUcs2TextLimit;
  count.Parts =
      count.Body.empty() ? 0 : static_cast<int>(SplitSmsText(count.Body, count.Alphabet).size());
  count.Received = gsm ? GsmAlphabetText(count.Body) : count.Body;
  return count;
}

void OpenSmsDialog(MainWindow& window, const SmsDraft& draft) {
  if (!window.Parts().link.EnsureConnected()) return;
  SmsDialog dialog(window, draft);
  dialog.exec();
  // A stored message belongs in the message view: it is read again.
  AppState& state = window.State();
  if (dialog.Stored() && state.Messages) {
    state.Messages.reset();
    // The selection may point at one of the messages just dropped, so it is cleared before the
    // view is shown again.
    state.ClearSelection();
    if (state.CurrentView == ViewKind::Messages) window.ShowView(ViewKind::Messages);
  }
}

void RegisterComposeCommands(MainWindow& window) {
  // The draft is built when the command runs, not at registration, so it follows the selection of
  // that moment.
  window.Commands().Register(Command::ComposeSms, [&window] {
    OpenSmsDialog(window, DraftFromSelection(window.State()));
  });
}

}  // namespace kavlor
