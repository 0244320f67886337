/*
 * Sends AT queries through the PhoneLink and gathers the answer texts in a DeviceInfo. A table
 * pairs the record's fields with their readers; ReadIdentity runs its first entries and
 * ReadDeviceInfo the whole table or the rest of it, both through ReadFields, which asks the link
 * for the outcome after each reader. The registration and operator lines are stored raw and split
 * into names only when DeviceInfoRows builds the view.
 */
#include "services/status.h"

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "encoding/answer_parser.h"
#include "link/phone_link.h"
#include "services/command_values.h"
#include "texts/message_texts.h"

namespace kavlor {

namespace {

Text Cut(Text text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

bool IsNumberChar(char c) {
  return c == '#' || c == '+' || (c >= '0' && c <= '9');
}

}  // namespace

// AT+CGMI, AT+CGMM, AT+CGMR, AT+CGSN, AT+CIMI: the first line is the value.
Text ReadManufacturer(PhoneLink& link) {
  return link.QueryLine("AT+CGMI");
}
Text ReadModel(PhoneLink& link) {
  return link.QueryLine("AT+CGMM");
}
Text ReadFirmware(PhoneLink& link) {
  return link.QueryLine("AT+CGMR");
}
Text ReadImei(PhoneLink& link) {
  return link.QueryLine("AT+CGSN");
}
Text ReadImsi(PhoneLink& link) {
  return link.QueryLine("AT+CIMI");
}

Text ReadSimNumber(PhoneLink& link) {
  if (!link.ExtensionsAvailable) return {};
  // AT^SCID -> ^SCID: <card number>
  return link.QueryLine("AT^SCID");
}

Text ReadBattery(PhoneLink& link) {
  // AT+CBC -> +CBC: <connection>,<level>
  Text line = link.QueryLine("AT+CBC");
  const size_t comma = line.find(',');
  if (comma == Text::npos) return line;
  // "0,85" has its comma at 1 and gives "85 %". A comma at the very end is still a valid start for
  // substr and leaves just " %".
  return line.substr(comma + 1, 20) + " %";
}

Text ReadSignal(PhoneLink& link) {
  // AT+CSQ -> +CSQ: <rssi>,<ber>; rssi 0..31 is -113..-51 dBm, 99 unknown.
  const Text line = link.QueryLine("AT+CSQ");
  if (line.empty()) return {};
  int position = 1;
  const int rssi = NextNumber(line, position);
  // Without this case 99 would go through the formula and show as 85dB.
  if (rssi == 99) return "?";
  // Two dB a step: 0 gives -113, 17 gives -79 and 31 gives -51.
  return std::to_string(2 * rssi - 113) + "dB (-113..-51dB)";
}

Text ReadRegistration(PhoneLink& link) {
  return link.QueryLine("AT+CREG?");
}
Text ReadOperatorLine(PhoneLink& link) {
  return link.QueryLine("AT+COPS?");
}

Text ReadServiceCentre(PhoneLink& link) {
  // AT+CSCA? -> +CSCA: "<number>",<type>
  const Text line = Cut(link.QueryLine("AT+CSCA?"), 40);
  // Skips to the first number character, then takes the run of them: "+123",145 with its quotes
  // has start 1 and end 5, so +123. When there is none, both stop at the line's size and the
  // result is empty.
  size_t start = 0;
  while (start < line.size() && !IsNumberChar(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && IsNumberChar(line[end])) ++end;
  return line.substr(start, end - start);
}

bool SetServiceCentre(PhoneLink& link, const Text& number) {
  const std::optional<Text> digits = CommandNumber(number, NumberUse::Stored);
  // An empty number is refused too, so the command never goes out with nothing between its quotes.
  if (!digits || digits->empty()) {
    link.ShowError(BadNumberText(number));
    return false;
  }
  // AT+CSCA="<number>",<type>: 145 international, 129 otherwise (TS 27.005)
  link.QueryLine("AT+CSCA=\"" + *digits + "\"," + (digits->starts_with('+') ? "145" : "129"));
  // The setting has no value to read, so the line is dropped and only the final result counts.
  return link.LastOk;
}

RegistrationDescription DescribeRegistration(const Text& line) {
  // Returns before the labels are added; an unread line would otherwise show as "LAC=, CI=".
  if (line.empty()) return {};
  // <n>,<stat>[,<lac>,<ci>] (3GPP TS 27.007 +CREG)
  int position = 1;
  // Called only to move position past <n>; the calls must stay in the order of the fields.
  NextNumber(line, position);
  const int state = NextNumber(line, position);
  const Text lac = NextField(line, position);
  const Text ci = NextField(line, position);
  return {"LAC=" + lac + ", CI=" + ci, RegistrationStateName(state)};
}

OperatorDescription DescribeOperator(const Text& line) {
  if (line.empty()) return {};
  // <mode>[,<format>,<oper>] (3GPP TS 27.007 +COPS)
  int position = 1;
  const int mode = NextNumber(line, position);
  // Steps over <format>, so that the next field is <oper>.
  NextNumber(line, position);
  const Text name = NextField(line, position);
  return {name, SelectionModeName(mode)};
}

namespace {

using Reader = Text (*)(PhoneLink&);
using Field = std::pair<Text DeviceInfo::*, Reader>;
// Must match the entries at the head of kInfoFields: both ReadIdentity and ReadDeviceInfo split
// the table here.
constexpr size_t kIdentityFields = 3;
const Field kInfoFields[] = {
    {&DeviceInfo::Manufacturer, ReadManufacturer},
    {&DeviceInfo::Model, ReadModel},
    {&DeviceInfo::Firmware, ReadFirmware},
    {&DeviceInfo::Imei, ReadImei},
    {&DeviceInfo::Battery, ReadBattery},
    {&DeviceInfo::Signal, ReadSignal},
    {&DeviceInfo::Registration, ReadRegistration},
    {&DeviceInfo::Operator, ReadOperatorLine},
    {&DeviceInfo::Imsi, ReadImsi},
    {&DeviceInfo::SimNumber, ReadSimNumber},
};

// Reads the fields in order; a silent phone ends the read.
ReadOutcome ReadFields(PhoneLink& link, DeviceInfo& info, std::span<const Field> fields) {
  ReadOutcome outcome = ReadOutcome::Empty;
  for (const auto& [field, read] : fields) {
    // Without the extensions the SIM card number is not asked for.
    if (read == ReadSimNumber && !link.ExtensionsAvailable) continue;
    Text value = Cut(read(link), kMaxInfoText);
    // Taken right after the reader, before another query can replace it.
    const ReadOutcome answered = link.Outcome();
    // Leaves before the store: fields already read keep their values, this one and the later ones
    // stay as the caller cleared them.
    if (answered == ReadOutcome::NotAnswered) return answered;
    if (answered == ReadOutcome::Refused || answered == ReadOutcome::Untrusted)
      value = kUnknownValue;
    // An answer that came but left no text is not counted as found.
    outcome = Combine(outcome, answered == ReadOutcome::Done ? Found(!value.empty()) : answered);
    info.*field = std::move(value);
  }
  return outcome;
}

}  // namespace

ReadOutcome ReadIdentity(PhoneLink& link, DeviceInfo& info) {
  // Also clears DeviceInfoRead, so a record with the identity alone does not pass for a full one.
  info = DeviceInfo();
  return ReadFields(link, info, std::span(kInfoFields).first(kIdentityFields));
}

ReadOutcome ReadDeviceInfo(PhoneLink& link, DeviceInfo& info, bool identityRead) {
  std::span<const Field> fields = kInfoFields;
  if (identityRead) {
    DeviceInfo identity;
    // Only the identity is carried into a fresh record; old values of the other fields and the old
    // flag are dropped, even if the phone then falls silent.
    for (const auto& [field, read] : fields.first(kIdentityFields)) identity.*field = info.*field;
    info = std::move(identity);
    fields = fields.subspan(kIdentityFields);
  } else {
    info = DeviceInfo();
  }
  const ReadOutcome outcome = ReadFields(link, info, fields);
  // A refused value does not stop the flag from being set; only silence does.
  if (outcome == ReadOutcome::NotAnswered) return outcome;
  info.DeviceInfoRead = true;
  return outcome;
}

// The registration and operator lines give two rows each. A record never filled gives the same
// rows with empty values.
std::vector<InfoRow> DeviceInfoRows(const DeviceInfo& info) {
  const auto registration = DescribeRegistration(info.Registration);
  const auto selection = DescribeOperator(info.Operator);
  return {
      {1, "tbInfoMobil", MessageText(114), info.Manufacturer},
      {2, "", MessageText(115), info.Model},
      {3, "", MessageText(116), info.Firmware},
      {4, "tbInfoBaterie", MessageText(117), info.Battery},
      {5, "tbInfoSignal", MessageText(118), info.Signal},
      {6, "tbInfoSit", MessageText(119), registration.Network},
      {0, "", MessageText(120), registration.State},
      {7, "", MessageText(121), selection.Operator},
      {0, "", MessageText(122), selection.Selection},
      {8, "tbInfoCisla", MessageText(123), info.Imei},
      {9, "", MessageText(124), info.Imsi},
      {10, "tbInfoSIM", MessageText(125), info.SimNumber},
  };
}

}  // namespace kavlor
