#pragma once
// "Zpráva SMS": a short message composed and stored in the phone or sent,
// opened by `Command::ComposeSms` and by new and edit in the message view. The text
// goes in the GSM alphabet when it fits, otherwise as UCS2, unless the user
// asks for it without diacritics.
#include "encoding/text.h"
#include "services/pdu.h"

namespace kavlor {

class MainWindow;
struct AppState;

// What the dialog opens with.
struct SmsDraft {
  Text Recipient;
  Text Body;
};

// The draft of `Command::ComposeSms`: a selected call appointment's description,
// replaced by the selected entry's number, replaced by the selected
// message's number together with its text.
SmsDraft DraftFromSelection(AppState& state);
// The selected message's number and text, for editing it.
SmsDraft DraftFromMessage(const ReceivedMessage& message);

// The number in a typed recipient, read from its end: digits, "#" and "+"
// are kept; "/", ".", "(", ")", "-" and single blanks inside the number are
// passed over; two blanks or any other character end it once four
// characters are kept (fewer are dropped and the reading goes on).
Text RecipientNumber(const Text& typed);

// How a text will go: the alphabet, the characters it takes in it (septets
// in the GSM alphabet), the limit of ten recorded parts, the parts it needs
// and what the recipient reads.
struct SmsCount {
  SmsAlphabet Alphabet = SmsAlphabet::Gsm7;
  int Used = 0;
  int Limit = 0;
  int Parts = 0;
  Text Body;      // the text sent, diacritics removed when asked
  Text Received;  // the text the recipient's phone shows
};
inline constexpr int kGsmTextLimit = 760;
inline constexpr int kUcs2TextLimit = 660;
SmsCount CountSms(const Text& typed, bool removeDiacritics);

// Opens the dialog once the phone is connected; modal, it stays open after
// every store or send until the user closes it.
void OpenSmsDialog(MainWindow& window, const SmsDraft& draft);

// `Command::ComposeSms`.
void RegisterComposeCommands(MainWindow& window);

}  // namespace kavlor
