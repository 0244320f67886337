// Short messages over the real channel against the simulated phone's stores.
#include "services/sms.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "integration/phone_fixture.h"
#include "link/trace.h"
#include "sim/messages.h"

namespace kavlor::testing {
namespace {

// The seeded three-part message (SM 4, 3, 5 hold parts 1, 2, 3).
const Text kLongText =
    "Ahoj, posilam slibeny popis cesty. Z nadrazi pujdes rovne az ke kostelu, tam zahnes doleva a "
    "po "
    "sto metrech uvidis zluty dum s cislem 12. Zazvon na Novakovi, ja prijdu dolu. Kdyby bylo "
    "zavreno, "
    "zavolej mi na mobil, jsem doma cely den. Vezmi si s sebou destnik, prsi jen rano. Cekam te v "
    "sobotu ve dve odpoledne, nezapomen na klic od sklepa a na tu knihu, co jsem ti pujcil.";

// Runs the reading, deleting, storing and sending of short messages against the simulator and
// checks both ends: the list, errors and command log on this side, the PDUs and stores on the
// phone's. Area opens the phone's message stores, so a test can remove a message behind the link's
// back, set a limit or fetch what arrived, and Decode turns a fetched PDU back into a message. The
// tests count on the seeded positions: SM starts with 8 messages and a newly stored one lands at
// 9.
class SmsTest : public PhoneTest {
 protected:
  // Hands on whatever the callback returns. The callbacks here return by value, so tests hold
  // copies and not references into the phone's stores.
  template <typename F>
  decltype(auto) Area(F&& access) {
    return phone().WithPhone(
        [&](phonesim::Phone& p) { return access(*p.Get<phonesim::MessagesArea>()); });
  }
  std::vector<std::string> Outbox() {
    return Area([](phonesim::MessagesArea& a) {
      std::vector<std::string> pdus;
      for (const auto& sent : a.Outbox) pdus.push_back(sent.Pdu);
      return pdus;
    });
  }
  static ReceivedMessage Decode(const std::string& pdu) {
    // The first two hexadecimal digits give the length of the service centre part in octets,
    // without themselves. The length passed on counts the digits after that part: 00 takes 2
    // digits off the total, 07 takes off 16.
    const int centre = std::stoi(pdu.substr(0, 2), nullptr, 16);
    return NewReceived(2, 0, kSmsMemorySM, pdu, static_cast<int>(pdu.size()) - 2 * (centre + 1));
  }
  // The pointer leads into the list itself, so look the message up again after a call that changes
  // the list.
  static const ReceivedMessage* Find(const SmsList& messages, int memory, int index) {
    for (const ReceivedMessage& m : messages) {
      if (m.Memory == memory && m.Index == index) return &m;
    }
    return nullptr;
  }
  SmsList list;
};

TEST_F(SmsTest, ReadsBothMemoriesAndJoinsTheThreePartMessage) {
  ASSERT_TRUE(Ready());
  ReadAllSms(link(), list);
  EXPECT_EQ(phone().Commands(),
            (std::vector<std::string>{"AT+CPMS=?", "AT+CPMS=\"ME\"", "AT^SMGL=4", "AT+CPMS=\"SM\"",
                                      "AT^SMGL=4"}));
  EXPECT_TRUE(ui.Errors.empty());
  ASSERT_EQ(list.Size(), 9u);  // 8 in SM less the 2 joined continuations, 3 in ME

  const ReceivedMessage* joined = Find(list, kSmsMemorySM, 4);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->JoinedText, kLongText);
  // The parts stand in the order of the text, not of their positions, and deletion follows this
  // order.
  EXPECT_EQ(joined->Parts,
            (std::vector<SmsPartRef>{{kSmsMemorySM, 4}, {kSmsMemorySM, 3}, {kSmsMemorySM, 5}}));
  EXPECT_EQ(MessageStateText(*joined), " SM  EMS");
  EXPECT_EQ(Find(list, kSmsMemorySM, 3), nullptr);

  EXPECT_EQ(Find(list, kSmsMemorySM, 6)->JoinedText,
            Utf8ToCp1250("Příliš žluťoučký kůň úpěl ďábelské ódy. Čau, Řehoř"));
  EXPECT_TRUE(Find(list, kSmsMemorySM, 7)->Flash);
  EXPECT_EQ(MessageFlagsText(*Find(list, kSmsMemorySM, 8), true), " potv");
  EXPECT_EQ(Find(list, kSmsMemoryME, 3)->Address, "Banka");
  const ReceivedMessage* unsent = Find(list, kSmsMemoryME, 1);
  EXPECT_EQ(unsent->Status, 2);
  EXPECT_EQ(unsent->Address, "+420601234567");
  EXPECT_EQ(unsent->JoinedText, "Koupit mleko a chleba");
  EXPECT_EQ(Find(list, kSmsMemorySM, 2)->TimeStampText, "15.3.2025 9:05:00");
  // Listed without marking as read.
  EXPECT_EQ(Area([](phonesim::MessagesArea& a) { return a.Sm.Messages.at(2).Status; }), 0);
}

TEST_F(SmsTest, WithoutTheExtensionsTheStandardListingIsUsed) {
  ASSERT_TRUE(Ready(phonesim::Profile::kGeneric));
  ReadAllSms(link(), list);
  EXPECT_EQ(phone().Commands(),
            (std::vector<std::string>{"AT+CPMS=?", "AT+CPMS=\"ME\"", "AT+CMGL=4", "AT+CPMS=\"SM\"",
                                      "AT+CMGL=4"}));
  EXPECT_EQ(list.Size(), 9u);
  EXPECT_TRUE(ui.Errors.empty());
}

TEST_F(SmsTest, DeletingAJoinedMessageDeletesEachPartOnce) {
  ASSERT_TRUE(Ready());
  ReadAllSms(link(), list);
  phone().ClearCommands();
  // DeleteMessage wants a position in the list, not the phone's index; the subtraction gets it
  // from the pointer that Find returned.
  const size_t position = static_cast<size_t>(Find(list, kSmsMemorySM, 4) - &list[0]);
  EXPECT_TRUE(DeleteMessage(link(), list, position));
  // Each part carries its own memory, so the memory is selected before every delete. One record
  // leaves the list, 9 to 8, but three messages leave SM, 8 to 5.
  EXPECT_EQ(phone().Commands(),
            (std::vector<std::string>{"AT+CPMS=\"SM\"", "AT+CMGD=4", "AT+CPMS=\"SM\"", "AT+CMGD=3",
                                      "AT+CPMS=\"SM\"", "AT+CMGD=5"}));
  EXPECT_EQ(list.Size(), 8u);
  EXPECT_EQ(Find(list, kSmsMemorySM, 4), nullptr);
  EXPECT_EQ(Area([](phonesim::MessagesArea& a) { return a.Sm.Messages.size(); }), 5u);
}

TEST_F(SmsTest, ContinuationWithoutItsFirstPartCanBeReadAndDeleted) {
  ASSERT_TRUE(Ready());
  Area([](phonesim::MessagesArea& a) { return a.Sm.Messages.erase(4); });
  ReadAllSms(link(), list);
  const ReceivedMessage* rest = Find(list, kSmsMemorySM, 3);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->PartNumber, 2);
  // A part of a joined 7-bit message holds 153 characters, as its header takes the room of 7 out
  // of 160. Without part 1 the text therefore starts at offset 153.
  EXPECT_EQ(rest->JoinedText, kLongText.substr(153));
  EXPECT_EQ(rest->Parts, (std::vector<SmsPartRef>{{kSmsMemorySM, 3}, {kSmsMemorySM, 5}}));

  // A part gone behind our back: the phone refuses it, the record stays
  // with what is left to delete.
  Area([](phonesim::MessagesArea& a) { return a.Sm.Messages.erase(5); });
  EXPECT_FALSE(DeleteMessage(link(), list, static_cast<size_t>(rest - &list[0])));
  // Part 3 was deleted before the phone refused 5, so the record is still found under index 3 but
  // lists only 5. The lookup is repeated because the deletion worked on the list that the old
  // pointer led into.
  rest = Find(list, kSmsMemorySM, 3);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->Parts, (std::vector<SmsPartRef>{{kSmsMemorySM, 5}}));
  EXPECT_EQ(ui.Errors, (std::vector<std::string>{"Chyba při provádění příkazu"}));
}

TEST_F(SmsTest, StoringWritesTheCommandWithTwoCarriageReturnsThenTheHex) {
  ASSERT_TRUE(Ready());
  std::ostringstream record;
  LinkTrace trace(record);
  link().SetTrace(&trace);
  const SmsOptions options{.ValidityMinutes = 4320};
  ASSERT_TRUE(SendOrStoreSms(link(), false, "Ahoj", "+420000000001", "+420000000002", options));
  link().SetTrace(nullptr);
  // The length leaves out the service centre part and counts octets: 1 for the type, 1 for the
  // reference, 8 for the address, 3 for protocol, coding and validity, 1 for the text length and 4
  // for "Ahoj" packed into 7-bit characters, 18 together.
  EXPECT_EQ(phone().Commands(), (std::vector<std::string>{"AT+CMGW=18"}));
  EXPECT_NE(record.str().find("> AT+CMGW=18\\r\\r\n"), std::string::npos) << record.str();
  EXPECT_NE(record.str().find("> \\x1A\n"), std::string::npos);
  EXPECT_TRUE(ui.Errors.empty());
  const std::string stored =
      Area([](phonesim::MessagesArea& a) { return a.Sm.Messages.at(9).Pdu; });
  const ReceivedMessage m = Decode(stored);
  EXPECT_EQ(m.MessageType, 1);
  EXPECT_EQ(m.Address, "+420000000001");
  EXPECT_EQ(m.Body, "Ahoj");
  EXPECT_EQ(m.ValidityDays, 3);
}

TEST_F(SmsTest, NumbersThatAreNotNumbersAreRefusedUnsent) {
  ASSERT_TRUE(Ready());
  for (const char* number : {"+420601;AT+CPBW=1,\"666\"", "ABCDEF"}) {
    EXPECT_FALSE(SendOrStoreSms(link(), true, "Ahoj", number, "", {}));
    EXPECT_FALSE(SendOrStoreSms(link(), true, "Ahoj", "+420601234567", number, {}));
  }
  EXPECT_TRUE(phone().Commands().empty());
  // Two bad numbers, each tried in both address arguments, give four errors; index 1 is the first
  // number in the second place.
  ASSERT_EQ(ui.Errors.size(), 4u);
  EXPECT_EQ(ui.Errors[1], "Číslo obsahuje nepovolený znak: +420601;AT+CPBW=1,\"666\"");
  // Blanks and separators are no digits.
  ASSERT_TRUE(SendOrStoreSms(link(), false, "Ahoj", "+420 601-234/567", "", {}));
  const std::string stored =
      Area([](phonesim::MessagesArea& a) { return a.Sm.Messages.at(9).Pdu; });
  EXPECT_EQ(Decode(stored).Address, "+420601234567");
}

TEST_F(SmsTest, LongMessageIsSentInNumberedPartsWrittenInPieces) {
  ASSERT_TRUE(Ready());
  std::ostringstream record;
  LinkTrace trace(record);
  link().SetTrace(&trace);
  const Text text = Text(1000, 'a');
  ASSERT_TRUE(SendOrStoreSms(link(), true, text, "+420601234567", "", {}));
  link().SetTrace(nullptr);
  const std::vector<std::string> sent = Outbox();
  // At 153 characters a part, six parts carry 918 of the 1000 and a seventh the last 82.
  ASSERT_EQ(sent.size(), 7u);
  Text joined;
  for (size_t i = 0; i < sent.size(); ++i) {
    const ReceivedMessage m = Decode(sent[i]);
    EXPECT_EQ(m.Reference, Decode(sent[0]).Reference);
    EXPECT_EQ(m.PartNumber, i + 1);
    EXPECT_EQ(m.TotalParts, 7);
    joined += m.Body;
  }
  EXPECT_EQ(joined, text);
  // No piece of hexadecimal is longer than 202 digits.
  std::istringstream lines(record.str());
  for (std::string line; std::getline(lines, line);) {
    // Without a service centre the PDU begins with 00, which picks these lines out of the trace.
    // The 2 taken off below is the "> " in front.
    if (line.rfind("> 00", 0) == 0) {
      EXPECT_LE(line.size() - 2, 202u) << line;
    }
  }
  EXPECT_TRUE(ui.Errors.empty());
}

TEST_F(SmsTest, RefusedPartStopsTheRest) {
  ASSERT_TRUE(Ready());
  Area([](phonesim::MessagesArea& a) { return a.RefuseSendAfter = 1; });
  EXPECT_FALSE(SendOrStoreSms(link(), true, Text(400, 'b'), "+420601234567", "", {}));
  const std::vector<std::string> commands = phone().Commands();
  // 400 characters need three parts of 153, 153 and 94. The phone takes the first and refuses the
  // second, so the third is never announced. Both commands are equal because both parts are full
  // and so have the same length.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], commands[1]);
  EXPECT_EQ(commands[0].rfind("AT+CMGS=", 0), 0u);
  EXPECT_EQ(Outbox().size(), 1u);
  EXPECT_EQ(ui.Errors, (std::vector<std::string>{"Chyba při provádění příkazu"}));
}

TEST_F(SmsTest, WithoutThePromptNothingIsSent) {
  ASSERT_TRUE(Ready());
  phone().ChangeSwitches([](phonesim::Switches& s) { s.DropPrompt = true; });
  EXPECT_FALSE(SendOrStoreSms(link(), true, "Ahoj", "+420601234567", "", {}));
  // Let the phone finish its input first, or an empty outbox could just mean that it was looked at
  // too early.
  phone().WaitIdle();
  EXPECT_TRUE(Outbox().empty());
  EXPECT_EQ(ui.Errors, (std::vector<std::string>{"Timeout"}));
  // The phone is usable again: the next command runs after the
  // re-initialisation the time-out asked for.
  phone().ChangeSwitches([](phonesim::Switches& s) { s.DropPrompt = false; });
  EXPECT_TRUE(SendOrStoreSms(link(), true, "Ahoj", "+420601234567", "", {}));
  EXPECT_EQ(Outbox().size(), 1u);
}

TEST_F(SmsTest, FullMemoryRefusesTheStore) {
  ASSERT_TRUE(Ready());
  // SM already holds 8 messages, so this capacity leaves no room for another.
  Area([](phonesim::MessagesArea& a) { return a.Sm.Capacity = 8; });
  EXPECT_FALSE(SendOrStoreSms(link(), false, "Ahoj", "+420601234567", "", {}));
  EXPECT_EQ(Area([](phonesim::MessagesArea& a) { return a.Sm.Messages.size(); }), 8u);
  EXPECT_EQ(ui.Errors, (std::vector<std::string>{"Chyba při provádění příkazu"}));
}

// A user interface whose every yield can run a step of the test.
class StepUi final : public LinkUi {
 public:
  void ShowError(const Text& text) override { Errors.push_back(Cp1250ToUtf8(text)); }
  void ShowNotice(const Text&) override {}
  void ShowProgress(const Text&) override {}
  void Yield() override {
    // The callback is still unset while the link connects, and calling an empty std::function
    // would throw.
    if (OnYield) OnYield();
  }
  std::function<void()> OnYield;
  std::vector<std::string> Errors;
};

// The network takes 10 s to confirm: a message that leaves must not be
// reported as failed, or the user sends it again.
TEST_F(SmsTest, SlowNetworkAnswerIsAwaited) {
  ASSERT_TRUE(StartPhone());
  StepUi stepUi;
  FakeClock stepClock{10, 10};
  // The fixture's own link reports to its recording interface and stays unconnected here. This one
  // uses the stepping interface and clock, which are declared before it because it keeps using
  // them until it is destroyed.
  PhoneLink slowLink(MakeSystemSerialPort(), stepUi, stepClock);
  slowLink.Device = phone().DevicePath();
  ASSERT_TRUE(slowLink.EnsureConnected());
  Area([](phonesim::MessagesArea& a) { return a.HoldSendAnswers = true; });
  int64_t heldSince = -1;
  stepUi.OnYield = [&] {
    const std::vector<std::string> held =
        Area([](phonesim::MessagesArea& a) { return a.HeldAnswers; });
    if (held.empty()) return;
    // Time runs from the first yield that finds a held answer, and 1000 hundredths make the 10 s.
    if (heldSince < 0) heldSince = stepClock.NowCentis();
    if (stepClock.NowCentis() - heldSince < 1000) return;
    // The store is emptied before the answer goes out, so later yields return early and do not
    // send it twice. The comma gives the callback a value to return.
    Area([](phonesim::MessagesArea& a) { return a.HeldAnswers.clear(), 0; });
    phone().SendUnsolicited(held[0]);
    phone().SendUnsolicited("OK");
  };
  EXPECT_TRUE(SendOrStoreSms(slowLink, true, "Ahoj", "+420601234567", "", {}));
  EXPECT_GE(stepClock.NowCentis() - heldSince, 1000);
  EXPECT_TRUE(stepUi.Errors.empty());
  slowLink.Disconnect();
}

}  // namespace
}  // namespace kavlor::testing
