#include "services/sms.h"

#include <algorithm>
#include <array>
#include <random>
#include <tuple>

#include "encoding/answer_parser.h"
#include "encoding/conversion.h"
#include "encoding/text.h"
#include "link/phone_link.h"
#include "services/command_values.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

constexpr size_t kMaxPduLine = 1024;
constexpr size_t kPduBufferOctets = 1000;
// Hexadecimal is written in pieces that stop once past this many digits.
constexpr size_t kPieceDigits = 200;
// The network's answer to a sent message can take long; waiting only a few
// seconds reports a failure for a message that still leaves.
constexpr int kSendTimeoutCentis = 6000;
constexpr char kCtrlZ = 26;
constexpr char kEscape = 27;

auto SortKey(const ReceivedMessage& m) {
  return std::tie(m.Memory, m.Status, m.TimeStamp, m.Index);
}

// Parts of one message: same reference, sender (or recipient of a stored
// message) and part count, and both received or both stored.
bool SameMessage(const ReceivedMessage& a, const ReceivedMessage& b) {
  return a.Reference == b.Reference && a.TotalParts == b.TotalParts && a.Address == b.Address &&
         a.MessageType == b.MessageType;
}

// "\"SM\"": memory names go quoted, as 3GPP TS 27.005 3.2.2 writes them.
std::string QuotedMemory(int memory) {
  return "\"" + std::string(SmsMemoryCode(memory)) + "\"";
}

SmsAlphabet AlphabetOf(const SmsOptions& options) {
  if (options.Unicode) return SmsAlphabet::Ucs2;
  if (options.EightBit) return SmsAlphabet::Eight;
  return SmsAlphabet::Gsm7;
}

// <command> (AT+CMGS=<length>, AT+CMGW=<length>[,<stat>]) and two carriage
// returns; after the phone's "> " prompt the hexadecimal PDU and Ctrl-Z.
bool WritePdu(PhoneLink& link, const std::string& command, std::string_view hex) {
  link.Terminator = "> ";
  link.RunCommand(command + "\r");
  const bool prompt = link.LastOk && link.Tail.find("> ") != Text::npos;
  link.Terminator.clear();
  if (!prompt) {
    // Without the prompt the phone may still wait for data: cancel it
    // rather than send a message the user is told has failed.
    link.WriteText(std::string(1, kEscape));
    return false;
  }
  for (size_t at = 0; at < hex.size();) {
    // Whole octets up to just past kPieceDigits: at most 202 digits.
    const size_t piece = std::min(hex.size() - at, kPieceDigits + 2);
    link.WriteText(hex.substr(at, piece));
    at += piece;
  }
  const int savedTimeout = link.ResponseTimeout;
  link.ResponseTimeout = kSendTimeoutCentis;
  link.WriteText(std::string(1, kCtrlZ));
  link.AwaitResponse();
  link.ResponseTimeout = savedTimeout;
  // +CMGS: <mr> / +CMGW: <index>, then the final result line decides.
  return link.LastOk && !link.TimedOut;
}

// The number after `prefix` in an answer ("+CMGS: 12"); -1 without one.
int ReportedNumber(std::string_view answer, std::string_view prefix) {
  size_t at = answer.find(prefix);
  if (at == std::string_view::npos) return -1;
  at += prefix.size();
  while (at < answer.size() && answer[at] == ' ') ++at;
  size_t end = at;
  while (end < answer.size() && end - at < 6 && IsDigit(answer[end])) ++end;
  const std::optional<int32_t> value = TextToInt(answer.substr(at, end - at));
  return value.value_or(-1);
}

}  // namespace

std::string_view SmsMemoryCode(int memory) {
  if (memory == kSmsMemorySM) return "SM";
  if (memory == kSmsMemoryME) return "ME";
  return {};
}

int SmsMemoryOfCode(std::string_view code) {
  if (code == "SM") return kSmsMemorySM;
  if (code == "ME") return kSmsMemoryME;
  return -1;
}

void SmsList::Insert(ReceivedMessage message) {
  auto at = std::lower_bound(items_.begin(), items_.end(), message,
                             [](const auto& a, const auto& b) { return SortKey(a) < SortKey(b); });
  if (at != items_.end() && SortKey(*at) == SortKey(message)) return;
  items_.insert(at, std::move(message));
}

void SmsList::Erase(size_t position) {
  if (position < items_.size())
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
}

ReadOutcome ReadAllSms(PhoneLink& link, SmsList& list) {
  const ReadOutcome outcome = ReadAllSmsParts(link, list);
  JoinConcatenated(list);
  return outcome;
}

ReadOutcome ReadAllSmsParts(PhoneLink& link, SmsList& list) {
  list.Clear();
  // AT+CPMS=? -> +CPMS: ("SM","ME"),("SM","ME"),("SM","ME")
  const Text memories = link.QueryLine("AT+CPMS=?");
  if (link.Outcome() != ReadOutcome::Done) return link.Outcome();
  ReadOutcome outcome = ReadOutcome::Empty;
  for (int memory : {kSmsMemoryME, kSmsMemorySM}) {
    if (memories.find(SmsMemoryCode(memory)) == Text::npos) continue;
    outcome = Combine(outcome, ListSmsMemory(link, list, memory));
    if (outcome == ReadOutcome::NotAnswered) break;
  }
  return outcome;
}

bool ListingMarksRead(const PhoneLink& link) {
  return !link.ExtensionsAvailable;
}

ReadOutcome ListSmsMemory(PhoneLink& link, SmsList& list, int memory) {
  // AT+CPMS="SM"; a memory the phone refuses is not read, or the messages of
  // the memory still selected would be listed (and deleted) under its name.
  link.QueryLine("AT+CPMS=" + QuotedMemory(memory));
  if (link.Outcome() != ReadOutcome::Done) return link.Outcome();
  // AT^SMGL=4 / AT+CMGL=4 -> +CMGL: <index>,<stat>,[<alpha>],<length> CR LF <pdu>
  link.RunCommand(ListingMarksRead(link) ? "AT+CMGL=4" : "AT^SMGL=4");
  if (link.Outcome() != ReadOutcome::Done) return link.Outcome();
  const size_t before = list.Size();
  const std::string_view answer = link.Answer();
  int position = 0;
  while (true) {
    const Text header = NextLine(answer, position);
    while (position < static_cast<int>(answer.size()) &&
           IsLineEnd(answer[static_cast<size_t>(position)])) {
      ++position;
    }
    int field = 1;
    const int index = NextNumber(header, field);
    const int status = NextNumber(header, field);
    NextField(header, field);  // the alphanumeric field, not used
    const int length = NextNumber(header, field);
    if (length <= 0) break;  // the final "OK" ends the walk
    size_t end = static_cast<size_t>(position);
    while (end < answer.size() && end - static_cast<size_t>(position) < kMaxPduLine &&
           !IsLineEnd(answer[end])) {
      ++end;
    }
    const std::string_view pdu =
        answer.substr(static_cast<size_t>(position), end - static_cast<size_t>(position));
    ReceivedMessage message =
        NewReceived(status, index, memory, pdu, 2 * std::min<int>(length, kMaxPduLine));
    message.Pdu = std::string(pdu);
    list.Insert(std::move(message));
    position = static_cast<int>(end);
  }
  return Found(list.Size() > before);
}

void JoinConcatenated(SmsList& list) {
  std::vector<bool> leaves(list.Size(), false);
  std::vector<bool> done(list.Size(), false);
  for (size_t i = 0; i < list.Size(); ++i) {
    if (!list[i].Concatenated || done[i]) continue;
    std::vector<size_t> members;
    for (size_t j = i; j < list.Size(); ++j) {
      if (list[j].Concatenated && !done[j] && SameMessage(list[i], list[j])) members.push_back(j);
    }
    // The lowest part present heads the group, so that a message whose
    // first part is gone can still be read and deleted.
    const size_t head = *std::min_element(members.begin(), members.end(), [&](size_t a, size_t b) {
      return list[a].PartNumber < list[b].PartNumber;
    });
    Text joined;
    PhoneText phoneJoined;
    bool beyondCodePage = false;
    std::vector<SmsPartRef> parts;
    for (int part = 1; part <= list[head].TotalParts; ++part) {
      for (size_t j : members) {
        if (list[j].PartNumber != part) continue;
        joined += list[j].Body;
        phoneJoined += list[j].PhoneBody.empty() ? Cp1250ToPhoneText(list[j].Body)
                                                 : list[j].PhoneBody;
        beyondCodePage = beyondCodePage || !list[j].PhoneBody.empty();
        parts.push_back({list[j].Memory, list[j].Index});
      }
    }
    list[head].JoinedText = std::move(joined);
    if (beyondCodePage) list[head].PhoneJoined = std::move(phoneJoined);
    list[head].Parts = std::move(parts);
    for (size_t j : members) {
      done[j] = true;
      leaves[j] = j != head;
    }
  }
  for (size_t j = list.Size(); j-- > 0;) {
    if (leaves[j]) list.Erase(j);
  }
}

bool DeleteSms(PhoneLink& link, int memory, int index) {
  // AT+CPMS="ME", AT+CMGD=<index>; nothing is deleted in a memory that could
  // not be selected, which would hit a message of another memory. Judged on
  // the answer of each command, never on an earlier one.
  link.QueryLine("AT+CPMS=" + QuotedMemory(memory));
  if (link.Outcome() != ReadOutcome::Done) return false;
  link.QueryLine("AT+CMGD=" + IntToText(index));
  return link.Outcome() == ReadOutcome::Done;
}

bool DeleteMessage(PhoneLink& link, SmsList& list, size_t position) {
  if (position >= list.Size()) return false;
  std::vector<SmsPartRef> done;
  std::vector<SmsPartRef> left;
  for (const SmsPartRef& part : list[position].Parts) {
    if (std::find(done.begin(), done.end(), part) != done.end() ||
        std::find(left.begin(), left.end(), part) != left.end()) {
      continue;
    }
    (DeleteSms(link, part.Memory, part.Index) ? done : left).push_back(part);
  }
  if (left.empty()) {
    list.Erase(position);
    return true;
  }
  list[position].Parts = std::move(left);
  return false;
}

SmsAlphabet ChooseSmsAlphabet(const Text& text) {
  return FitsGsmAlphabet(text) ? SmsAlphabet::Gsm7 : SmsAlphabet::Ucs2;
}

uint16_t RandomSmsReference() {
  static std::mt19937 generator{std::random_device{}()};
  return static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 65534)(generator));
}

std::vector<EncodedPart> EncodeSmsParts(const Text& text, const Text& number, const Text& centre,
                                        const SmsOptions& options, uint16_t reference,
                                        const PhoneText& phoneText) {
  const bool wide = options.Unicode && !phoneText.empty();
  std::vector<PhoneText> wideTexts;
  std::vector<Text> texts;
  if (wide) {
    wideTexts = SplitUcs2Text(phoneText);
    for (const PhoneText& part : wideTexts) texts.push_back(PhoneTextToCp1250(part));
  } else {
    texts = SplitSmsText(text, AlphabetOf(options));
  }
  std::vector<EncodedPart> parts;
  const Text destination = Trim(number);
  const Text serviceCentre = Trim(centre);
  for (size_t i = 0; i < texts.size(); ++i) {
    SubmitMessage m = NewSubmit(texts[i], destination, serviceCentre, options.StatusReport,
                                options.EightBit, options.Flash, options.ValidityMinutes);
    m.Unicode = options.Unicode;
    if (wide) m.PhoneBody = wideTexts[i];
    if (texts.size() > 1) {
      m.Concatenated = true;
      m.Reference = reference;
      m.TotalParts = static_cast<uint8_t>(texts.size());
      m.PartNumber = static_cast<uint8_t>(i + 1);
    }
    std::array<uint8_t, kPduBufferOctets> buffer{};
    EncodedPart part;
    part.TpduLength = EncodeSubmit(m, buffer);
    if (m.Failed) return {};
    for (int k = 0; k < m.CentreLength + part.TpduLength; ++k)
      part.Hex += ByteToHex(buffer[static_cast<size_t>(k)]);
    parts.push_back(std::move(part));
  }
  return parts;
}

bool SendOrStoreSms(PhoneLink& link, bool send, const Text& text, const Text& number,
                    const Text& centre, const SmsOptions& options, std::vector<int>* answers,
                    const PhoneText& phoneText) {
  if (!link.PhoneReady) return false;
  // The numbers pass the check of every number that goes to the phone:
  // separators are dropped, anything else refuses the message unsent.
  const auto destination = CommandNumber(number, NumberUse::Stored);
  const auto serviceCentre = CommandNumber(centre, NumberUse::Stored);
  if (!destination || !serviceCentre) {
    link.ShowError(BadNumberText(destination ? centre : number));
    return false;
  }
  const std::vector<EncodedPart> parts =
      EncodeSmsParts(text, *destination, *serviceCentre, options, RandomSmsReference(), phoneText);
  if (parts.empty()) return false;
  for (const EncodedPart& part : parts) {
    if (!WritePdu(link, (send ? "AT+CMGS=" : "AT+CMGW=") + IntToText(part.TpduLength), part.Hex)) {
      return false;
    }
    if (answers) answers->push_back(ReportedNumber(link.Answer(), send ? "+CMGS:" : "+CMGW:"));
  }
  return true;
}

bool IsPduHex(std::string_view hex) {
  return !hex.empty() && hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  });
}

bool StoreSmsPdu(PhoneLink& link, int memory, int status, std::string_view hex) {
  const std::string_view code = SmsMemoryCode(memory);
  if (!link.PhoneReady || code.empty() || status < 0 || status > 3 || !IsPduHex(hex)) return false;
  // The TPDU follows the service-centre address and its length octet.
  const int tpduLength = static_cast<int>(hex.size() / 2) - 1 - HexTextToByte(hex.substr(0, 2));
  if (tpduLength < 1) return false;
  // AT+CPMS="ME","ME": AT+CMGW stores into the second memory.
  link.QueryLine("AT+CPMS=" + QuotedMemory(memory) + "," + QuotedMemory(memory));
  if (link.Outcome() != ReadOutcome::Done) return false;
  return WritePdu(link, "AT+CMGW=" + IntToText(tpduLength) + "," + IntToText(status), hex);
}

Text MessageFlagsText(const ReceivedMessage& message, bool withConcatenation) {
  Text flags;
  if (message.EightBit) flags += MessageText(14);
  if (message.Flash) flags += MessageText(15);
  if (message.StatusReport) flags += MessageText(16);
  if (withConcatenation && message.Concatenated) flags += " EMS";
  return flags;
}

Text MessageStateText(const ReceivedMessage& message) {
  Text state =
      " " + std::string(SmsMemoryCode(message.Memory)) + " " + MessageFlagsText(message, true);
  if (state.size() > 30) state.resize(30);
  return state;
}

std::string_view MessageStatusName(int status) {
  static constexpr std::string_view kNames[] = {"REC_UNREAD", "REC_READ", "STO_UNSENT", "STO_SENT"};
  return status >= 0 && status < 4 ? kNames[status] : std::string_view{};
}

Text MessageExportLine(const ReceivedMessage& m, const Text& name) {
  Text line = "\"" + std::string(MessageStatusName(m.Status)) + "\"," + IntToText(m.Index) + ",";
  AppendSpreadsheetField(line, name);
  line += ',';
  AppendSpreadsheetField(line, m.TimeStampText);
  line += ',';
  AppendQuotedField(line, "'" + m.Address);
  line += ',';
  AppendSpreadsheetField(line, MessageFlagsText(m, false));
  line += ',';
  AppendSpreadsheetField(line, m.JoinedText);
  return line + "\r\n";
}

}  // namespace kavlor
