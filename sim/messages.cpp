// The message stores of the simulated phone. The simulator parses only what
// a phone must check of a submitted PDU (TS 23.040 9.2.2.2): the lengths and
// the message type; the seeded PDUs are hexadecimal literals checked with an
// independent codec.
#include "sim/messages.h"

#include <optional>

namespace phonesim {
namespace {

// TS 27.005 3.2.5 <err> for a network that refuses a message.
constexpr int kCmsNetworkRefused = 500;
// Largest TPDU of TS 23.040 (SMS-SUBMIT with 140 octets of user data).
constexpr int64_t kMaxTpduLength = 164;

// A row of the demo table. SeedState uses the result of StoreOf(memory) unchecked, so memory must
// be "SM" or "ME", and pdu must pass TpduLength because the listing commands dereference its
// result.
struct Seeded {
  const char* memory;
  int index;
  int status;
  const char* pdu;
};

// The demo phone: read and unread deliveries, a three-part message (its
// parts stored out of order, 8-bit reference 42), a UCS2 Czech delivery, a
// flash message (TP-DCS 0x10), a delivery with a status report indication,
// an unsent and a sent stored message (the sent one requested a report), and
// a delivery from an alphanumeric sender.
constexpr Seeded kDemoMessages[] = {
    {"SM", 1, kRecRead,
     "0791246030500200040C912460204365870000523041812470401841F45BCD02E9D37479186407C560A03A68"
     "9D76877F"},
    {"SM", 2, kRecUnread,
     "0791246030500200040C9124603054769800005230519050004020D637BBAC06B5D320B8FC3D4FB759207519"
     "447F83C87576599FA6975D"},
    {"SM", 3, kRecRead,
     "0791246030500200440C91246020436587000052306102110340A00500032A0302DEF6340BA40E83E0F2B49A"
     "5C0791DFECBA0BB424E7C5799038CF7E83F461BBBCEC7EB340FAB0FDCD2EAB41ED34C81D06B5DFE2349B0552"
     "CFCB6D10F9DD0E83C665761E442EBB5D206B59DF4E83E669D01C342F8BDF7510B93CA7BBD36B16082E9FA741"
     "EAB21B240FBBDF2ED0B0BC0EB741F432C80E9ABFC56F7A1D642F83C8F632E84D86BFD9"},
    {"SM", 4, kRecRead,
     "0791246030500200440C91246020436587000052306102110340A00500032A030182E8B79A0582BFE76976B8"
     "0D9AB3D3E2B23B0F82BFE1E939685C9ED3F32E9016E40E93E5617D1A04AFABC9E53948FEB6BBCBA0B01EB42E"
     "83D6EF39BDCCAEB340F4701BA40FA3DDE53988FC6697ED615018047F83E6F437A85DA6CBCB6334A86E4F93D3"
     "73909E5DA7E741E47A1B34078DD37376B90D8AC95C206D586F7FBB41EE30C8F9B687D7"},
    {"SM", 5, kRecRead,
     "0791246030500200440C912460204365870000523061021103404A0500032A0303CA647799057297F561F8BB"
     "5D7683DC61D09A9D1E83DE64D07CCD2EC3C3A030C81D06D1EBA0B53B8DAEB340E337483D2FB741F434085E57"
     "8FD36C17"},
    {"SM", 6, kRecUnread,
     "0791246030500200040C91246040658709000852307170030040640050015900ED006C006901610020017E00"
     "6C00750165006F0075010D006B00FD0020006B016F0148002000FA0070011B006C0020010F00E10062006500"
     "6C0073006B00E9002000F300640079002E0020010C00610075002C0020015800650068006F0159"},
    {"SM", 7, kRecRead,
     "0791246030500200040C912460507698100010523081210000401BD0B7FE2DD781F469BA3C0C7A93E7F4B07D"
     "1D06D9DFE47C08"},
    {"SM", 8, kRecRead,
     "0791246030500200240C9124602043658700005230912251544017C4B73CAC4FB341EA79B90DB283E06F7998"
     "BCAEBB00"},
    {"ME", 1, kStoUnsent, "0011000C912460103254760000A915CB771D9EA683DAECF2FA0D0A83C66876591C06"},
    {"ME", 2, kStoSent,
     "00312C0C912460204365870000A91E50795A4DAE83ECA0184E0783B140F037DD2E2783E0F2F73CDD7601"},
    {"ME", 3, kRecRead,
     "07912460305002000409D0C2B07B1D060000523002800000401EDAFA9C1EA697D7207718541FD3EB3A504C06"
     "9AD16A2CDB0DB41C03"},
};

// Drops line ends and spaces after the PDU, which a client may send before Ctrl-Z. Only the end is
// trimmed; the rest is passed on as received.
std::string TrimData(std::string_view data) {
  while (!data.empty() && (data.back() == '\r' || data.back() == '\n' || data.back() == ' ')) {
    data.remove_suffix(1);
  }
  return std::string(data);
}

// The TPDU length of a PDU with its service-centre address; nullopt when the
// hexadecimal or the centre's length octet is wrong.
std::optional<int64_t> TpduLength(std::string_view pdu) {
  std::optional<std::string> octets = FromHex(pdu);
  if (!octets || octets->empty()) return std::nullopt;
  const size_t centre = static_cast<unsigned char>((*octets)[0]);
  // The "+ 2" asks for the length octet, the centre's octets and at least one octet of TPDU, the
  // one MessageType reads. With a first octet of 7, fewer than 9 octets are refused, and 30 octets
  // give a TPDU length of 30 - 7 - 1 = 22.
  if (centre > 11 || octets->size() < centre + 2) return std::nullopt;
  return static_cast<int64_t>(octets->size() - centre - 1);
}

// The message type (TS 23.040 9.2.3.1) of a PDU whose length checked out.
int MessageType(std::string_view pdu) {
  // FromHex is dereferenced unchecked, so TpduLength must have accepted the PDU first. The octet
  // after the centre address holds the type in its low two bits: 0x11 gives 1, a submit, and 0x04
  // gives 0, a deliver.
  const std::string octets = *FromHex(pdu);
  return static_cast<unsigned char>(octets[static_cast<unsigned char>(octets[0]) + 1]) & 3;
}

bool ValidStatus(int64_t status) {
  return status >= kRecUnread && status <= kStoSent;
}

// AT+CMGL=<stat> / AT^SMGL=<stat>: 4 lists all.
Final ListMessages(Exchange& x, MessageStore& store, bool markRead) {
  const Params p = x.Parameters();
  // Without a parameter the unread messages are listed. A parameter that is no number becomes -1
  // and is refused by the range check below.
  const int64_t wanted = p.Has(0) ? p.NumberOr(0, -1) : kRecUnread;
  if (!p.Valid() || wanted < 0 || wanted > 4) return Final::Cms(kCmsInvalidPduParameter);
  for (auto& [index, message] : store.Messages) {
    if (wanted != 4 && message.Status != wanted) continue;
    // The length is dereferenced unchecked, which relies on stored PDUs having passed TpduLength.
    // AT+CMGW and Load see to that before they store one.
    x.Line(x.Cmd().Name + ": " + std::to_string(index) + "," + std::to_string(message.Status) +
           ",," + std::to_string(*TpduLength(message.Pdu)));
    x.Line(message.Pdu);
    // Marked only after its line was written, so the answer still shows the message as unread and
    // the next listing shows it as read. The loop binds by reference, otherwise the change would
    // be lost with a copy.
    if (markRead && message.Status == kRecUnread) message.Status = kRecRead;
  }
  return Final::Ok();
}

}  // namespace

// Finds the lowest unused index, counting from 1, so gaps are filled first: with 1 and 3 in use
// the result is 2. Zero means that the store is full.
int MessageStore::FreeIndex() const {
  for (int index = 1; index <= static_cast<int>(Capacity); ++index) {
    if (!Messages.count(index)) return index;
  }
  return 0;
}

// The match is exact, upper case included. The pointer leads to a member of this area, and nullptr
// stands for an unknown code.
MessageStore* MessagesArea::StoreOf(const std::string& code) {
  if (code == "SM") return &Sm;
  if (code == "ME") return &Me;
  return nullptr;
}

// Listing, reading and deleting use the read memory, AT+CMGW the write memory. The handlers
// dereference StoreOf of these names without a check, so both may hold only codes that StoreOf
// knows.
void MessagesArea::ResetMemories() {
  readMemory_ = "SM";
  writeMemory_ = "SM";
}

// Many handlers capture this, so the area has to outlive the command table. Those added without a
// form are called for several forms and tell them apart by x.Cmd().Form.
void MessagesArea::Register(CommandTable& commands) {
  // AT+CSMS=0 (TS 27.005 3.2.1): phase 2 messaging, the only service;
  // <mt>,<mo>,<bm> are all supported.
  commands.Add("+CSMS", CommandForm::kTest, Answering([] { return "+CSMS: (0)"; }));
  commands.Add("+CSMS", CommandForm::kQuery, Answering([] { return "+CSMS: 0,1,1,1"; }));
  commands.Add("+CSMS", CommandForm::kSet, [](Exchange& x) {
    // A missing or non-numeric service becomes -1 and is refused, and the count refuses extra
    // parameters such as "0,1".
    if (x.Parameters().NumberOr(0, -1) != 0 || x.Parameters().Count() != 1)
      return Final::Cms(kCmsOperationNotSupported);
    x.Line("+CSMS: 1,1,1");
    return Final::Ok();
  });

  // AT+CPMS=<mem1>[,<mem2>[,<mem3>]] (TS 27.005 3.2.2); the quotes may be
  // left out, as many phones accept.
  commands.Add("+CPMS", [this](Exchange& x) {
    // Messages held and places in all: 3 messages in a store of 20 give "3,20".
    auto usage = [](const MessageStore& s) {
      return std::to_string(s.Messages.size()) + "," + std::to_string(s.Capacity);
    };
    switch (x.Cmd().Form) {
      case CommandForm::kTest:
        x.Line("+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")");
        return Final::Ok();
      case CommandForm::kQuery: {
        const MessageStore& read = *StoreOf(readMemory_);
        const MessageStore& write = *StoreOf(writeMemory_);
        // The third memory, for received messages, is not kept separately; the write memory is
        // reported in its place.
        x.Line("+CPMS: " + Quoted(read.Code) + "," + usage(read) + "," + Quoted(write.Code) + "," +
               usage(write) + "," + Quoted(write.Code) + "," + usage(write));
        return Final::Ok();
      }
      case CommandForm::kAction:
        return Final::Error();
      case CommandForm::kSet:
        break;
    }
    const Params p = x.Parameters();
    if (!p.Valid() || p.Count() == 0 || p.Count() > 3) return Final::Cms(kCmsOperationNotAllowed);
    // All names are checked before one is assigned, so a command with a wrong second name leaves
    // both memories as they were. A third name is checked too, but not stored.
    for (size_t i = 0; i < p.Count(); ++i) {
      if (!StoreOf(p.Text(i))) return Final::Cms(kCmsOperationNotAllowed);
    }
    readMemory_ = p.Text(0);
    // When the second name is left out, the write memory stays as selected before.
    if (p.Has(1)) writeMemory_ = p.Text(1);
    const MessageStore& read = *StoreOf(readMemory_);
    const MessageStore& write = *StoreOf(writeMemory_);
    x.Line("+CPMS: " + usage(read) + "," + usage(write) + "," + usage(write));
    return Final::Ok();
  });

  // AT+CMGF=0: PDU mode, the only one this phone has.
  commands.Add("+CMGF", [](Exchange& x) {
    switch (x.Cmd().Form) {
      case CommandForm::kTest:
        x.Line("+CMGF: (0)");
        return Final::Ok();
      case CommandForm::kQuery:
        x.Line("+CMGF: 0");
        return Final::Ok();
      default:
        break;
    }
    // Reached by the set and the action form. Without a parameter the value is -1, so a bare
    // AT+CMGF is refused like any mode other than 0.
    return x.Parameters().NumberOr(0, -1) == 0 ? Final::Ok()
                                               : Final::Cms(kCmsOperationNotSupported);
  });

  // AT+CMGL=<stat> lists and marks unread messages as read; AT^SMGL=<stat>
  // (maker profile) lists without marking.
  auto list = [this](bool markRead) {
    return [this, markRead](Exchange& x) {
      if (x.Cmd().Form == CommandForm::kTest) {
        x.Line(x.Cmd().Name + ": (0-4)");
        return Final::Ok();
      }
      if (x.Cmd().Form == CommandForm::kQuery) return Final::Error();
      // The store is looked up at each call and not when the handler is made, so a listing follows
      // the latest AT+CPMS.
      return ListMessages(x, *StoreOf(readMemory_), markRead);
    };
  };
  commands.Add("+CMGL", list(true));
  commands.Add("^SMGL", CommandForm::kSet, list(false));
  commands.Add("^SMGL", CommandForm::kAction, list(false));

  // AT+CMGR=<index> -> +CMGR: <stat>,,<length> and the PDU.
  commands.Add("+CMGR", [this](Exchange& x) {
    if (x.Cmd().Form == CommandForm::kTest) return Final::Ok();
    MessageStore& store = *StoreOf(readMemory_);
    // A missing or non-numeric index becomes -1. Stores count from 1, so it is not found and gets
    // the same error as an empty position.
    auto found = store.Messages.find(static_cast<int>(x.Parameters().NumberOr(0, -1)));
    if (x.Cmd().Form != CommandForm::kSet || found == store.Messages.end()) {
      return Final::Cms(kCmsInvalidMemoryIndex);
    }
    StoredMessage& message = found->second;
    x.Line("+CMGR: " + std::to_string(message.Status) + ",," +
           std::to_string(*TpduLength(message.Pdu)));
    x.Line(message.Pdu);
    // As in a listing, the status changes after the answer, so the first reading still reports the
    // message as unread.
    if (message.Status == kRecUnread) message.Status = kRecRead;
    return Final::Ok();
  });

  // AT+CMGD=<index>[,<delflag>] (TS 27.005 3.5.4): flag 1 deletes every
  // read message, 2 also the sent, 3 also the unsent, 4 all.
  commands.Add("+CMGD", [this](Exchange& x) {
    MessageStore& store = *StoreOf(readMemory_);
    if (x.Cmd().Form == CommandForm::kTest) {
      std::string indices;
      // Lists the occupied positions: messages at 1 and 3 give "(1,3)", and an empty store gives
      // "()".
      for (const auto& entry : store.Messages)
        indices += (indices.empty() ? "" : ",") + std::to_string(entry.first);
      x.Line("+CMGD: (" + indices + "),(0-4)");
      return Final::Ok();
    }
    const Params p = x.Parameters();
    // A missing flag means 0, the deletion of one message, while a flag that is no number becomes
    // -1 and is refused.
    const int64_t flag = p.Has(1) ? p.NumberOr(1, -1) : 0;
    if (x.Cmd().Form != CommandForm::kSet || !p.Valid() || flag < 0 || flag > 4) {
      return Final::Cms(kCmsInvalidPduParameter);
    }
    if (flag == 0) {
      // erase returns how many entries it removed, so 0 tells that the position was empty.
      if (!store.Messages.erase(static_cast<int>(p.NumberOr(0, -1))))
        return Final::Cms(kCmsInvalidMemoryIndex);
      return Final::Ok();
    }
    // From flag 1 on the index is not looked at. The conditions add up: flag 2 removes read and
    // sent messages and keeps the unsent, and unread ones go only with flag 4.
    std::erase_if(store.Messages, [flag](const auto& entry) {
      const int status = entry.second.Status;
      return status == kRecRead || (flag >= 2 && status == kStoSent) ||
             (flag >= 3 && status == kStoUnsent) || flag == 4;
    });
    return Final::Ok();
  });

  // AT+CMGS=<length>, "> ", the PDU, Ctrl-Z -> +CMGS: <mr>.
  commands.Add("+CMGS", CommandForm::kSet, [this](Exchange& x) {
    const int64_t length = x.Parameters().NumberOr(0, -1);
    if (length < 1 || length > kMaxTpduLength) return Final::Cms(kCmsInvalidPduParameter);
    // The announced length is checked before the PDU is asked for. It is captured by value because
    // the inner function gets the PDU in a later step and must not depend on this handler's
    // locals.
    return x.AwaitData([this, length](Exchange& data, std::string_view bytes) {
      const std::string pdu = TrimData(bytes);
      // The order of the tests matters. For bad hexadecimal TpduLength returns nullopt, which
      // equals no length, so the condition is already true and MessageType, which would
      // dereference a missing value, is not called.
      if (TpduLength(pdu) != length || MessageType(pdu) != 1)
        return Final::Cms(kCmsInvalidPduParameter);
      // The limit counts messages in the Outbox, including those restored by Load. With 2, the
      // first two are accepted and the third is refused; 0 refuses each one, and a negative value
      // turns the limit off.
      if (RefuseSendAfter >= 0 && Outbox.size() >= static_cast<size_t>(RefuseSendAfter)) {
        return Final::Cms(kCmsNetworkRefused);
      }
      const int reference = nextReference_;
      // The reference is a single octet, so 255 is followed by 0.
      nextReference_ = (nextReference_ + 1) % 256;
      Outbox.push_back({reference, pdu});
      const std::string answer = "+CMGS: " + std::to_string(reference);
      // By now the message is in the Outbox and its reference is used up. Only the answer is held
      // back, so the client sees neither the reference nor an OK although the message was sent.
      if (HoldSendAnswers) {
        HeldAnswers.push_back(answer);
        return Final::Silent();
      }
      data.Line(answer);
      return Final::Ok();
    });
  });

  // AT+CMGW=<length>[,<stat>], "> ", the PDU, Ctrl-Z -> +CMGW: <index>.
  commands.Add("+CMGW", CommandForm::kSet, [this](Exchange& x) {
    const Params p = x.Parameters();
    const int64_t length = p.NumberOr(0, -1);
    const int64_t status = p.Has(1) ? p.NumberOr(1, -1) : kStoUnsent;
    if (!p.Valid() || length < 1 || length > kMaxTpduLength || !ValidStatus(status)) {
      return Final::Cms(kCmsInvalidPduParameter);
    }
    // Tested before the PDU is asked for, so a client learns of a full store without sending one.
    if (StoreOf(writeMemory_)->FreeIndex() == 0) return Final::Cms(kCmsMemoryFull);
    return x.AwaitData([this, length, status](Exchange& data, std::string_view bytes) {
      const std::string pdu = TrimData(bytes);
      // A deliver may be stored as received, a submit as unsent or sent.
      if (TpduLength(pdu) != length || MessageType(pdu) > 1 ||
          (MessageType(pdu) == 0) != (status < kStoUnsent)) {
        // For a submit (type 1) with a received status the two sides are false and true, so they
        // differ and it is refused. A deliver with a received status gives true on both sides and
        // passes.
        return Final::Cms(kCmsInvalidPduParameter);
      }
      MessageStore& store = *StoreOf(writeMemory_);
      // The index is determined only now, since the store may have changed between the first check
      // and the arrival of the PDU.
      const int index = store.FreeIndex();
      if (index == 0) return Final::Cms(kCmsMemoryFull);
      store.Messages[index] = {static_cast<int>(status), pdu};
      data.Line("+CMGW: " + std::to_string(index));
      return Final::Ok();
    });
  });
}

// Clears messages, sent messages and held answers and starts the references at 1 again, but keeps
// the capacities. Seeds other than kDemo leave both stores empty.
void MessagesArea::SeedState(Seed seed) {
  Sm.Messages.clear();
  Me.Messages.clear();
  Outbox.clear();
  HeldAnswers.clear();
  nextReference_ = 1;
  ResetMemories();
  if (seed != Seed::kDemo) return;
  for (const Seeded& s : kDemoMessages) StoreOf(s.memory)->Messages[s.index] = {s.status, s.pdu};
}

// State file section [messages]:
//   store <SM|ME> <capacity>
//   message <SM|ME> <index> <stat> <pdu hex>
//   sent <mr> <pdu hex>
void MessagesArea::Save(std::vector<std::string>& lines) const {
  // The selected memories, the next reference and the held answers are not part of the saved
  // state.
  for (const MessageStore* store : {&Sm, &Me}) {
    lines.push_back("store " + store->Code + " " + std::to_string(store->Capacity));
    for (const auto& [index, message] : store->Messages) {
      lines.push_back("message " + store->Code + " " + std::to_string(index) + " " +
                      std::to_string(message.Status) + " " + message.Pdu);
    }
  }
  for (const SentMessage& sent : Outbox)
    lines.push_back("sent " + std::to_string(sent.Reference) + " " + sent.Pdu);
}

// Reads into local stores and moves them into place only after the last check, so a false return
// leaves the area unchanged. A store without a "store" line keeps its present capacity. The
// selected memories and the next reference stay as they are.
bool MessagesArea::Load(const std::vector<std::string>& lines) {
  MessageStore sm{"SM", Sm.Capacity, {}};
  MessageStore me{"ME", Me.Capacity, {}};
  std::vector<SentMessage> outbox;
  auto store = [&](const std::string& code) {
    return code == "SM" ? &sm : code == "ME" ? &me : nullptr;
  };
  // The word must be one whole number within the bounds given, both included; "3,4" counts as two
  // parameters and is refused.
  auto number = [](const std::string& text, int64_t low, int64_t high) -> std::optional<int> {
    const Params p(text);
    const std::optional<int64_t> value = p.Count() == 1 ? p.Number(0) : std::nullopt;
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<int>(*value);
  };
  for (const std::string& line : lines) {
    const std::optional<std::vector<std::string>> words = SplitWords(line);
    if (!words || words->empty()) return false;
    const std::vector<std::string>& w = *words;
    // Each branch dereferences number() only after its condition has found the same call to
    // succeed, so the two sets of bounds must be kept alike.
    if (w[0] == "store" && w.size() == 3 && store(w[1]) && number(w[2], 1, 1000)) {
      store(w[1])->Capacity = static_cast<size_t>(*number(w[2], 1, 1000));
    } else if (w[0] == "message" && w.size() == 5 && store(w[1]) && number(w[2], 1, 1000) &&
               number(w[3], kRecUnread, kStoSent) && TpduLength(w[4])) {
      // A second line for the same index replaces the first.
      store(w[1])->Messages[*number(w[2], 1, 1000)] = {*number(w[3], kRecUnread, kStoSent), w[4]};
    } else if (w[0] == "sent" && w.size() == 3 && number(w[1], 0, 255) && TpduLength(w[2])) {
      outbox.push_back({*number(w[1], 0, 255), w[2]});
    } else {
      return false;
    }
  }
  // Compared after all lines, so a "store" line may also follow its messages. The map is sorted,
  // so its last key is the highest index: 12 in a store of 10 makes the load fail.
  for (const MessageStore* s : {&sm, &me}) {
    if (!s->Messages.empty() && s->Messages.rbegin()->first > static_cast<int>(s->Capacity))
      return false;
  }
  Sm = std::move(sm);
  Me = std::move(me);
  Outbox = std::move(outbox);
  HeldAnswers.clear();
  return true;
}

// The parameter has no name because this area keeps no link to the phone.
std::unique_ptr<Area> MakeMessagesArea(Phone&) {
  return std::make_unique<MessagesArea>();
}

}  // namespace phonesim
