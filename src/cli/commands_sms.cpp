// kavlor sms list | send | store | delete, and kavlor pdu decode | encode:
// the phone's short messages and the PDUs they travel in.
#include <algorithm>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/commands_phone.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
#include "encoding/phone_text.h"
#include "encoding/conversion.h"
#include "link/phone_link.h"
#include "services/phonebook.h"
#include "services/sms.h"
#include "services/status.h"
#include "storage/atomic_file.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

// Lists, sends, stores and deletes messages on the phone, builds and takes apart PDUs without it,
// and shows or sets the service centre's number. Sms and Pdu strip the verb and pass the remaining
// arguments to its handler. Commands that need the phone check their arguments first and then call
// UnlockedLink, which asks for a SIM code when one is pending. Sending, storing and encoding share
// TakeCompose, which fills a Compose, and TellWhatArrives, which warns of letters that will
// change. Text is kept in code page 1250, with a second form for letters beyond it, and turns into
// UTF-8 for output.
constexpr int kStoredText = 22;
constexpr int kSentText = 23;
constexpr int kStoreFailedText = 24;
constexpr int kSendFailedText = 25;
constexpr int kCannotCreateText = 33;

std::string Utf8(const Text& text) {
  return Cp1250ToUtf8(text);
}

// The text of a message as it came, beyond the code page too.
std::string BodyUtf8(const ReceivedMessage& m) {
  return m.PhoneBody.empty() ? Utf8(m.Body) : PhoneTextToUtf8(m.PhoneBody);
}
// Takes the joined text of a message in several parts, where BodyUtf8 takes the text of a single
// PDU. The listing uses this one, the PDU decoder the other.
std::string JoinedUtf8(const ReceivedMessage& m) {
  return m.PhoneJoined.empty() ? Utf8(m.JoinedText) : PhoneTextToUtf8(m.PhoneJoined);
}

// The validity of the settings, as the compose dialog counts it.
int32_t DefaultValidity(const Settings& s) {
  // Hours are tested first and win if both flags are set; with neither, the number counts days.
  // For SmsValNum 3 the results are 180, 3 and 4320 minutes.
  if (s.SmsValidityHours) return s.SmsValNum * 60;
  if (s.SmsValidityMinutes) return s.SmsValNum;
  return s.SmsValNum * 1440;
}

// "30m", "12h", "3d" in minutes; nullopt for anything else.
std::optional<int32_t> ParseValidity(const std::string& text) {
  // At least one digit and a unit are needed, so a bare "m" is refused.
  if (text.size() < 2) return std::nullopt;
  const std::optional<int32_t> count = TextToInt(text.substr(0, text.size() - 1));
  // The test of the first character refuses a sign, as in "+5h", whatever TextToInt makes of it.
  if (!count || *count < 0 || !IsDigit(text[0])) return std::nullopt;
  // The factor is 64-bit so that the product below cannot overflow before it is compared. An
  // unknown unit gives 0, which marks the text as invalid.
  const int64_t factor = text.back() == 'm'   ? 1
                         : text.back() == 'h' ? 60
                         : text.back() == 'd' ? 1440
                                              : 0;
  // "12h" gives 12 * 60 = 720. "2000000d" gives 2880000000, above INT32_MAX, and is refused
  // instead of wrapping. "0m" passes as 0.
  if (factor == 0 || *count * factor > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(*count * factor);
}

// A number as the phone's record holds it, with "+" for an international one.
std::string NumberText(const Text& digits, int type) {
  // An empty number stays empty even when its type is international, so a lone "+" is never shown.
  return (type == kTypeInternational && !digits.empty() ? "+" : "") + Utf8(digits);
}

// "2025-03-16T20:11:30" of the sortable stamp "2025/03/16 20:11:30" (the
// hour may be blank-padded); empty when there is none.
std::string IsoStamp(const Text& stamp) {
  // The length test comes first because the positions read after it must exist. The time is cut
  // from the end, the last eight characters.
  if (stamp.size() < 19 || stamp[4] != '/' || stamp[7] != '/') return {};
  std::string iso = stamp.substr(0, 4) + "-" + stamp.substr(5, 2) + "-" + stamp.substr(8, 2) + "T" +
                    stamp.substr(stamp.size() - 8);
  // For an hour before ten, the last eight characters are " 8:05:09", and the blank becomes a
  // zero: "08:05:09".
  for (char& c : iso) {
    if (c == ' ') c = '0';
  }
  return iso;
}

// --- kavlor sms list ---

int ListMessages(Context& context, std::vector<std::string>& args) {
  const std::string exportFile = TakeValue(args, "--export");
  const bool unread = TakeFlag(args, "--unread");
  if (const int usage = Leftovers(context, args)) return usage;
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  SmsList list;
  // ReadDone has already told the reason when it returns false, so a failed read only needs the
  // exit code. No partial list is shown or exported.
  if (!ReadDone(context, *link, ReadAllSms(*link, list), "Zprávy SMS")) return kExitFailed;
  if (unread) {
    // Runs from the end so that erasing an entry does not move those still to be visited. The form
    // i-- > 0 also stops correctly on an empty list, where an unsigned index would wrap. Status 0
    // is what counts as unread.
    for (size_t i = list.Size(); i-- > 0;) {
      if (list[i].Status != 0) list.Erase(i);
    }
  }
  // Names from the local phonebook; reading the phone's would cost a
  // command per position.
  const LocalPhonebook book = LoadLocalPhonebook(context.Settings().LocalPhoneDir);
  // Runs parallel to the list: names[i] belongs to list[i]. It must be filled after the --unread
  // filter, or the names would shift against the messages.
  std::vector<Text> names;
  for (const ReceivedMessage& m : list)
    names.push_back(NameForNumber(m.Address, nullptr, &book.Entries));

  // The export takes the filtered list, so --unread limits it too, and the listing is still
  // printed afterwards.
  if (!exportFile.empty()) {
    std::string content;
    ReadWholeFile(exportFile, content);  // the export appends
    for (size_t i = 0; i < list.Size(); ++i) content += MessageExportLine(list[i], names[i]);
    // The old content and the new lines are written together as one whole file. Exporting twice
    // therefore leaves the same messages in it twice.
    if (!WriteFileAtomically(exportFile, content)) {
      context.Err() << Utf8(MessageText(kCannotCreateText)) << ": " << exportFile << '\n';
      return kExitFailed;
    }
  }
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginArray();
    for (size_t i = 0; i < list.Size(); ++i) {
      // "time" is the ISO form made from the sortable stamp, while "time_shown" is the display
      // text. "parts" carries indices only; the memory is given once for the message.
      const ReceivedMessage& m = list[i];
      // One key and its value a line.
      // clang-format off
      json.BeginObject()
          .Key("memory").Value(std::string(SmsMemoryCode(m.Memory)))
          .Key("index").Value(m.Index)
          .Key("status").Value(std::string(MessageStatusName(m.Status)))
          .Key("number").Value(Utf8(m.Address))
          .Key("name").Value(Utf8(names[i]))
          .Key("time").Value(IsoStamp(m.TimeStamp))
          .Key("time_shown").Value(Utf8(m.TimeStampText))
          .Key("flags").Value(Utf8(Trim(MessageFlagsText(m, true))))
          .Key("text").Value(JoinedUtf8(m))
          .Key("parts").BeginArray();
      // clang-format on
      for (const SmsPartRef& part : m.Parts) json.Value(part.Index);
      json.EndArray().EndObject();
    }
    json.EndArray().Finish();
    return kExitOk;
  }
  for (size_t i = 0; i < list.Size(); ++i) {
    const ReceivedMessage& m = list[i];
    // The leading number is just the position in this listing. The memory code and index after it
    // are what sms delete expects.
    context.Out() << i + 1 << ". " << MessageStatusName(m.Status) << ' ' << SmsMemoryCode(m.Memory)
                  << ' ' << m.Index;
    if (!m.TimeStampText.empty()) context.Out() << "  " << Utf8(m.TimeStampText);
    context.Out() << "  " << Utf8(m.Address);
    // A name equal to the address means that the phonebook gave nothing better, so the number is
    // not repeated in brackets.
    if (names[i] != m.Address) context.Out() << " (" << Utf8(names[i]) << ')';
    context.Out() << Utf8(MessageFlagsText(m, true)) << "\n   ";
    // Line breaks inside a message get the same indent as its first line. Going byte by byte is
    // fine for UTF-8, since no byte of a multi-byte character equals '\n'.
    for (char c : JoinedUtf8(m))
      context.Out() << (c == '\n' ? std::string("\n   ") : std::string(1, c));
    context.Out() << "\n\n";
  }
  return kExitOk;
}

// --- kavlor sms send | store, kavlor pdu encode ---

struct Compose {
  // The text, the number and the centre are in code page 1250, converted from the UTF-8 arguments.
  Text text;
  Text number;
  Text centre;
  // Tells SendOrStore whether to read the centre from the phone.
  bool centreGiven = false;
  // The Unicode flag in here is final only when TakeCompose returns, as the text itself may set
  // it.
  SmsOptions options;
  bool gsm = false;  // --gsm: the 7-bit alphabet whatever the text holds
  std::string typed;  // the text as typed, UTF-8
  PhoneText phone;    // ... when the code page cannot hold it: sent in UCS2
};

// Takes the options common to sending, storing and encoding. False (with
// the reason printed) on a usage error.
bool TakeCompose(Context& context, std::vector<std::string>& args, Compose& c) {
  // All named options are taken out before args[0] is looked at, because whatever stands first
  // after that is the text.
  c.number = Utf8ToCp1250(TakeValue(args, "--to"));
  const std::string centre = TakeValue(args, "--smsc");
  // An empty value counts as not given.
  c.centreGiven = !centre.empty();
  c.centre = Utf8ToCp1250(centre);
  c.options.StatusReport = TakeFlag(args, "--report");
  c.options.Flash = TakeFlag(args, "--flash");
  c.options.Unicode = TakeFlag(args, "--unicode");
  c.gsm = TakeFlag(args, "--gsm");
  const bool plain = TakeFlag(args, "--no-diacritics");
  const std::string validity = TakeValue(args, "--validity");
  if (validity.empty()) {
    c.options.ValidityMinutes = DefaultValidity(context.Settings());
  } else if (std::optional<int32_t> minutes = ParseValidity(validity)) {
    c.options.ValidityMinutes = *minutes;
  } else {
    context.Usage("neplatná platnost " + validity + " (např. 30m, 12h, 3d)");
    return false;
  }
  if (c.options.Unicode && c.gsm) {
    context.Usage("--unicode a --gsm nelze použít současně");
    return false;
  }
  if (c.number.empty()) {
    context.Usage("chybí --to ČÍSLO");
    return false;
  }
  if (args.empty()) {
    context.Usage("chybí TEXT (nebo - pro standardní vstup)");
    return false;
  }
  // An option the command does not know is a typing slip, never the text.
  if (args[0].size() > 1 && args[0][0] == '-') {
    // Leftovers prints the message and its result is not needed, since the callers return
    // kExitUsage on false. A single "-" does not get here, so a text that starts with a dash can
    // still come through standard input.
    Leftovers(context, args);
    return false;
  }
  // Copied before the erase, which would destroy the string in the list.
  const std::string utf8Argument = args[0];
  args.erase(args.begin());
  // The text must be one argument; a second unquoted word is an error. The check precedes reading
  // standard input, so a mistake is reported without waiting for it.
  if (Leftovers(context, args) != kExitOk) return false;
  std::string utf8 = utf8Argument;
  if (utf8 == "-") {
    // Reads to the end of input. Line breaks at the end, such as the one echo adds, are dropped by
    // the loop below, while those inside the text stay.
    utf8.assign(std::istreambuf_iterator<char>(context.In()), std::istreambuf_iterator<char>());
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r')) utf8.pop_back();
  }
  // Kept unchanged so that TellWhatArrives can compare what will be received with what was typed.
  c.typed = utf8;
  c.text = Utf8ToCp1250(utf8);
  // With --no-diacritics the second form is never filled, so letters beyond the code page are not
  // sent as typed; TellWhatArrives reports that.
  if (plain) c.text = RemoveDiacritics(c.text);
  // Letters beyond the code page (Cyrillic, emoji) go as typed, in UCS2.
  if (!plain && !FitsCp1250(Utf8ToPhoneText(utf8))) c.phone = Utf8ToPhoneText(utf8);
  // Without a choice the text decides: UCS2 only when the GSM alphabet
  // would lose a character of it.
  if (!c.options.Unicode && !c.gsm) {
    // "Ahoj" fits the GSM alphabet and leaves Unicode off; a Cyrillic word fills c.phone and turns
    // it on. With --gsm this step is skipped and Unicode stays off, and with --unicode it is
    // already on.
    c.options.Unicode = !c.phone.empty() || ChooseSmsAlphabet(c.text) == SmsAlphabet::Ucs2;
  }
  return true;
}

// When the recipient reads other letters than were typed (--gsm, or
// --no-diacritics on a text beyond the code page): what arrives.
void TellWhatArrives(Context& context, const Compose& c) {
  // True when the typed text does not fit the code page and c.phone was not filled, which happens
  // under --no-diacritics.
  const bool lost = c.phone.empty() && !FitsCp1250(Utf8ToPhoneText(c.typed));
  // Diacritics removed on request from a text within the code page bring no warning, because that
  // is what the user asked for.
  if (!c.gsm && !lost) return;
  // Rebuilds the text as the recipient will see it: in UCS2 the code page text as it is, otherwise
  // what the GSM alphabet leaves of it.
  const std::string received = Utf8(c.options.Unicode ? c.text : GsmAlphabetText(c.text));
  if (received == c.typed) return;
  // Goes to the error stream so that standard output holds only the command's result, also with
  // --json.
  context.Err() << "Abeceda GSM nemá všechny znaky textu; příjemce dostane: " << received << '\n';
}

int SendOrStore(Context& context, std::vector<std::string>& args, bool send) {
  Compose c;
  // A text given as "-" is read to the end of input here, before the phone is asked anything. When
  // that input is not a terminal, a SIM code can no longer be read from it, so a phone waiting for
  // one makes the command fail; "pin --enter" has to come first.
  if (!TakeCompose(context, args, c)) return kExitUsage;
  TellWhatArrives(context, c);
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  // Read only when --smsc is missing, and before sending, because the number is passed along with
  // the message.
  if (!c.centreGiven) c.centre = ReadServiceCentre(*link);
  // Filled by SendOrStoreSms and printed as message references after sending, or as positions
  // after storing.
  std::vector<int> answers;
  const bool ok =
      SendOrStoreSms(*link, send, c.text, c.number, c.centre, c.options, &answers, c.phone);
  const int result =
      send ? (ok ? kSentText : kSendFailedText) : (ok ? kStoredText : kStoreFailedText);
  // A refusal leaves here, so the output below is reached only on success and its "ok" is true.
  if (!ok) return context.Fail("refused", Utf8(MessageText(result)));
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject()
        .Key("ok")
        .Value(ok)
        .Key("message")
        .Value(Utf8(MessageText(result)))
        .Key("alphabet")
        .Value(c.options.Unicode ? "ucs2" : "gsm")
        .Key(send ? "references" : "indices")
        .BeginArray();
    for (int answer : answers) json.Value(answer);
    json.EndArray().EndObject().Finish();
    return kExitOk;
  }
  context.Out() << Utf8(MessageText(result)) << '\n';
  if (!answers.empty()) {
    context.Out() << (send ? "Reference zprávy:" : "Uloženo na pozici:");
    for (int answer : answers) context.Out() << ' ' << answer;
    context.Out() << '\n';
  }
  return kExitOk;
}

int EncodeCommand(Context& context, std::vector<std::string>& args) {
  Compose c;
  if (!TakeCompose(context, args, c)) return kExitUsage;
  // No link is opened from here on. Without --smsc the centre stays empty, where SendOrStore would
  // read it from the phone.
  TellWhatArrives(context, c);
  // The reference is drawn anew on each run, so the PDUs of a text in several parts can differ
  // from one run to the next.
  const std::vector<EncodedPart> parts =
      EncodeSmsParts(c.text, c.number, c.centre, c.options, RandomSmsReference(), c.phone);
  // An empty result is how a failed encoding shows; nothing has been printed by then.
  if (parts.empty()) {
    return context.Fail("encoding", "Zprávu nelze zakódovat (číslo příliš krátké nebo dlouhé)");
  }
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginArray();
    for (const EncodedPart& part : parts) {
      json.BeginObject()
          .Key("length")
          .Value(part.TpduLength)
          .Key("pdu")
          .Value(part.Hex)
          .EndObject();
    }
    json.EndArray().Finish();
  } else {
    for (const EncodedPart& part : parts) context.Out() << part.Hex << '\n';
  }
  return kExitOk;
}

// --- kavlor sms delete ---

// sms delete --all: every message of both memories, after a question.
int DeleteAll(Context& context, bool yes) {
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  // The list is read before the question, so that the question can state how many messages would
  // go.
  SmsList list;
  if (!ReadDone(context, *link, ReadAllSms(*link, list), "Zprávy SMS")) return kExitFailed;
  if (list.Empty()) {
    if (context.Options().json) {
      // This object has no "failed" key, unlike the one written after a deletion.
      JsonWriter(context.Out()).BeginObject().Key("deleted").Value(0).EndObject().Finish();
    } else {
      context.Out() << "V telefonu nejsou žádné zprávy.\n";
    }
    return kExitOk;
  }
  // Taken before the loop, because DeleteMessage works on the list and its size may not stay the
  // same. It counts messages, not their parts.
  const size_t count = list.Size();
  // Confirm takes the end of input as a no, so a run without a terminal and without --yes deletes
  // nothing unless an answer is supplied.
  if (!yes && !Confirm(context, "Smazat z telefonu všech " + std::to_string(count) + " zpráv?")) {
    return context.Fail("not_confirmed", "Nic nebylo smazáno.");
  }
  size_t failed = 0;
  // Goes from the end so that the remaining indices stay valid if an entry leaves the list. One
  // refused message does not stop the others.
  for (size_t i = list.Size(); i-- > 0;) {
    if (!DeleteMessage(*link, list, i)) ++failed;
  }
  if (context.Options().json) {
    JsonWriter(context.Out())
        .BeginObject()
        .Key("deleted")
        .Value(static_cast<int64_t>(count - failed))
        .Key("failed")
        .Value(static_cast<int64_t>(failed))
        .EndObject()
        .Finish();
  } else {
    context.Out() << "Smazáno zpráv: " << count - failed << '\n';
  }
  // The counts are printed before this, so a partial result gives both. With 10 messages and 2
  // refusals the output says 8 and the command still fails.
  if (failed > 0) {
    return context.Fail("refused", "Telefon nesmazal " + std::to_string(failed) + " zpráv");
  }
  return kExitOk;
}

int DeleteCommand(Context& context, std::vector<std::string>& args) {
  const bool all = TakeFlag(args, "--all");
  // Taken in every case but used only with --all: a single message is deleted without a question.
  const bool yes = TakeFlag(args, "--yes");
  const std::string memoryCode = TakeValue(args, "--memory");
  if (all) {
    if (const int usage = Leftovers(context, args)) return usage;
    // The two contradict each other, so the command stops instead of choosing one.
    if (!memoryCode.empty()) return context.Usage("--all maže obě paměti; --memory nepatří k němu");
    return DeleteAll(context, yes);
  }
  if (memoryCode.empty()) return context.Usage("chybí --memory SM|ME (nebo --all)");
  // Upper-casing first lets "sm" and "me" work as well.
  const int memory = SmsMemoryOfCode(UpperCaseAscii(memoryCode));
  if (memory < 0) return context.Usage("neznámá paměť " + memoryCode + " (SM nebo ME)");
  if (args.empty()) return context.Usage("chybí INDEX");
  const std::optional<int32_t> index = TextToInt(args[0]);
  if (!index || *index < 0) return context.Usage("INDEX má být číslo, ne " + args[0]);
  // Erased only after the message above has had its chance to quote it; what remains is surplus.
  args.erase(args.begin());
  if (const int usage = Leftovers(context, args)) return usage;
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  // The list says which parts belong to the message.
  SmsList list;
  if (!ReadDone(context, *link, ReadAllSms(*link, list), "Zprávy SMS")) return kExitFailed;
  // Any part of a message identifies the whole of it. If a message lies at SM 4, 5 and 6, the
  // index 5 deletes all three.
  const SmsPartRef wanted{memory, *index};
  for (size_t i = 0; i < list.Size(); ++i) {
    // A copy, because the parts are printed after DeleteMessage has worked on the list entry they
    // came from.
    const std::vector<SmsPartRef> parts = list[i].Parts;
    if (std::find(parts.begin(), parts.end(), wanted) == parts.end()) continue;
    const bool ok = DeleteMessage(*link, list, i);
    if (!ok) return context.Fail("refused", "Telefon zprávu celou nesmazal");
    if (context.Options().json) {
      JsonWriter json(context.Out());
      json.BeginObject().Key("ok").Value(ok).Key("parts").BeginArray();
      for (const SmsPartRef& part : parts) json.Value(part.Index);
      json.EndArray().EndObject().Finish();
    } else if (ok) {
      context.Out() << "Smazáno:";
      for (const SmsPartRef& part : parts)
        context.Out() << ' ' << SmsMemoryCode(part.Memory) << ' ' << part.Index;
      context.Out() << '\n';
    }
    return ok ? kExitOk : kExitFailed;
  }
  return context.Fail("not_found", "Zpráva " + std::string(SmsMemoryCode(memory)) + " " +
                                       std::to_string(*index) + " v telefonu není");
}

// --- kavlor pdu decode ---

int DecodeCommand(Context& context, std::vector<std::string>& args) {
  if (args.empty()) return context.Usage("chybí HEX");
  if (args.size() > 1) return Leftovers(context, {args.begin() + 1, args.end()});
  const std::string& hex = args[0];
  int digit = 0;
  // Requires at least one whole octet, since the first one is read as a length below. Each
  // character is upper-cased for the test, so small letters pass; digit only receives a value that
  // is not used.
  const bool valid =
      hex.size() >= 2 && hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [&](char ch) {
        return HexCharValue(static_cast<char>(UpperCaseAscii(std::string(1, ch))[0]), digit);
      });
  if (!valid) return context.Usage("neplatné hexadecimální PDU (sudý počet číslic 0-9, A-F)");
  // The phone's length counts the TPDU only.
  const int centre = HexTextToByte(hex.substr(0, 2));
  // Skips the length octet and the centre, two digits for each octet. With "07" in front that is 2
  // * (7 + 1) = 16, so 60 digits leave 44. The lower bound of 0 covers a length octet that
  // promises more than the text holds.
  const int tpduDigits = std::max(0, static_cast<int>(hex.size()) - 2 * (centre + 1));
  // A typed PDU has no place in the phone, so the zeros and the memory only fill parameters, and
  // none of them is printed.
  const ReceivedMessage m = NewReceived(0, 0, kSmsMemorySM, hex, tpduDigits);
  if (m.Incomplete) return context.Fail("incomplete", "neúplné PDU");
  std::string header;
  for (unsigned char octet : m.Header) header += ByteToHex(octet);
  const char* type = m.MessageType == 0 ? "deliver" : m.MessageType == 1 ? "submit" : "other";
  const std::string smsc = NumberText(m.ServiceCentre, m.CentreType);
  // One bit has two meanings. When it is set, a submit shows "reject_duplicates" true, while other
  // types show "more_messages" false, because there it says that no more are waiting. The text
  // form below inverts it in the same way.
  if (context.Options().json) {
    JsonWriter json(context.Out());
    // clang-format off
    json.BeginObject()
        .Key("smsc").Value(smsc)
        .Key("smsc_type").Value(m.CentreType)
        .Key("smsc_plan").Value(m.CentrePlan)
        .Key("type").Value(type)
        .Key(m.MessageType == 1 ? "reject_duplicates" : "more_messages")
        .Value(m.MessageType == 1 ? m.NoMoreOrRejectDuplicates : !m.NoMoreOrRejectDuplicates)
        .Key("status_report").Value(m.StatusReport)
        .Key("reply_path").Value(m.ReplyPath)
        .Key("header_present").Value(m.HeaderPresent)
        .Key("message_reference").Value(static_cast<int>(m.MessageReference))
        .Key("address").Value(Utf8(m.Address))
        .Key("address_type").Value(m.AddressType)
        .Key("address_plan").Value(m.AddressPlan)
        .Key("timestamp").Value(Utf8(m.TimeStampText))
        .Key("sortable_timestamp").Value(Utf8(m.TimeStamp))
        .Key("validity_minutes").Value(m.ValidityMinutes)
        .Key("validity_days").Value(m.ValidityDays)
        .Key("validity_weeks").Value(m.ValidityWeeks)
        .Key("pid").Value(static_cast<int>(m.ProtocolId))
        .Key("dcs").Value(static_cast<int>(m.DataCoding))
        .Key("flash").Value(m.Flash)
        .Key("eight_bit").Value(m.EightBit)
        .Key("unicode").Value(m.Unicode)
        .Key("udl").Value(m.UserDataLength)
        .Key("header").Value(header)
        .Key("text").Value(BodyUtf8(m));
    // The key is absent for a message that stands alone, so readers must test for it.
    if (m.Concatenated) {
      json.Key("concatenated").BeginObject()
          .Key("reference").Value(static_cast<int>(m.Reference))
          .Key("total").Value(static_cast<int>(m.TotalParts))
          .Key("part").Value(static_cast<int>(m.PartNumber))
          .EndObject();
    }
    // clang-format on
    json.EndObject().Finish();
    return kExitOk;
  }
  std::ostream& out = context.Out();
  auto yesNo = [](bool value) { return value ? "ano" : "ne"; };
  out << "Středisko:        " << smsc << " (typ " << m.CentreType << ", plán " << m.CentrePlan
      << ")\n"
      << "Typ zprávy:       " << type << '\n'
      << "Příznaky:         "
      << (m.MessageType == 1
              ? std::string("odmítnout duplikáty ") + yesNo(m.NoMoreOrRejectDuplicates)
              : std::string("další zprávy ") + yesNo(!m.NoMoreOrRejectDuplicates))
      << ", potvrzení " << yesNo(m.StatusReport) << ", hlavička " << yesNo(m.HeaderPresent)
      << ", cesta odpovědi " << yesNo(m.ReplyPath) << '\n';
  // The text form shows the reference for a submit only; the JSON form has it for every type.
  if (m.MessageType == 1)
    out << "Reference:        " << static_cast<int>(m.MessageReference) << '\n';
  out << "Adresa:           " << Utf8(m.Address) << " (typ " << m.AddressType << ", plán "
      << m.AddressPlan << ")\n"
      << "Čas:              " << Utf8(m.TimeStampText) << '\n'
      << "Platnost:         " << m.ValidityMinutes << " min, " << m.ValidityDays << " dní, "
      << m.ValidityWeeks << " týdnů\n"
      << "PID, DCS:         " << static_cast<int>(m.ProtocolId) << ", "
      << static_cast<int>(m.DataCoding) << '\n'
      << "Kódování:         "
      << (m.Unicode    ? "UCS2"
          : m.EightBit ? "8 bitů"
                       : "7 bitů")
      << (m.Flash ? ", pouze na displej" : "") << '\n'
      << "Délka dat (UDL):  " << m.UserDataLength << '\n';
  if (!header.empty()) out << "Hlavička:         " << header << '\n';
  if (m.Concatenated) {
    out << "Část:             " << static_cast<int>(m.PartNumber) << '/'
        << static_cast<int>(m.TotalParts) << ", reference " << m.Reference << '\n';
  }
  // The decoded text comes last and is not indented, so its own line breaks appear as they are.
  out << "Text:             " << BodyUtf8(m) << '\n';
  return kExitOk;
}

// The verb has to be the first argument: in "sms --all delete" the option is taken for the verb
// and refused.
int Sms(Context& context, std::vector<std::string>& args) {
  const std::string verb = args.empty() ? "" : args[0];
  if (!args.empty()) args.erase(args.begin());
  if (verb == "list") return ListMessages(context, args);
  if (verb == "send") return SendOrStore(context, args, true);
  if (verb == "store") return SendOrStore(context, args, false);
  if (verb == "delete") return DeleteCommand(context, args);
  if (verb.empty()) return context.Usage("chybí list, send, store nebo delete");
  return context.Usage("neznámá akce " + verb + " (list, send, store, delete)");
}

int Pdu(Context& context, std::vector<std::string>& args) {
  const std::string verb = args.empty() ? "" : args[0];
  if (!args.empty()) args.erase(args.begin());
  if (verb == "decode") return DecodeCommand(context, args);
  if (verb == "encode") return EncodeCommand(context, args);
  if (verb.empty()) return context.Usage("chybí decode nebo encode");
  return context.Usage("neznámá akce " + verb + " (decode, encode)");
}

// --- kavlor smsc ---

int Smsc(Context& context, std::vector<std::string>& args) {
  // Without an argument the number is shown; with one it is set first and then shown.
  if (args.size() > 1) return Leftovers(context, {args.begin() + 1, args.end()});
  // A mistyped option must not end up in the phone as the centre's number.
  if (!args.empty() && args[0].size() > 1 && args[0][0] == '-') return Leftovers(context, args);
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  if (!args.empty() && !SetServiceCentre(*link, Utf8ToCp1250(args[0]))) {
    return context.Fail("refused", "Telefon číslo střediska nepřijal");
  }
  // Read back after a change too, so the output is what the phone reports and not what was typed.
  const Text centre = ReadServiceCentre(*link);
  // The returned text alone cannot tell an empty number from a failed read, so the link is asked,
  // before any other command changes LastOk.
  if (!link->LastOk) return context.Fail("refused", "Telefon číslo střediska neudal");
  if (context.Options().json) {
    JsonWriter(context.Out()).BeginObject().Key("smsc").Value(Utf8(centre)).EndObject().Finish();
  } else {
    context.Out() << Utf8(centre) << '\n';
  }
  return kExitOk;
}

// Shared by the help of sms and pdu. It describes what TakeCompose accepts and has to change with
// it.
constexpr const char* kComposeOptions =
    "--to ČÍSLO         příjemce\n"
    "--smsc ČÍSLO       středisko zpráv (jinak to z telefonu)\n"
    "--report           potvrzení o doručení\n"
    "--flash            zpráva jen na displej\n"
    "--validity 30m|12h|3d  platnost (jinak podle nastavení)\n"
    "--unicode          vždy UCS2 (70 znaků na zprávu)\n"
    "--gsm              vždy abeceda GSM (160 znaků); řekne, co příjemce dostane\n"
    "--no-diacritics    odstraní háčky a čárky (pak stačí abeceda GSM)\n"
    "TEXT|-             text zprávy; - ho čte ze standardního vstupu (i text, který začíná -)\n"
    "Bez --unicode a --gsm zvolí abecedu text: GSM, když ji stačí, jinak UCS2.\n";

// The help starts from a std::string because the pieces are joined with +, which does not work on
// two character pointers.
const Registration sms{
    {"sms",
     "sms list [--unread] [--export SOUBOR]\n"
     "sms send|store --to ČÍSLO [--smsc ČÍSLO] [--report] [--flash] [--validity 30m|12h|3d] "
     "[--unicode | --gsm] [--no-diacritics] TEXT|-\n"
     "sms delete --memory SM|ME INDEX\n"
     "sms delete --all [--yes]",
     "zprávy SMS v telefonu (seznam, odeslání, uložení, smazání)", Sms,
     std::string("--unread           list: jen nepřečtené\n"
                 "--export SOUBOR    list: připíše zprávy do souboru exportu (CSV)\n") +
         kComposeOptions +
         "--memory SM|ME INDEX  delete: zpráva (se všemi částmi)\n"
         "--all [--yes]      delete: všechny zprávy (zeptá se, --yes bez ptaní)\n"
         "--json             list: pole zpráv; send: reference; store: pozice"}};
// With --json, decode gives one object of fields and encode an array with one entry per part.
const Registration pdu{{"pdu",
                        "pdu decode HEX\n"
                        "pdu encode --to ČÍSLO [--smsc ČÍSLO] [--report] [--flash] "
                        "[--validity ...] [--unicode | --gsm] [--no-diacritics] TEXT|-",
                        "rozbor a sestavení PDU zprávy SMS", Pdu,
                        std::string("HEX                PDU, jak ho telefon vypisuje (se "
                                    "střediskem)\n") +
                            kComposeOptions + "--json             pole polí / {length, pdu}"}};
const Registration smsc{{"smsc", "smsc [ČÍSLO]", "číslo střediska zpráv (vypíše, nebo nastaví)",
                         Smsc,
                         "ČÍSLO  nové číslo střediska, např. +420603052000\n"
                         "--json  {smsc}"}};

}  // namespace
}  // namespace kavlor::cli
