#pragma once
// The message stores of the simulated phone (3GPP TS 27.005, PDU mode):
// "SM" (the SIM) and "ME" (the phone), each message a PDU with its status.
// Commands: AT+CSMS, AT+CPMS, AT+CMGF, AT+CMGL, AT^SMGL (maker profile), AT+CMGR,
// AT+CMGD, AT+CMGS, AT+CMGW. Sent messages go to the outbox.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "sim/area.h"

namespace phonesim {

// TS 27.005 3.1 <stat> in PDU mode.
inline constexpr int kRecUnread = 0;
inline constexpr int kRecRead = 1;
inline constexpr int kStoUnsent = 2;
inline constexpr int kStoSent = 3;

struct StoredMessage {
  int Status = kRecUnread;
  std::string Pdu;  // upper-case hexadecimal, service-centre address first
};

struct MessageStore {
  std::string Code;  // "SM" or "ME"
  size_t Capacity = 0;
  std::map<int, StoredMessage> Messages;  // by index, from 1

  // The lowest free index; 0 when the store is full.
  int FreeIndex() const;
};

struct SentMessage {
  int Reference = 0;  // the <mr> answered to AT+CMGS
  std::string Pdu;    // as received, service-centre address first
};

class MessagesArea final : public Area {
 public:
  std::string_view Name() const override { return "messages"; }
  void Register(CommandTable& commands) override;
  void SeedState(Seed seed) override;
  void Save(std::vector<std::string>& lines) const override;
  bool Load(const std::vector<std::string>& lines) override;
  void ResetMemories() override;

  MessageStore Sm{"SM", 30, {}};
  MessageStore Me{"ME", 100, {}};
  std::vector<SentMessage> Outbox;
  // AT+CMGS answers +CMS ERROR: 500 once this many messages were sent (the
  // network refuses); -1: never.
  int RefuseSendAfter = -1;
  // AT+CMGS keeps its final answer back in HeldAnswers (a slow network); a
  // test releases it with SendUnsolicited.
  bool HoldSendAnswers = false;
  std::vector<std::string> HeldAnswers;

 private:
  MessageStore* StoreOf(const std::string& code);
  // The memories for reading/deleting and for writing/sending (AT+CPMS).
  std::string readMemory_ = "SM";
  std::string writeMemory_ = "SM";
  int nextReference_ = 1;
};

}  // namespace phonesim
