#pragma once
// A record of the AT exchange for fault reports: one line per chunk, "> " for
// bytes sent, "< " for bytes received, CR, LF and Ctrl-Z shown as \r, \n and
// \x1A (other control bytes and bytes above 0x7E as \xHH, a backslash as
// \\). PIN, PUK and lock passwords never reach the record.
#include <iosfwd>
#include <string>
#include <string_view>

namespace kavlor {

class LinkTrace {
 public:
  explicit LinkTrace(std::ostream& out) : out_(out) {}
  void Sent(std::string_view bytes) { Record('>', bytes, sentMasking_); }
  void Received(std::string_view bytes) { Record('<', bytes, receivedMasking_); }

 private:
  void Record(char direction, std::string_view bytes, bool& masking);
  std::ostream& out_;
  // A secret's command line continues into the next chunk.
  bool sentMasking_ = false;
  bool receivedMasking_ = false;
};

// Replaces the secrets in the command lines of `bytes`: everything after
// "AT+CPIN=" and "AT+CPWD=", and the password field of "AT+CLCK=", by ****.
// `masking` carries a command line that a previous chunk left unfinished.
std::string MaskSecrets(std::string_view bytes, bool& masking);

// The printable form of raw bytes as the record shows them.
std::string EscapeForTrace(std::string_view bytes);

}  // namespace kavlor
