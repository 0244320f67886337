// The simulated phone's message stores, spoken to over its pty.
#include "sim/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "pty_client.h"

namespace phonesim {
namespace {

using testing::PhoneOnPty;

// Checks the simulated phone's message commands by talking to it as a client would and comparing
// the answers, framing included. Ask sends plain commands, Data the ones that wait for a PDU;
// where an answer cannot show the effect, a test reads or changes the MessagesArea directly.
// Expected counts build on the seeded stores, 8 messages in SM and 3 in ME, and on the commands
// before them, so the order within a test matters.
constexpr char kCtrlZ = 26;
constexpr char kEscape = 27;
// A submit to 123 holding "x" (11 octets after the empty centre).
const std::string kSubmit =
    "00"
    "1101038121F3000000"
    "0178";

struct Sim : PhoneOnPty {
  explicit Sim(Options options = {}) : PhoneOnPty(std::move(options)) {
    EXPECT_TRUE(started) << phone.Error();
    // Without echo an answer starts at its own \r\n and can be compared whole; CMEE=1 makes
    // failures come as numbers.
    Ask("ATE0");
    Ask("AT+CMEE=1");
  }
  MessagesArea& Area() {
    return *phone.WithPhone([](Phone& p) { return p.Get<MessagesArea>(); });
  }
  // Sends a data command, then the data once the prompt came.
  std::string Data(const std::string& command, const std::string& data, char end = kCtrlZ) {
    // Ask adds the CR. A command refused at once brings no prompt; its answer is returned and the
    // data stays unsent, since the phone is not waiting for it.
    std::string prompt = Ask(command);
    if (prompt != "\r\n> ") return prompt;
    client->Write(data + end);
    return client->ReadAnswer();
  }
};

// Every listed length is the TPDU's: the PDU less its service-centre part.
void ExpectLengthsMatch(const std::string& listing, const char* prefix) {
  // The backslash escapes the prefix's first character, as + and ^ both have a meaning in a regex.
  // Group 3 is the length, group 4 the PDU.
  const std::regex entry(std::string("\\") + prefix + ": (\\d+),(\\d),,(\\d+)\r\n([0-9A-F]+)\r\n");
  int count = 0;
  for (std::sregex_iterator it(listing.begin(), listing.end(), entry), end; it != end;
       ++it, ++count) {
    const std::string pdu = (*it)[4];
    const int centre = std::stoi(pdu.substr(0, 2), nullptr, 16);
    // The centre part is its length octet plus that many more. For kSubmit: 24 digits, centre 0,
    // so 24 - 2 = 22 = 11 * 2.
    EXPECT_EQ(std::stoi((*it)[3]) * 2, static_cast<int>(pdu.size()) - 2 * (centre + 1)) << pdu;
  }
  // A listing that matches nowhere would pass the loop unchecked.
  EXPECT_GT(count, 0);
}

TEST(SimMessages, StoresAreSelectedWithOrWithoutQuotes) {
  Sim sim;
  EXPECT_EQ(sim.Ask("AT+CPMS=?"),
            "\r\n+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT+CPMS=ME"), "\r\n+CPMS: 3,100,8,30,8,30\r\n\r\nOK\r\n");
  // Naming two stores moves the third as well: it was SM in the answer above and is ME now.
  EXPECT_EQ(sim.Ask("AT+CPMS=\"SM\",\"ME\""), "\r\n+CPMS: 8,30,3,100,3,100\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT+CPMS?"), "\r\n+CPMS: \"SM\",8,30,\"ME\",3,100,\"ME\",3,100\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT+CPMS=\"BM\""), "\r\n+CMS ERROR: 302\r\n");
  EXPECT_EQ(sim.Ask("AT+CMGF=0"), "\r\nOK\r\n");
}

TEST(SimMessages, ListingMarksReadButTheMakersListingDoesNot) {
  Sim sim;
  const std::string all = sim.Ask("AT^SMGL=4");
  ExpectLengthsMatch(all, "^SMGL");
  EXPECT_NE(all.find("^SMGL: 2,0,,47\r\n"), std::string::npos);
  EXPECT_EQ(sim.Ask("AT^SMGL=0").find("^SMGL: 2,0,,"), 2u);  // still unread
  const std::string listed = sim.Ask("AT+CMGL=4");
  ExpectLengthsMatch(listed, "+CMGL");
  // The listing that marks message 6 read still shows it as unread.
  EXPECT_NE(listed.find("+CMGL: 6,0,,119\r\n"), std::string::npos);
  EXPECT_EQ(sim.Ask("AT+CMGL=0"), "\r\nOK\r\n");  // now read
  EXPECT_EQ(sim.Ask("AT+CMGL=5"), "\r\n+CMS ERROR: 304\r\n");

  Options generic;
  generic.PhoneProfile = Profile::kGeneric;
  Sim modem(generic);
  EXPECT_EQ(modem.Ask("AT^SMGL=4"), "\r\nERROR\r\n");
  ExpectLengthsMatch(modem.Ask("AT+CMGL=4"), "+CMGL");
}

TEST(SimMessages, WrittenMessageIsStoredAndListedEscapeStoresNothing) {
  Sim sim;
  // Ask adds a second CR here, which must spoil neither the prompt nor the PDU.
  EXPECT_EQ(sim.Data("AT+CMGW=11\r", kSubmit), "\r\n+CMGW: 9\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT+CMGR=9"), "\r\n+CMGR: 2,,11\r\n" + kSubmit + "\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.Data("AT+CMGW=11", kSubmit, kEscape), "\r\nOK\r\n");
  EXPECT_EQ(sim.Data("AT+CMGW=12", kSubmit), "\r\n+CMS ERROR: 304\r\n");    // wrong length
  EXPECT_EQ(sim.Data("AT+CMGW=11,0", kSubmit), "\r\n+CMS ERROR: 304\r\n");  // a submit as received
  EXPECT_EQ(sim.Area().Sm.Messages.size(), 9u);

  // Nine messages now fill the store, so the refusal comes in place of the prompt.
  sim.phone.WithPhone([](Phone& p) { p.Get<MessagesArea>()->Sm.Capacity = 9; });
  EXPECT_EQ(sim.Ask("AT+CMGW=11"), "\r\n+CMS ERROR: 322\r\n");
}

TEST(SimMessages, SentMessagesGoToTheOutboxUntilTheNetworkRefuses) {
  Sim sim;
  EXPECT_EQ(sim.Data("AT+CMGS=11", kSubmit), "\r\n+CMGS: 1\r\n\r\nOK\r\n");
  // The limit also counts the message sent before it was set: the second passes, the third is
  // refused.
  sim.phone.WithPhone([](Phone& p) { p.Get<MessagesArea>()->RefuseSendAfter = 2; });
  EXPECT_EQ(sim.Data("AT+CMGS=11", kSubmit), "\r\n+CMGS: 2\r\n\r\nOK\r\n");
  EXPECT_EQ(sim.Data("AT+CMGS=11", kSubmit), "\r\n+CMS ERROR: 500\r\n");
  EXPECT_EQ(sim.Data("AT+CMGS=12", kSubmit), "\r\n+CMS ERROR: 304\r\n");
  const MessagesArea& area = sim.Area();
  ASSERT_EQ(area.Outbox.size(), 2u);
  EXPECT_EQ(area.Outbox[1].Pdu, kSubmit);
  EXPECT_EQ(area.Outbox[1].Reference, 2);
}

TEST(SimMessages, DeletingByIndexAndByFlag) {
  Sim sim;
  EXPECT_EQ(sim.Ask("AT+CMGD=2"), "\r\nOK\r\n");
  EXPECT_EQ(sim.Ask("AT+CMGD=2"), "\r\n+CMS ERROR: 321\r\n");
  EXPECT_EQ(sim.Ask("AT+CPMS=ME"), "\r\n+CPMS: 3,100,7,30,7,30\r\n\r\nOK\r\n");
  // The flag overrides index 1: two of three messages go, and just from ME, the store selected
  // above.
  EXPECT_EQ(sim.Ask("AT+CMGD=1,2"), "\r\nOK\r\n");  // read and sent go, unsent stays
  ASSERT_EQ(sim.Area().Me.Messages.size(), 1u);
  EXPECT_EQ(sim.Area().Me.Messages.begin()->second.Status, kStoUnsent);
  EXPECT_EQ(sim.Area().Sm.Messages.size(), 7u);
}

TEST(SimMessages, StateFileKeepsStoresAndOutbox) {
  const std::string path = ::testing::TempDir() + "sim_messages_state.txt";
  {
    Sim sim;
    sim.Data("AT+CMGS=11", kSubmit);
    sim.Ask("AT+CMGD=1");
    std::string error;
    ASSERT_TRUE(sim.phone.SaveState(path, error)) << error;
  }
  Options options;
  options.StatePath = path;
  Sim loaded(options);
  EXPECT_EQ(loaded.Area().Sm.Messages.size(), 7u);
  EXPECT_EQ(loaded.Area().Me.Messages.size(), 3u);
  ASSERT_EQ(loaded.Area().Outbox.size(), 1u);
  EXPECT_EQ(loaded.Area().Outbox[0].Pdu, kSubmit);

  MessagesArea area;
  EXPECT_FALSE(area.Load({"message SM 31 1 " + kSubmit}));  // beyond the capacity
  // 0A announces 10 octets of centre, but one follows.
  EXPECT_FALSE(area.Load({"message SM 1 1 0A11"}));         // not a PDU
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace phonesim
