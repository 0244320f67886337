#pragma once
// Short messages in PDU mode (3GPP TS 23.040, TS 27.005): the octets of an
// SMS-SUBMIT to send or store, and the record of a message the phone lists
// (SMS-DELIVER or a stored SMS-SUBMIT). Texts are code page 1250; the user
// data is the GSM 7-bit default alphabet with its extension table, 8-bit data
// or UCS2 (TS 23.038).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/phone_text.h"
#include "encoding/text.h"

namespace kavlor {

// SMS memories.
inline constexpr int kSmsMemorySM = 0;  // SIM
inline constexpr int kSmsMemoryME = 1;  // phone

// Alphabet of the user data (TS 23.038).
enum class SmsAlphabet { Gsm7, Eight, Ucs2 };

// Longest number a message address takes, in characters.
inline constexpr size_t kMaxSmsNumber = 30;
// Octets of the user data of one message (TS 23.040 TP-UD).
inline constexpr int kMaxUserDataOctets = 140;

struct SubmitMessage {
  Text Body;  // the part's characters, at most 255
  Text Destination;
  Text ServiceCentre;  // empty: the phone's own (from the SIM)
  bool StatusReport = false;
  bool EightBit = false;
  bool Unicode = false;  // UCS2 user data; takes precedence over EightBit
  // With Unicode: the text as typed, sent in place of Body, when the code
  // page cannot hold it (Cyrillic, emoji as surrogate pairs).
  PhoneText PhoneBody;
  bool Flash = false;    // message class 0
  int32_t ValidityMinutes = 0;
  bool Concatenated = false;
  uint16_t Reference = 0;
  uint8_t TotalParts = 0;
  uint8_t PartNumber = 0;
  bool Failed = false;   // an address too short or too long, or the buffer full
  int CentreLength = 0;  // octets of the service-centre address in the buffer
};

SubmitMessage NewSubmit(const Text& body, const Text& destination, const Text& serviceCentre,
                        bool statusReport, bool eightBit, bool flash, int32_t validityMinutes);

// The reference counter written as TP-MR into every encoded message; one for
// the whole program, starting at 145 and wrapping from 255 to 0.
uint8_t& MessageReferenceCounter();

// Writes the service-centre address and the SMS-SUBMIT octets into `buffer`;
// returns the number of octets after the service-centre part (the length the
// phone expects in AT+CMGS / AT+CMGW). Check `message.Failed` afterwards.
int EncodeSubmit(SubmitMessage& message, std::span<uint8_t> buffer);

// TP-VP in the relative format for a validity in minutes.
uint8_t RelativeValidity(int32_t minutes);
// TP-DCS of a message to submit.
uint8_t SubmitDataCoding(const SubmitMessage& message);

// Cuts a message text into the parts it is sent in: one part when it fits
// one message (160 septets, 140 octets, 70 UCS2 characters), otherwise parts
// that leave room for the concatenation header (152 septets, 133 octets, 66
// characters). A character of the extension table takes two septets and is
// never cut apart. Empty when the text would need more than 255 parts.
std::vector<Text> SplitSmsText(const Text& text, SmsAlphabet alphabet);

// The same for a text in UTF-16 units going in UCS2: 70 units a message, 66
// a part, a surrogate pair never cut apart.
std::vector<PhoneText> SplitUcs2Text(const PhoneText& text);

// Septets the text takes in the 7-bit alphabet with the extension table.
int SeptetCount(const Text& text);
// The text as a receiver reads it after it went in the 7-bit alphabet:
// characters the alphabet lacks become what the encoder sends instead.
Text GsmAlphabetText(const Text& text);
// Every character of the text has its own code in the 7-bit alphabet or its
// extension table, so GsmAlphabetText gives the text back.
bool FitsGsmAlphabet(const Text& text);

// Address types (TS 23.040 9.1.2.5): type of number in bits 4..6.
inline constexpr int kTypeInternational = 1;
inline constexpr int kTypeAlphanumeric = 5;

// Maximum parts recorded for a joined message.
inline constexpr size_t kMaxRecordedParts = 255;

struct SmsPartRef {
  int Memory = 0;
  int Index = 0;
  bool operator==(const SmsPartRef&) const = default;
};

struct ReceivedMessage {
  // The PDU ended before what its own lengths promised; nothing of it is
  // decoded (only the list's status, index and memory are set).
  bool Incomplete = false;
  Text ServiceCentre;
  int CentreType = 0;  // type of number, 3 bits
  int CentrePlan = 0;  // numbering plan, 4 bits
  // First octet.
  int MessageType = 0;  // 0 deliver, 1 submit
  // TP-MMS of a deliver (set: no more messages wait) / TP-RD of a submit.
  bool NoMoreOrRejectDuplicates = false;
  int ValidityFormat = 0;     // TP-VPF of a submit
  bool StatusReport = false;  // TP-SRI / TP-SRR
  bool HeaderPresent = false;
  bool ReplyPath = false;
  uint8_t MessageReference = 0;
  // Originator (deliver) or destination (submit); for an alphanumeric
  // address (type 5) the decoded letters.
  Text Address;
  int AddressType = 0;
  int AddressPlan = 0;
  uint8_t ProtocolId = 0;
  uint8_t DataCoding = 0;
  Text TimeStamp;      // sortable: "2002/10/15  9:05:00"
  Text TimeStampText;  // display: "15.10.2002 9:05:00"
  // Relative validity of a stored submit: one of the three is set.
  int ValidityMinutes = 0;
  int ValidityDays = 0;
  int ValidityWeeks = 0;
  int UserDataLength = 0;
  std::string Header;  // user data header octets without its length octet
  Text Body;           // at most 255 characters
  // UCS2 user data the code page cannot hold, as it came (UTF-16); empty
  // otherwise. PhoneJoined is the same for the whole message.
  PhoneText PhoneBody;
  PhoneText PhoneJoined;
  bool Flash = false;
  bool EightBit = false;
  bool Unicode = false;
  bool Compressed = false;  // TS 23.038 compression: the text is not readable
  bool Concatenated = false;
  uint16_t Reference = 0;
  uint8_t TotalParts = 0;
  uint8_t PartNumber = 0;
  // Given by the list answer.
  int Status = 0;  // 0 unread, 1 read, 2 stored unsent, 3 stored sent
  int Index = 0;
  int Memory = 0;
  // Every part of the message (this record included), in part order.
  std::vector<SmsPartRef> Parts;
  Text JoinedText;  // the whole text; may exceed 255 characters
  // The hexadecimal PDU as the phone listed it (service centre first), so
  // that the part can be stored back unchanged.
  std::string Pdu;
};

// Parses the hexadecimal PDU as the phone lists it (service-centre part
// included). `hexLength` is twice the TPDU length the phone reported. A PDU
// shorter than its lengths say comes back Incomplete, with no field invented.
ReceivedMessage NewReceived(int status, int index, int memory, std::string_view hex, int hexLength);

// A number can be dialled or answered; an alphanumeric sender cannot.
bool IsDiallable(const ReceivedMessage& message);

}  // namespace kavlor
