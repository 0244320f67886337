#pragma once
// The client side of Telnet (RFC 854, 855) with the COM port control option
// (RFC 2217), as a network serial server speaks it: serial data with its
// 0xFF bytes doubled, option negotiation, and the line's settings sent as
// subnegotiations. Bytes in, bytes out; no I/O.
#include <cstdint>
#include <string>
#include <string_view>

namespace kavlor {

// The data as it goes onto the socket: every IAC (0xFF) doubled.
std::string TelnetEscape(std::string_view data);

// What the client says first: it will use the COM port option, binary
// transmission both ways and no go-aheads; then the line: `rate`, 8 data
// bits, no parity, one stop bit, no flow control, DTR and RTS raised.
std::string ComPortOpening(uint32_t rate);

// The server's side of the conversation, once ComPortOpening was sent.
class TelnetReader {
 public:
  TelnetReader();
  // Takes bytes from the socket in any pieces: appends the serial data
  // among them to `data` and returns the answers the client owes the
  // server's negotiation (to be sent as they are).
  std::string Feed(std::string_view bytes, std::string& data);
  // What the server last reported of the line (0 until it did).
  uint32_t BaudRate() const { return baudRate_; }
  uint8_t ModemState() const { return modemState_; }

 private:
  enum class State { Data, Command, Option, Sub, SubCommand };
  std::string Negotiate(uint8_t verb, uint8_t option);
  void EndSubnegotiation();

  State state_ = State::Data;
  uint8_t verb_ = 0;
  std::string sub_;  // the subnegotiation being read, without IAC SB
  bool subOverflow_ = false;
  // Options we have agreed to use (WILL) and asked the server to use (DO),
  // and the ones refused once already: one answer each, so that two
  // programs never answer each other for ever.
  uint64_t weWill_[4] = {};
  uint64_t weDo_[4] = {};
  uint64_t refusedWill_[4] = {};
  uint64_t refusedDo_[4] = {};
  uint32_t baudRate_ = 0;
  uint8_t modemState_ = 0;
};

}  // namespace kavlor
