#pragma once
// Unstructured supplementary service data (3GPP TS 27.007 +CUSD, TS 22.090):
// a code such as "*100#" (credit) sent to the network, and its answer decoded
// by its data coding scheme (TS 23.038 5): the GSM 7-bit alphabet and UCS2 as
// text, 8-bit data as hexadecimal, any other scheme reported unsupported.
//
//   UssdReply reply = SendUssd(link, "*100#");
//   if (reply.Outcome == UssdOutcome::Answered) show(reply.Utf8);
#include <optional>
#include <string>
#include <string_view>

namespace kavlor {

class PhoneLink;

enum class UssdOutcome {
  Answered,     // Utf8 holds the answer as text
  Data,         // 8-bit data: Utf8 holds its hexadecimal digits
  Unsupported,  // a scheme this program does not decode; Scheme says which
  Ended,        // the network ended the session, or does not offer the service
  Refused,      // the phone refused the command (ERROR)
  NotAnswered,  // no answer in time
};

struct UssdReply {
  UssdOutcome Outcome = UssdOutcome::NotAnswered;
  int Status = -1;  // <m>: 0 done, 1 more is asked for, 2 ended, 4 not offered, ...
  int Scheme = -1;  // <dcs>, -1 when the answer had none
  std::string Utf8;
};

// A code the network takes: digits, '*' and '#', at most 160 characters.
bool IsUssdCode(std::string_view code);

// AT+CUSD=1,"<code>",15 and the +CUSD: <m>[,"<str>",<dcs>] that follows,
// before or after the OK, within 30 s of silence.
UssdReply SendUssd(PhoneLink& link, std::string_view code);

// The +CUSD: line's fields; nullopt until a whole line (its quotes closed)
// is there. Used on the answer as it grows.
std::optional<UssdReply> ParseUssdAnswer(std::string_view answer);

// How the scheme writes the text: GSM 7-bit (in the phone's character set),
// UCS2 or 8-bit (hexadecimal octets), or one not decoded here.
enum class UssdScheme { Gsm7, Ucs2, Eight, Unsupported };
UssdScheme SchemeOf(int dcs);

}  // namespace kavlor
