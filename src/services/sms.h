#pragma once
// Short messages in the phone's memories (3GPP TS 27.005, PDU mode): reading
// them all, joining the parts of concatenated messages, deleting, storing and
// sending, long texts split into concatenated parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/text.h"
#include "link/read_result.h"
#include "services/pdu.h"

namespace kavlor {

class PhoneLink;

// "SM" for memory 0, "ME" for memory 1; empty otherwise.
std::string_view SmsMemoryCode(int memory);
// The memory of "SM" or "ME"; -1 for anything else.
int SmsMemoryOfCode(std::string_view code);

// The SMS list: records ordered by memory, status, time stamp and index.
class SmsList {
 public:
  // Inserts in order; a record with the key of one already there is dropped.
  void Insert(ReceivedMessage message);
  void Erase(size_t position);
  void Clear() { items_.clear(); }
  size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  ReceivedMessage& operator[](size_t position) { return items_[position]; }
  const ReceivedMessage& operator[](size_t position) const { return items_[position]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<ReceivedMessage> items_;
};

// Builds the list anew from every memory the phone offers ("ME", then "SM"),
// and joins the parts of concatenated messages. Done or Empty only when every
// memory was listed; a memory or listing the phone refused is Refused, never
// an empty list.
ReadOutcome ReadAllSms(PhoneLink& link, SmsList& list);
// Every stored part of the memories ReadAllSms reads, each on its own with
// its raw PDU: nothing is joined.
ReadOutcome ReadAllSmsParts(PhoneLink& link, SmsList& list);
// Listing the messages marks the unread ones read: the phone lists them by
// AT+CMGL, not by the maker's AT^SMGL, which leaves them as they are.
bool ListingMarksRead(const PhoneLink& link);
// Reads one memory into the list: AT^SMGL=4 with the maker's extensions
// (listing without marking as read), AT+CMGL=4 without.
ReadOutcome ListSmsMemory(PhoneLink& link, SmsList& list, int memory);
// Joins the parts of each concatenated message into its lowest part present:
// parts belong together when reference, sender and part count agree. The
// head gets the whole text and every part in part order; the others leave.
void JoinConcatenated(SmsList& list);

// Deletes one message from the phone; true when the phone confirmed it.
bool DeleteSms(PhoneLink& link, int memory, int index);
// Deletes every part of the list's message at `position`, each once in its
// own memory. The record leaves the list when all its parts are gone; parts
// the phone refused stay recorded. True when everything was deleted.
bool DeleteMessage(PhoneLink& link, SmsList& list, size_t position);

struct SmsOptions {
  bool StatusReport = false;
  bool EightBit = false;  // 8-bit data (not offered to the user)
  bool Flash = false;
  bool Unicode = false;  // UCS2, for letters the GSM alphabet lacks
  int32_t ValidityMinutes = 0;
};

// The alphabet a text goes in when the user chose none: the GSM 7-bit
// alphabet when every character fits it (160 characters a message), UCS2
// otherwise, so that Czech letters arrive as they were written.
SmsAlphabet ChooseSmsAlphabet(const Text& text);

// One part as the phone receives it.
struct EncodedPart {
  std::string Hex;     // service centre and TPDU, upper-case hexadecimal
  int TpduLength = 0;  // the length given in AT+CMGS / AT+CMGW
};

// A reference for the parts of one concatenated message, 0..65534.
uint16_t RandomSmsReference();
// The parts a message is sent as; empty when the text or an address does not
// fit (then nothing may be sent). Numbers are trimmed first.
// With Unicode, a non-empty `phoneText` is what goes (UTF-16, for a text the
// code page cannot hold), `text` its code-page form.
std::vector<EncodedPart> EncodeSmsParts(const Text& text, const Text& number, const Text& centre,
                                        const SmsOptions& options, uint16_t reference,
                                        const PhoneText& phoneText = {});
// Sends (AT+CMGS) or stores (AT+CMGW) a message, part by part; stops at the
// first part that fails. True when every part was accepted. `answers` gets,
// per accepted part, the message reference (+CMGS: <mr>) or the index it was
// stored at (+CMGW: <index>); -1 where the phone gave none.
bool SendOrStoreSms(PhoneLink& link, bool send, const Text& text, const Text& number,
                    const Text& centre, const SmsOptions& options,
                    std::vector<int>* answers = nullptr, const PhoneText& phoneText = {});

// An even number of hexadecimal digits (either case), at least one octet.
bool IsPduHex(std::string_view hex);
// Stores a part as the phone listed it (service-centre address first) with
// its status (0..3) in memory SM or ME: AT+CPMS=<m>,<m>, AT+CMGW=<length>,
// <stat>. Refused without sending anything unless the PDU is hexadecimal.
bool StoreSmsPdu(PhoneLink& link, int memory, int status, std::string_view hex);

// --- how the message view and the export show a message ---

// " 8b", " disp", " potv" as they apply, and " EMS" for a concatenated
// message when `withConcatenation` is set.
Text MessageFlagsText(const ReceivedMessage& message, bool withConcatenation);
// " SM " or " ME " followed by the flags with " EMS" (at most 30 characters).
Text MessageStateText(const ReceivedMessage& message);
// "REC_UNREAD", "REC_READ", "STO_UNSENT", "STO_SENT"; empty for other values.
std::string_view MessageStatusName(int status);
// One line of the messages export, ending in CR LF, its texts guarded for
// spreadsheets (AppendSpreadsheetField). The text is the whole joined text.
Text MessageExportLine(const ReceivedMessage& message, const Text& name);

}  // namespace kavlor
