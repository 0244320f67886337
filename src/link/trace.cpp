#include "link/trace.h"

#include <cstdio>
#include <ostream>

#include "encoding/text.h"

namespace kavlor {
namespace {

// Only `s` is folded to upper case, so `prefix` must already be upper case. `at` must not exceed
// s.size(), or the subtraction wraps.
bool StartsWithNoCase(std::string_view s, size_t at, std::string_view prefix) {
  if (s.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A secret ends with its line, or with the Ctrl-Z that ends data.
bool EndsSecret(char c) {
  return IsLineEnd(c) || c == 26;
}

}  // namespace

std::string MaskSecrets(std::string_view bytes, bool& masking) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  // Position of the field after which everything is secret, per command:
  // AT+CPIN=<pin>[,<new pin>], AT+CPWD=<fac>,<old>,<new>,
  // AT+CLCK=<fac>,<mode>[,<passwd>[,<class>]] (the class is not secret but
  // we keep the rule simple: the rest of the line goes).
  auto skipSecret = [&] {
    bool any = false;
    while (i < bytes.size() && !EndsSecret(bytes[i])) {
      ++i;
      any = true;
    }
    if (any) out += "****";
    masking = i >= bytes.size();
  };
  if (masking) skipSecret();
  while (i < bytes.size()) {
    int fieldsBefore = -1;
    size_t prefixLength = 0;
    if (StartsWithNoCase(bytes, i, "AT+CPIN=")) {
      fieldsBefore = 0;
      prefixLength = 8;
    } else if (StartsWithNoCase(bytes, i, "AT+CPWD=")) {
      fieldsBefore = 1;
      prefixLength = 8;
    } else if (StartsWithNoCase(bytes, i, "AT+CLCK=")) {
      fieldsBefore = 2;
      prefixLength = 8;
    }
    if (fieldsBefore < 0) {
      out += bytes[i++];
      continue;
    }
    out.append(bytes.substr(i, prefixLength));
    i += prefixLength;
    bool quoted = false;
    while (fieldsBefore > 0 && i < bytes.size() && !EndsSecret(bytes[i])) {
      char c = bytes[i++];
      out += c;
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) --fieldsBefore;
    }
    if (fieldsBefore == 0) skipSecret();
  }
  return out;
}

std::string EscapeForTrace(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void LinkTrace::Record(char direction, std::string_view bytes, bool& masking) {
  out_ << direction << ' ' << EscapeForTrace(MaskSecrets(bytes, masking)) << '\n';
  out_.flush();
}

}  // namespace kavlor
