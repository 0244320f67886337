#pragma once
// Who the phone is and how it is doing: identity, battery, signal,
// registration, operator and the SMS service centre. Each query is one
// command whose first answer line becomes a short display text; every query
// gives empty text when no phone is ready or the phone refused (then
// link.Outcome() says which).
#include <vector>

#include "encoding/text.h"
#include "link/read_result.h"

namespace kavlor {

class PhoneLink;

// Fields of the device information record hold at most this many characters.
inline constexpr size_t kMaxInfoText = 64;

struct DeviceInfo {
  Text Manufacturer;
  Text Model;
  Text Firmware;
  Text Imei;
  Text Battery;
  Text Signal;
  Text Registration;  // the raw +CREG line
  Text Operator;      // the raw +COPS line
  Text Imsi;
  Text SimNumber;
  bool DeviceInfoRead = false;
};

Text ReadManufacturer(PhoneLink& link);
Text ReadModel(PhoneLink& link);
Text ReadFirmware(PhoneLink& link);
Text ReadImei(PhoneLink& link);
Text ReadImsi(PhoneLink& link);
// Empty without sending anything when the extension commands are missing.
Text ReadSimNumber(PhoneLink& link);
// The charge level followed by " %", or the line as it came.
Text ReadBattery(PhoneLink& link);
// "-79dB (-113..-51dB)", "?" for an unknown level, empty for no answer.
Text ReadSignal(PhoneLink& link);
Text ReadRegistration(PhoneLink& link);
Text ReadOperatorLine(PhoneLink& link);
// The number of the SMS service centre ("+", "#" and digits).
Text ReadServiceCentre(PhoneLink& link);
// Sets the SMS service centre (AT+CSCA); a number that is not a number
// (CommandNumber) is refused with its message, nothing sent. True on OK.
bool SetServiceCentre(PhoneLink& link, const Text& number);

struct RegistrationDescription {
  Text Network;  // "LAC=<lac>, CI=<ci>"
  Text State;    // the name of the registration state
};
RegistrationDescription DescribeRegistration(const Text& line);

struct OperatorDescription {
  Text Operator;   // the operator field, name or numeric code
  Text Selection;  // the name of the selection mode
};
OperatorDescription DescribeOperator(const Text& line);

// What the information view shows for a value the phone refused.
inline constexpr const char* kUnknownValue = "?";

// Fills every field in the order of the information view and sets
// DeviceInfoRead. A value the phone refused is kUnknownValue (the outcome is
// then Refused); a silent phone ends the read (NotAnswered, DeviceInfoRead
// stays clear). With `identityRead` the maker, model and firmware that
// ReadIdentity put into `info` are kept, not asked again, and not part of
// the outcome.
ReadOutcome ReadDeviceInfo(PhoneLink& link, DeviceInfo& info, bool identityRead = false);
// The maker, model and firmware alone (the rest of `info` cleared), read as
// ReadDeviceInfo reads them.
ReadOutcome ReadIdentity(PhoneLink& link, DeviceInfo& info);

// One row of the information view: the row number (0 for the unnumbered
// rows), its picture (empty for none), the label and the value.
struct InfoRow {
  int Number = 0;
  const char* Picture = "";
  Text Label;
  Text Value;
};
// The twelve rows of the information view, the derived ones included.
std::vector<InfoRow> DeviceInfoRows(const DeviceInfo& info);

}  // namespace kavlor
