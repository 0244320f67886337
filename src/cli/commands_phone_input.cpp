// What the phone commands ask of the user and tell them: codes typed without
// echo, the call class, a read that failed.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "cli/commands_phone.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/command_values.h"
#include "services/security.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

// The terminal's settings while echo is off, for the interrupt handler.
termios savedTerminal{};
void (*previousHandler)(int) = SIG_DFL;

// Ctrl-C while a code is typed: echo back on, then the usual interrupt.
extern "C" void RestoreEchoAndStop(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

std::optional<std::string> ReadSecret(Context& context, std::string_view prompt) {
  std::string line;
  if (isatty(STDIN_FILENO) == 0) {
    if (!ReadLine(context.In(), line)) return std::nullopt;
    return line;
  }
  context.Err() << prompt << std::flush;
  termios quiet{};
  if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return std::nullopt;
  quiet = savedTerminal;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  previousHandler = std::signal(SIGINT, RestoreEchoAndStop);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  const bool read = ReadLine(std::cin, line);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  std::signal(SIGINT, previousHandler);
  context.Err() << '\n';
  if (!read) return std::nullopt;
  return line;
}

// Tells the tries left where the phone tells them; with one left, asks
// again before the code is sent. False when the user gave up.
bool TriesAllowSending(Context& context, PhoneLink& link, int pinState, const std::string& name) {
  const std::optional<int> tries = QueryCodeTries(link, pinState);
  if (!tries) return true;
  context.Err() << "Zbývající pokusy (" << name << "): " << *tries << '\n';
  if (*tries != 1) return true;
  return Confirm(context, "Zbývá poslední pokus: chybný kód kartu zablokuje. Kód odeslat?");
}

CodeEntry AskAndEnterCode(Context& context, PhoneLink& link, int pinState) {
  const std::string name = Cp1250ToUtf8(PinKindName(pinState));
  const bool puk = PinStateWantsPuk(pinState);
  const auto code = ReadSecret(context, "Zadejte " + name + ": ");
  if (!code || code->empty()) {
    context.Fail("no_input", "Kód nebyl zadán (" + name + "); nic nebylo odesláno");
    return CodeEntry::NoInput;
  }
  // A typing slip costs no try.
  if (puk ? !IsPukLength(*code) : !IsPinLength(*code)) {
    context.Fail("bad_code",
                 name + (puk ? " má 8 číslic" : " má 4 až 8 číslic") + "; nic nebylo odesláno");
    return CodeEntry::Refused;
  }
  std::optional<std::string> newPin;
  if (puk) {
    // "Nový SIM PIN"
    const std::string newName = Cp1250ToUtf8(MessageText(13) + PinKindName(PinOfPuk(pinState)));
    newPin = ReadSecret(context, newName + ": ");
    if (!newPin || newPin->empty()) {
      context.Fail("no_input", "Kód nebyl zadán (" + newName + "); nic nebylo odesláno");
      return CodeEntry::NoInput;
    }
    if (!IsPinLength(*newPin)) {
      context.Fail("bad_code", newName + " má 4 až 8 číslic; nic nebylo odesláno");
      return CodeEntry::Refused;
    }
  }
  if (!TriesAllowSending(context, link, pinState, name)) {
    context.Fail("not_confirmed", "Kód nebyl odeslán");
    return CodeEntry::NoInput;
  }
  // The refusal is told below in its own words, not as a failed command.
  bool entered = false;
  {
    QuietErrorsScope quiet(link);
    entered = EnterPin(link, *code, newPin ? *newPin : std::string());
  }
  if (entered) return CodeEntry::Accepted;
  // "Chybný PIN" / "Chybný PUK" for a code the phone called wrong.
  const Text wrong = MessageText(puk ? 32 : 31);
  context.Fail(WrongPassword(link) ? "wrong_code" : "refused",
               WrongPassword(link) ? Cp1250ToUtf8(wrong)
                                   : "Telefon kód nepřijal: " + Cp1250ToUtf8(link.ErrorText));
  return CodeEntry::Refused;
}

PhoneLink* UnlockedLink(Context& context) {
  PhoneLink* link = context.Link();
  if (!link) return nullptr;
  const int state = QueryPinState(*link);
  // A phone that will not say whether its SIM is open is not read.
  if (!ReadDone(context, *link, link->Outcome(), "Stav karty SIM")) return nullptr;
  if (state != kSimPin && state != kSimPuk) return link;
  context.Err() << "Telefon čeká na " << Cp1250ToUtf8(PinKindName(state)) << ".\n";
  if (AskAndEnterCode(context, *link, state) != CodeEntry::Accepted) return nullptr;
  return link;
}

bool Confirm(Context& context, std::string_view question) {
  context.Err() << question << " [a/N] " << std::flush;
  std::string answer;
  if (!ReadLine(context.In(), answer)) return false;
  return answer == "a" || answer == "A" || answer == "ano" || answer == "y";
}

bool ReadDone(Context& context, const PhoneLink& link, ReadOutcome outcome, std::string_view what) {
  if (ReadSucceeded(outcome)) return true;
  std::string message = std::string(what) + ": ";
  const char* code = "not_answered";
  switch (outcome) {
    case ReadOutcome::Refused:
      code = "refused";
      message += "telefon čtení odmítl";
      if (!link.ErrorText.empty()) message += " (" + Cp1250ToUtf8(link.ErrorText) + ")";
      break;
    case ReadOutcome::Untrusted:
      code = "untrusted";
      // en: "the phone's answer did not fit the question"
      message += "odpověď telefonu neodpovídala dotazu";
      break;
    case ReadOutcome::Stopped:
      code = "stopped";
      message += "přerušeno uživatelem";
      break;
    default:
      message += "telefon neodpověděl";
  }
  context.Fail(code, message + ".");
  return false;
}

int TakeCallClass(std::vector<std::string>& args) {
  const std::string value = TakeValue(args, "--class");
  if (value.empty() || value == "voice") return 0;
  if (value == "data") return 1;
  if (value == "fax") return 2;
  return -1;
}

}  // namespace kavlor::cli
