#include "link/telnet_options.h"

namespace kavlor {
namespace {

constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

constexpr uint8_t kBinary = 0;
constexpr uint8_t kSuppressGoAhead = 3;
constexpr uint8_t kComPort = 44;

// RFC 2217 commands, client to server; the server answers with 100 added.
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kNotifyModemState = 7;
constexpr uint8_t kServerOffset = 100;

// A subnegotiation longer than this is no COM port command: it is read to
// its end and dropped.
constexpr size_t kMaxSubnegotiation = 64;

bool Wanted(uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

bool Has(const uint64_t (&set)[4], uint8_t option) {
  return (set[option / 64] >> (option % 64)) & 1u;
}
void Put(uint64_t (&set)[4], uint8_t option, bool on) {
  const uint64_t bit = uint64_t{1} << (option % 64);
  set[option / 64] = on ? set[option / 64] | bit : set[option / 64] & ~bit;
}

std::string Verb(uint8_t verb, uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

std::string ComPortCommand(uint8_t command, std::string_view value) {
  std::string out = {static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kComPort),
                     static_cast<char>(command)};
  out += TelnetEscape(value);
  out += static_cast<char>(kIac);
  out += static_cast<char>(kSe);
  return out;
}

std::string Byte(uint8_t value) {
  return std::string(1, static_cast<char>(value));
}

}  // namespace

std::string TelnetEscape(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (char c : data) {
    out += c;
    if (static_cast<uint8_t>(c) == kIac) out += c;
  }
  return out;
}

std::string ComPortOpening(uint32_t rate) {
  std::string out = Verb(kWill, kComPort) + Verb(kWill, kBinary) + Verb(kDo, kBinary) +
                    Verb(kWill, kSuppressGoAhead) + Verb(kDo, kSuppressGoAhead);
  const std::string rateBytes = {static_cast<char>(rate >> 24), static_cast<char>(rate >> 16),
                                 static_cast<char>(rate >> 8), static_cast<char>(rate)};
  out += ComPortCommand(kSetBaudRate, rateBytes);
  out += ComPortCommand(kSetDataSize, Byte(8));
  out += ComPortCommand(kSetParity, Byte(1));    // none
  out += ComPortCommand(kSetStopSize, Byte(1));  // one
  out += ComPortCommand(kSetControl, Byte(1));   // no flow control
  out += ComPortCommand(kSetControl, Byte(8));   // DTR on
  out += ComPortCommand(kSetControl, Byte(11));  // RTS on
  return out;
}

TelnetReader::TelnetReader() {
  for (uint8_t o : {kComPort, kBinary, kSuppressGoAhead}) Put(weWill_, o, true);
  for (uint8_t o : {kBinary, kSuppressGoAhead}) Put(weDo_, o, true);
}

std::string TelnetReader::Negotiate(uint8_t verb, uint8_t option) {
  switch (verb) {
    case kDo:
      if (Has(weWill_, option)) return {};
      if (Wanted(option)) {
        Put(weWill_, option, true);
        return Verb(kWill, option);
      }
      if (Has(refusedWill_, option)) return {};
      Put(refusedWill_, option, true);
      return Verb(kWont, option);
    case kDont:
      if (!Has(weWill_, option)) return {};
      Put(weWill_, option, false);
      return Verb(kWont, option);
    case kWill:
      if (Has(weDo_, option)) return {};
      if (Wanted(option) && option != kComPort) {
        Put(weDo_, option, true);
        return Verb(kDo, option);
      }
      if (Has(refusedDo_, option)) return {};
      Put(refusedDo_, option, true);
      return Verb(kDont, option);
    case kWont:
      if (!Has(weDo_, option)) return {};
      Put(weDo_, option, false);
      return Verb(kDont, option);
    default:
      return {};
  }
}

void TelnetReader::EndSubnegotiation() {
  if (!subOverflow_ && sub_.size() >= 2 && static_cast<uint8_t>(sub_[0]) == kComPort) {
    const uint8_t command = static_cast<uint8_t>(sub_[1]);
    const std::string_view value = std::string_view(sub_).substr(2);
    if (command == kServerOffset + kSetBaudRate && value.size() == 4) {
      baudRate_ = 0;
      for (char c : value) baudRate_ = (baudRate_ << 8) | static_cast<uint8_t>(c);
    } else if (command == kServerOffset + kNotifyModemState && value.size() == 1) {
      modemState_ = static_cast<uint8_t>(value[0]);
    }
  }
  sub_.clear();
  subOverflow_ = false;
}

std::string TelnetReader::Feed(std::string_view bytes, std::string& data) {
  std::string answers;
  for (char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    switch (state_) {
      case State::Data:
        if (b == kIac) {
          state_ = State::Command;
        } else {
          data += c;
        }
        break;
      case State::Command:
        if (b == kIac) {
          data += c;  // a doubled IAC is one data byte
          state_ = State::Data;
        } else if (b == kDo || b == kDont || b == kWill || b == kWont) {
          verb_ = b;
          state_ = State::Option;
        } else if (b == kSb) {
          sub_.clear();
          subOverflow_ = false;
          state_ = State::Sub;
        } else {
          state_ = State::Data;  // NOP, GA, a stray SE, ...: nothing to do
        }
        break;
      case State::Option:
        answers += Negotiate(verb_, b);
        state_ = State::Data;
        break;
      case State::Sub:
        if (b == kIac) {
          state_ = State::SubCommand;
        } else if (sub_.size() < kMaxSubnegotiation) {
          sub_ += c;
        } else {
          subOverflow_ = true;
        }
        break;
      case State::SubCommand:
        if (b == kSe) {
          EndSubnegotiation();
          state_ = State::Data;
        } else {
          // IAC IAC inside is one 0xFF; anything else is the sender's
          // fault, read as the byte itself.
          if (sub_.size() < kMaxSubnegotiation) {
            sub_ += c;
          } else {
            subOverflow_ = true;
          }
          state_ = State::Sub;
        }
        break;
    }
  }
  return answers;
}

}  // namespace kavlor
