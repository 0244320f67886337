// The Telnet client of a network serial server: data with 0xFF bytes
// doubled both ways, negotiation answered once per option, the COM port
// commands of RFC 2217 as the server reads them, in any pieces.
#include "link/telnet_options.h"

#include <gtest/gtest.h>

#include "link/serial_port.h"

namespace kavlor::testing {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

TEST(Telnet, DataWithIacIsDoubledOnTheWayOutAndSingledOnTheWayIn) {
  const std::string data = Bytes({'A', 'T', 0xFF, 0x00, 0xFF, 0xFF, '\r'});
  const std::string wire = TelnetEscape(data);
  EXPECT_EQ(wire, Bytes({'A', 'T', IAC, IAC, 0x00, IAC, IAC, IAC, IAC, '\r'}));
  // Whole, and split after every byte.
  for (size_t piece : {wire.size(), size_t{1}}) {
    TelnetReader reader;
    std::string back;
    for (size_t i = 0; i < wire.size(); i += piece) {
      EXPECT_EQ(reader.Feed(std::string_view(wire).substr(i, piece), back), "");
    }
    EXPECT_EQ(back, data) << "pieces of " << piece;
  }
}

TEST(Telnet, TheOpeningSetsTheLineAsTheLinkWantsIt) {
  const std::string opening = ComPortOpening(115200);
  EXPECT_EQ(opening.substr(0, 15), Bytes({IAC, WILL, 44, IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 3,
                                          IAC, DO, 3}));
  // SET-BAUDRATE 115200 (0x0001C200, network order), 8 bits, no parity,
  // one stop bit, no flow control, DTR on, RTS on.
  auto sub = [](std::initializer_list<int> command) {
    return Bytes({IAC, SB, 44}) + Bytes(command) + Bytes({IAC, SE});
  };
  EXPECT_EQ(opening.substr(15), sub({1, 0x00, 0x01, 0xC2, 0x00}) + sub({2, 8}) + sub({3, 1}) +
                                    sub({4, 1}) + sub({5, 1}) + sub({5, 8}) + sub({5, 11}));
  // A rate with an 0xFF byte goes out escaped.
  EXPECT_NE(ComPortOpening(0x0000FF00).find(Bytes({IAC, SB, 44, 1, 0, 0, IAC, IAC, 0, IAC, SE})),
            std::string::npos);
}

TEST(Telnet, NegotiationIsAnsweredOnceAndOnlyWhereItChangesSomething) {
  struct Case {
    const char* name;
    std::string from;
    std::string answer;
  };
  const Case cases[] = {
      {"agreed already", Bytes({IAC, DO, 44, IAC, WILL, 0, IAC, DO, 3}), ""},
      {"unknown DO refused once", Bytes({IAC, DO, 24, IAC, DO, 24}), Bytes({IAC, WONT, 24})},
      {"unknown WILL refused once", Bytes({IAC, WILL, 1, IAC, WILL, 1}), Bytes({IAC, DONT, 1})},
      {"DONT of ours acknowledged", Bytes({IAC, DONT, 0, IAC, DONT, 0}), Bytes({IAC, WONT, 0})},
      {"WONT of ours acknowledged", Bytes({IAC, WONT, 3}), Bytes({IAC, DONT, 3})},
      {"the server offering the COM port is refused", Bytes({IAC, WILL, 44}),
       Bytes({IAC, DONT, 44})},
      {"other commands are ignored", Bytes({IAC, 241, IAC, 249, 'x'}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetReader reader;
    std::string data;
    EXPECT_EQ(reader.Feed(c.from, data), c.answer);
    EXPECT_EQ(data, std::string(c.name).starts_with("other") ? "x" : "");
  }
}

TEST(Telnet, TheServersLineReportsAreReadAndLeaveTheDataAlone) {
  TelnetReader reader;
  std::string data;
  // SET-BAUDRATE answered 19200, a modem state with DSR and carrier, an
  // overlong subnegotiation, data around them.
  const std::string wire =
      Bytes({'O', IAC, SB, 44, 101, 0, 0, 0x4B, 0x00, IAC, SE, 'K', IAC, SB, 44, 107, 0xA0, IAC,
             SE}) +
      Bytes({IAC, SB, 44, 107}) + std::string(100, 'z') + Bytes({IAC, SE, '\r'});
  for (char c : wire) reader.Feed(std::string_view(&c, 1), data);
  EXPECT_EQ(data, "OK\r");
  EXPECT_EQ(reader.BaudRate(), 19200u);
  EXPECT_EQ(reader.ModemState(), 0xA0);
}

TEST(NetworkDevice, Names) {
  struct Case {
    const char* device;
    bool valid;
    bool rfc2217;
    std::string host;
    int port;
  };
  const Case cases[] = {
      {"tcp:raspberrypi:3333", true, false, "raspberrypi", 3333},
      {"rfc2217:192.168.1.5:2000", true, true, "192.168.1.5", 2000},
      {"tcp:[::1]:4000", true, false, "::1", 4000},
      {"tcp:::1:4000", false, false, "", 0},
      {"tcp:host", false, false, "", 0},
      {"tcp::4000", false, false, "", 0},
      {"tcp:host:0", false, false, "", 0},
      {"tcp:host:65536", false, false, "", 0},
      {"tcp:host:12x", false, false, "", 0},
      {"/dev/ttyUSB0", false, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    auto parsed = ParseNetworkDevice(c.device);
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (!parsed) continue;
    EXPECT_EQ(parsed->rfc2217, c.rfc2217);
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
  }
}

}  // namespace
}  // namespace kavlor::testing
