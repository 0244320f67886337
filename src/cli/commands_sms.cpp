// kavlor sms list | send | store | delete, and kavlor pdu decode | encode:
// the phone's short messages and the PDUs they travel in.
#include <algorithm>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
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

constexpr int kStoredText = 22;
constexpr int kSentText = 23;
constexpr int kStoreFailedText = 24;
constexpr int kSendFailedText = 25;
constexpr int kCannotCreateText = 33;

std::string Utf8(const Text& text) {
  return Cp1250ToUtf8(text);
}

int Usage(Context& context, const char* synopsis) {
  context.Err() << "Použití: kavlor " << synopsis << '\n';
  return kExitUsage;
}

// The validity of the settings, as the compose dialog counts it.
int32_t DefaultValidity(const Settings& s) {
  if (s.SmsValidityHours) return s.SmsValNum * 60;
  if (s.SmsValidityMinutes) return s.SmsValNum;
  return s.SmsValNum * 1440;
}

// "30m", "12h", "3d" in minutes; nullopt for anything else.
std::optional<int32_t> ParseValidity(const std::string& text) {
  if (text.size() < 2) return std::nullopt;
  const std::optional<int32_t> count = TextToInt(text.substr(0, text.size() - 1));
  if (!count || *count < 0 || !IsDigit(text[0])) return std::nullopt;
  const int64_t factor = text.back() == 'm'   ? 1
                         : text.back() == 'h' ? 60
                         : text.back() == 'd' ? 1440
                                              : 0;
  if (factor == 0 || *count * factor > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(*count * factor);
}

// A number as the phone's record holds it, with "+" for an international one.
std::string NumberText(const Text& digits, int type) {
  return (type == kTypeInternational && !digits.empty() ? "+" : "") + Utf8(digits);
}

// --- kavlor sms list ---

int ListMessages(Context& context, std::vector<std::string>& args) {
  static const char* kSynopsis = "sms list [--json] [--export SOUBOR]";
  const std::string exportFile = TakeValue(args, "--export");
  if (!args.empty()) return Usage(context, kSynopsis);
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  SmsList list;
  ReadAllSms(*link, list);
  // Names from the local phonebook; reading the phone's would cost a
  // command per position.
  const LocalPhonebook book = LoadLocalPhonebook(context.Settings().LocalPhoneDir);
  std::vector<Text> names;
  for (const ReceivedMessage& m : list)
    names.push_back(NameForNumber(m.Address, nullptr, &book.Entries));

  if (!exportFile.empty()) {
    std::string content;
    ReadWholeFile(exportFile, content);  // the export appends
    for (size_t i = 0; i < list.Size(); ++i) content += MessageExportLine(list[i], names[i]);
    if (!WriteFileAtomically(exportFile, content)) {
      context.Err() << Utf8(MessageText(kCannotCreateText)) << ": " << exportFile << '\n';
      return kExitFailed;
    }
  }
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginArray();
    for (size_t i = 0; i < list.Size(); ++i) {
      const ReceivedMessage& m = list[i];
      // One key and its value a line.
      // clang-format off
      json.BeginObject()
          .Key("memory").Value(std::string(SmsMemoryCode(m.Memory)))
          .Key("index").Value(m.Index)
          .Key("status").Value(std::string(MessageStatusName(m.Status)))
          .Key("number").Value(Utf8(m.Address))
          .Key("name").Value(Utf8(names[i]))
          .Key("time").Value(Utf8(m.TimeStampText))
          .Key("flags").Value(Utf8(Trim(MessageFlagsText(m, true))))
          .Key("text").Value(Utf8(m.JoinedText))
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
    context.Out() << i + 1 << ". " << MessageStatusName(m.Status) << ' ' << SmsMemoryCode(m.Memory)
                  << ' ' << m.Index;
    if (!m.TimeStampText.empty()) context.Out() << "  " << Utf8(m.TimeStampText);
    context.Out() << "  " << Utf8(m.Address);
    if (names[i] != m.Address) context.Out() << " (" << Utf8(names[i]) << ')';
    context.Out() << Utf8(MessageFlagsText(m, true)) << "\n   ";
    for (char c : Utf8(m.JoinedText))
      context.Out() << (c == '\n' ? std::string("\n   ") : std::string(1, c));
    context.Out() << "\n\n";
  }
  return kExitOk;
}

// --- kavlor sms send | store, kavlor pdu encode ---

struct Compose {
  Text text;
  Text number;
  Text centre;
  bool centreGiven = false;
  SmsOptions options;
};

// Takes the options common to sending, storing and encoding. False (with
// the reason printed) on a usage error.
bool TakeCompose(Context& context, std::vector<std::string>& args, Compose& c) {
  c.number = Utf8ToCp1250(TakeValue(args, "--to"));
  const std::string centre = TakeValue(args, "--smsc");
  c.centreGiven = !centre.empty();
  c.centre = Utf8ToCp1250(centre);
  c.options.StatusReport = TakeFlag(args, "--report");
  c.options.Flash = TakeFlag(args, "--flash");
  c.options.Unicode = TakeFlag(args, "--unicode");
  const bool plain = TakeFlag(args, "--no-diacritics");
  const std::string validity = TakeValue(args, "--validity");
  if (validity.empty()) {
    c.options.ValidityMinutes = DefaultValidity(context.Settings());
  } else if (std::optional<int32_t> minutes = ParseValidity(validity)) {
    c.options.ValidityMinutes = *minutes;
  } else {
    context.Err() << "Neplatná platnost: " << validity << " (např. 30m, 12h, 3d)\n";
    return false;
  }
  if (c.number.empty() || args.size() != 1) return false;
  std::string utf8 = args[0];
  if (utf8 == "-") {
    utf8.assign(std::istreambuf_iterator<char>(context.In()), std::istreambuf_iterator<char>());
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r')) utf8.pop_back();
  }
  c.text = Utf8ToCp1250(utf8);
  if (plain) c.text = RemoveDiacritics(c.text);
  return true;
}

int SendOrStore(Context& context, std::vector<std::string>& args, bool send) {
  static const char* kSynopsis =
      "sms send|store --to ČÍSLO [--smsc ČÍSLO] [--report] [--flash] [--validity 30m|12h|3d] "
      "[--unicode] [--no-diacritics] TEXT|-";
  Compose c;
  if (!TakeCompose(context, args, c)) return Usage(context, kSynopsis);
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  if (!c.centreGiven) c.centre = ReadServiceCentre(*link);
  const bool ok = SendOrStoreSms(*link, send, c.text, c.number, c.centre, c.options);
  const int result =
      send ? (ok ? kSentText : kSendFailedText) : (ok ? kStoredText : kStoreFailedText);
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject()
        .Key("ok")
        .Value(ok)
        .Key("message")
        .Value(Utf8(MessageText(result)))
        .EndObject()
        .Finish();
  } else {
    (ok ? context.Out() : context.Err()) << Utf8(MessageText(result)) << '\n';
  }
  return ok ? kExitOk : kExitFailed;
}

int EncodeCommand(Context& context, std::vector<std::string>& args) {
  static const char* kSynopsis =
      "pdu encode --to ČÍSLO [--smsc ČÍSLO] [--report] [--flash] [--validity 30m|12h|3d] "
      "[--unicode] "
      "[--no-diacritics] TEXT|-";
  Compose c;
  if (!TakeCompose(context, args, c)) return Usage(context, kSynopsis);
  const std::vector<EncodedPart> parts =
      EncodeSmsParts(c.text, c.number, c.centre, c.options, RandomSmsReference());
  if (parts.empty()) {
    context.Err() << "Zprávu nelze zakódovat (číslo příliš krátké nebo dlouhé)\n";
    return kExitFailed;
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

int DeleteCommand(Context& context, std::vector<std::string>& args) {
  static const char* kSynopsis = "sms delete --memory SM|ME INDEX";
  const int memory = SmsMemoryOfCode(TakeValue(args, "--memory"));
  const std::optional<int32_t> index = args.size() == 1 ? TextToInt(args[0]) : std::nullopt;
  if (memory < 0 || !index || *index < 0) return Usage(context, kSynopsis);
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  // The list says which parts belong to the message.
  SmsList list;
  ReadAllSms(*link, list);
  const SmsPartRef wanted{memory, *index};
  for (size_t i = 0; i < list.Size(); ++i) {
    const std::vector<SmsPartRef> parts = list[i].Parts;
    if (std::find(parts.begin(), parts.end(), wanted) == parts.end()) continue;
    const bool ok = DeleteMessage(*link, list, i);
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
  context.Err() << "Zpráva " << SmsMemoryCode(memory) << ' ' << *index << " v telefonu není\n";
  return kExitFailed;
}

// --- kavlor pdu decode ---

int DecodeCommand(Context& context, std::vector<std::string>& args) {
  static const char* kSynopsis = "pdu decode HEX [--json]";
  if (args.size() != 1) return Usage(context, kSynopsis);
  const std::string& hex = args[0];
  int digit = 0;
  const bool valid =
      hex.size() >= 2 && hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [&](char ch) {
        return HexCharValue(static_cast<char>(UpperCaseAscii(std::string(1, ch))[0]), digit);
      });
  if (!valid) {
    context.Err() << "Neplatné hexadecimální PDU\n";
    return Usage(context, kSynopsis);
  }
  // The phone's length counts the TPDU only.
  const int centre = HexTextToByte(hex.substr(0, 2));
  const int tpduDigits = std::max(0, static_cast<int>(hex.size()) - 2 * (centre + 1));
  const ReceivedMessage m = NewReceived(0, 0, kSmsMemorySM, hex, tpduDigits);
  std::string header;
  for (unsigned char octet : m.Header) header += ByteToHex(octet);
  const char* type = m.MessageType == 0 ? "deliver" : m.MessageType == 1 ? "submit" : "other";
  const std::string smsc = NumberText(m.ServiceCentre, m.CentreType);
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
        .Key("text").Value(Utf8(m.Body));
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
  out << "Text:             " << Utf8(m.Body) << '\n';
  return kExitOk;
}

int Sms(Context& context, std::vector<std::string>& args) {
  const std::string verb = args.empty() ? "" : args[0];
  if (!args.empty()) args.erase(args.begin());
  if (verb == "list") return ListMessages(context, args);
  if (verb == "send") return SendOrStore(context, args, true);
  if (verb == "store") return SendOrStore(context, args, false);
  if (verb == "delete") return DeleteCommand(context, args);
  return Usage(context, "sms list|send|store|delete ...");
}

int Pdu(Context& context, std::vector<std::string>& args) {
  const std::string verb = args.empty() ? "" : args[0];
  if (!args.empty()) args.erase(args.begin());
  if (verb == "decode") return DecodeCommand(context, args);
  if (verb == "encode") return EncodeCommand(context, args);
  return Usage(context, "pdu decode|encode ...");
}

const Registration sms{{"sms", "sms list|send|store|delete ...",
                        "zprávy SMS v telefonu (seznam, odeslání, uložení, smazání)", Sms}};
const Registration pdu{{"pdu", "pdu decode|encode ...", "rozbor a sestavení PDU zprávy SMS", Pdu}};

}  // namespace
}  // namespace kavlor::cli
