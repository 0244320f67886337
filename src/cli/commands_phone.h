#pragma once
// Helpers shared by the phone commands of `kavlor` (info, phonebook, calls,
// codes, locks, forwarding, phone settings).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "encoding/text.h"
#include "link/read_result.h"

namespace kavlor {
class PhoneLink;
}  // namespace kavlor

namespace kavlor::cli {

// A line typed without echo: on the terminal when standard input is one,
// otherwise the next line of standard input. Nothing at the end of input or
// on Ctrl-C. The value is never shown, logged or kept.
std::optional<std::string> ReadSecret(Context& context, std::string_view prompt);

enum class CodeEntry { Accepted, Refused, NoInput };
// Asks for the code of a PIN state (1..6; a PUK and a new PIN for the PUK
// states) and enters it; a code the phone calls wrong is reported as "Chybný
// PIN" or "Chybný PUK", another refusal with the phone's answer.
// Before the code goes: its length checked (a PIN 4..8 digits, a PUK 8),
// the tries left shown where the phone tells them, a second question with
// one try left. An empty input is a failure with its message.
CodeEntry AskAndEnterCode(Context& context, PhoneLink& link, int pinState);
// The link of a command that reads or writes what the SIM keeps: a SIM that
// waits for its PIN or PUK is said so and the code asked for before anything
// is read. Null when there is no phone or no code was accepted.
PhoneLink* UnlockedLink(Context& context);
// The tries left for the code of a PIN state, on standard error; with one
// left, asks whether to send. False when the user gave up.
bool TriesAllowSending(Context& context, PhoneLink& link, int pinState, const std::string& name);

// Asks "question [a/N]" on standard error and reads the answer from
// standard input; true for a yes.
bool Confirm(Context& context, std::string_view question);

// The blocks of a vCard or vCalendar file from a "BEGIN:" line to the next
// "END:" line, as an import takes them.
std::vector<std::string> VobjectBlocks(const std::string& content);

// True when the read ended as the phone holds it (done or empty); otherwise
// says on standard error what `what` (a UTF-8 name: "Zprávy SMS") came to:
// refused by the phone, not answered, or stopped.
bool ReadDone(Context& context, const PhoneLink& link, ReadOutcome outcome, std::string_view what);

// "--class voice|data|fax" taken out of args: 0..2 (voice when absent), -1
// for another value.
int TakeCallClass(std::vector<std::string>& args);

}  // namespace kavlor::cli
