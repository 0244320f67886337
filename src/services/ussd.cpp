#include "services/ussd.h"

#include <algorithm>

#include "encoding/code_page_1250.h"
#include "encoding/conversion.h"
#include "encoding/text.h"
#include "link/phone_link.h"

namespace kavlor {
namespace {

// The network may take a while; 30 s of silence before giving up.
constexpr int kUssdTimeoutCentis = 3000;
constexpr size_t kMaxUssdCode = 160;

std::optional<int> HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// The octets of a hexadecimal text; nullopt for an odd length or a
// character that is no hexadecimal digit.
std::optional<std::string> HexOctets(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string octets;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const auto high = HexValue(hex[i]);
    const auto low = HexValue(hex[i + 1]);
    if (!high || !low) return std::nullopt;
    octets += static_cast<char>(*high * 16 + *low);
  }
  return octets;
}

// UCS2 octets (big-endian 16-bit units, surrogate pairs joined) as UTF-8.
std::string Ucs2ToUtf8(std::string_view octets) {
  std::string out;
  for (size_t i = 0; i + 1 < octets.size(); i += 2) {
    char32_t unit =
        static_cast<unsigned char>(octets[i]) << 8 | static_cast<unsigned char>(octets[i + 1]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < octets.size()) {
      const char32_t low = static_cast<unsigned char>(octets[i + 2]) << 8 |
                           static_cast<unsigned char>(octets[i + 3]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, unit);
  }
  return out;
}

// The answer's text as the scheme writes it.
void Decode(UssdReply& reply, std::string_view str) {
  switch (SchemeOf(reply.Scheme)) {
    case UssdScheme::Gsm7: {
      // In the phone's character set, GSM by default (AT+CSCS).
      Text text;
      for (char c : str) text += static_cast<char>(GsmToAnsi(static_cast<unsigned char>(c)));
      // 0x10: the language comes first, two letters and a CR (TS 23.038 5).
      if (reply.Scheme == 0x10 && text.size() >= 3) text.erase(0, 3);
      reply.Utf8 = Cp1250ToUtf8(text);
      reply.Outcome = UssdOutcome::Answered;
      return;
    }
    case UssdScheme::Ucs2: {
      std::optional<std::string> octets = HexOctets(str);
      if (!octets) break;
      // 0x11: two 7-bit letters of the language in the first two octets.
      if (reply.Scheme == 0x11) octets->erase(0, std::min<size_t>(2, octets->size()));
      reply.Utf8 = Ucs2ToUtf8(*octets);
      reply.Outcome = UssdOutcome::Answered;
      return;
    }
    case UssdScheme::Eight:
      if (!HexOctets(str)) break;
      reply.Utf8 = UpperCaseAscii(std::string(str));
      reply.Outcome = UssdOutcome::Data;
      return;
    case UssdScheme::Unsupported:
      break;
  }
  reply.Utf8 = std::string(str);
  reply.Outcome = UssdOutcome::Unsupported;
}

}  // namespace

bool IsUssdCode(std::string_view code) {
  return !code.empty() && code.size() <= kMaxUssdCode &&
         std::all_of(code.begin(), code.end(),
                     [](char c) { return IsDigit(c) || c == '*' || c == '#'; });
}

UssdScheme SchemeOf(int dcs) {
  if (dcs < 0 || dcs > 255) return UssdScheme::Unsupported;
  const int group = dcs >> 4;
  // 0000, 0010 (0x20..0x24), 0011: languages in the 7-bit alphabet; 0x10
  // 7-bit and 0x11 UCS2 with the language first.
  if (group == 0 || group == 3 || (group == 2 && dcs <= 0x24) || dcs == 0x10) {
    return UssdScheme::Gsm7;
  }
  if (dcs == 0x11) return UssdScheme::Ucs2;
  // 01xx: general coding; bit 5 set means compressed, bits 3..2 the alphabet.
  if ((group & 0xC) == 0x4 && (dcs & 0x20) == 0) {
    switch ((dcs >> 2) & 3) {
      case 0:
        return UssdScheme::Gsm7;
      case 1:
        return UssdScheme::Eight;
      case 2:
        return UssdScheme::Ucs2;
      default:
        return UssdScheme::Unsupported;
    }
  }
  // 1111: bit 2 chooses 8-bit data over the 7-bit alphabet.
  if (group == 0xF) return (dcs & 4) != 0 ? UssdScheme::Eight : UssdScheme::Gsm7;
  return UssdScheme::Unsupported;
}

std::optional<UssdReply> ParseUssdAnswer(std::string_view answer) {
  size_t at = answer.find("+CUSD:");
  while (at != std::string_view::npos && at > 0 && !IsLineEnd(answer[at - 1])) {
    at = answer.find("+CUSD:", at + 1);
  }
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = answer.substr(at + 6);
  auto skipBlanks = [&] {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  };
  skipBlanks();
  size_t digits = 0;
  while (digits < rest.size() && digits < 3 && IsDigit(rest[digits])) ++digits;
  if (digits == 0 || digits == rest.size()) return std::nullopt;
  UssdReply reply;
  reply.Status = TextToInt(rest.substr(0, digits)).value_or(-1);
  rest.remove_prefix(digits);
  if (IsLineEnd(rest.front())) {
    reply.Outcome = UssdOutcome::Ended;
    return reply;
  }
  if (rest.front() != ',') return std::nullopt;
  rest.remove_prefix(1);
  skipBlanks();
  if (rest.empty() || rest.front() != '"') return std::nullopt;
  const size_t close = rest.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view str = rest.substr(1, close - 1);
  rest.remove_prefix(close + 1);
  int dcs = 0x0F;  // without <dcs>: the 7-bit alphabet, language unspecified
  if (!rest.empty() && rest.front() == ',') {
    rest.remove_prefix(1);
    skipBlanks();
    size_t end = 0;
    while (end < rest.size() && end < 3 && IsDigit(rest[end])) ++end;
    dcs = TextToInt(rest.substr(0, end)).value_or(-1);
    rest.remove_prefix(end);
  }
  if (rest.empty()) return std::nullopt;  // the line goes on
  if (!IsLineEnd(rest.front())) return std::nullopt;
  reply.Scheme = dcs;
  Decode(reply, str);
  return reply;
}

UssdReply SendUssd(PhoneLink& link, std::string_view code) {
  UssdReply reply;
  if (!link.PhoneReady || !IsUssdCode(code)) {
    reply.Outcome = UssdOutcome::Refused;
    return reply;
  }
  ResponseTimeoutScope timeout(link, kUssdTimeoutCentis);
  // The +CUSD: line may come before the OK, after it, or in the same read
  // as it: every line break ends a wait, and the answer is judged whole.
  link.Terminator = "\n";
  // AT+CUSD=1,"<code>",15 -> OK, then +CUSD: <m>[,"<str>",<dcs>]
  link.RunCommand("AT+CUSD=1,\"" + std::string(code) + "\",15");
  std::string answer(link.Answer());
  for (;;) {
    if (std::optional<UssdReply> parsed = ParseUssdAnswer(answer)) {
      reply = *parsed;
      break;
    }
    if (link.TimedOut) {
      reply.Outcome = UssdOutcome::NotAnswered;
      break;
    }
    if (!link.LastOk || answer.find("ERROR") != std::string::npos) {
      reply.Outcome = UssdOutcome::Refused;
      break;
    }
    link.AwaitResponse();
    answer += link.Answer();
  }
  link.Terminator.clear();
  return reply;
}

}  // namespace kavlor
