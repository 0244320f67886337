/*
 * Turns numbers, codes and names into values that can stand inside an AT command. Numbers and
 * codes are checked and refused, while names are converted: GsmCodes maps each character,
 * GsmFieldText escapes the result for a quoted field, and NameInGsm converts it back to show what
 * survives.
 */
#include "services/command_values.h"

#include "encoding/code_page_1250.h"
#include "encoding/conversion.h"

namespace kavlor {

std::optional<Text> CommandNumber(std::string_view number, NumberUse use) {
  Text out;
  for (char c : number) {
    const bool pause = use == NumberUse::Dialled && (c == 'p' || c == 'P' || c == 'w' || c == 'W');
    if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || pause) {
      out += c;
    } else if (c != ' ' && c != '\t' && c != '-' && c != '/' && c != '.' && c != '(' && c != ')') {
      return std::nullopt;
    }
  }
  // Empty input, or separators alone, gives an empty text and not nullopt, so a caller that needs
  // digits must test for that.
  return out;
}

bool IsDigitCode(std::string_view code) {
  if (code.empty()) return false;
  for (char c : code) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Text GsmCodes(std::string_view name) {
  Text out;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    unsigned char gsm = AnsiToGsm(byte);
    // A real '?' also maps to '?', so the source byte tells it from a failed conversion.
    if (gsm == '?' && byte != '?') {
      // No GSM code: try the letter without its accent.
      const Text base = RemoveDiacritics(std::string_view(&c, 1));
      const auto folded = static_cast<unsigned char>(base[0]);
      if (folded < 0x80) gsm = AnsiToGsm(folded);
    }
    out += static_cast<char>(gsm);
  }
  return out;
}

Text GsmFieldText(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text out;
  for (char c : GsmCodes(name)) {
    const auto gsm = static_cast<unsigned char>(c);
    // DEL (GSM 7F) is also the line-editing character of many modems.
    if (gsm < 0x20 || gsm == 0x7F || gsm == '"' || gsm == '\\') {
      out += '\\';
      // The two hex digits are the high and low half of the code: a quote, 0x22, becomes \22.
      out += kHex[gsm >> 4];
      out += kHex[gsm & 0x0F];
    } else {
      out += static_cast<char>(gsm);
    }
  }
  return out;
}

Text NameInGsm(std::string_view name) {
  return GsmToAnsi(GsmCodes(name));
}

Text BadNumberText(std::string_view number) {
  return Utf8ToCp1250("Číslo obsahuje nepovolený znak: ") + Text(number);
}

Text BadCodeText() {
  return Utf8ToCp1250("Kód smí obsahovat pouze číslice");
}

}  // namespace kavlor
