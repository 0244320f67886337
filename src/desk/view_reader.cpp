/*
 * Fills the lists behind a view when it is to be shown, reading from the phone only what the state
 * does not yet hold or what failed last time. Prepare chooses the work by view; the two
 * phonebook-like views go through QueryMemorySet and then ReadMemories, which keeps an outcome for
 * each memory. Connecting comes first, then the SIM code where one is needed, then the read inside
 * the busy window. After a read of the phone's phonebook, OfferPhoneCopy may make the local list a
 * copy of it.
 */
#include "desk/view_reader.h"

#include "desk/desk_ui.h"
#include "desk/phone_operation.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/cards_calendar.h"
#include "services/networks.h"
#include "services/phonebook.h"
#include "services/security.h"
#include "services/sms.h"
#include "services/status.h"
#include "storage/settings.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

constexpr int kMemoryPause = 100;

}  // namespace

ViewReader::ViewReader(AppState& state, PhoneLink& link, const Settings& settings, DeskUi& ui,
                       const DateTimeSource& today)
    : state_(state), link_(link), settings_(settings), ui_(ui), today_(today), objects_(link) {}

void ViewReader::LoadLocal() {
  EnsureLocalPhonebook(state_, settings_.LocalPhoneDir, &today_, &ui_);
}

// Questions to the user stay outside `read`: EnterSimCode shows and hides the busy window on its
// own.
template <class Read>
void ViewReader::ReadBusy(Read read) {
  ui_.ShowBusy();
  read();
  ui_.HideBusy();
}

void ViewReader::Prepare(ViewKind view) {
  // A reference into the state, so the outcome assigned inside the lambdas below is kept for the
  // next call.
  ReadOutcome& read = state_.ViewReads[static_cast<size_t>(view)];
  // A list whose last read failed is read again.
  const bool again = !ReadSucceeded(read);
  switch (view) {
    case ViewKind::LocalPhonebook:
      LoadLocal();
      break;
    case ViewKind::PhonePhonebook:
      PreparePhonePhonebook();
      break;
    case ViewKind::CallLists:
      PrepareCallLists();
      break;
    case ViewKind::Messages:
      // The order of the tests matters: a good list ends the case without touching the phone, and
      // the SIM state can be queried only once connected.
      if ((state_.Messages && !again) || !link_.EnsureConnected() || !SimOpen()) break;
      ReadBusy([&] { read = ReadAllSms(link_, state_.Messages.emplace()); });
      break;
    case ViewKind::DeviceInfo:
      if (state_.Info.DeviceInfoRead && !again) break;
      if (!link_.EnsureConnected()) break;
      ReadBusy([&] { read = ReadDeviceInfo(link_, state_.Info); });
      break;
    case ViewKind::Networks: {
      NetworkLists& lists = state_.Networks;
      if (again) {
        if (!link_.EnsureConnected()) break;
        // Cleared only once connected, so the old lists stay in view when the phone is away.
        // Clearing all of them makes both steps below run again.
        lists = NetworkLists();
      }
      if (!lists.Available) {
        if (!link_.EnsureConnected()) break;
        ReadBusy([&] { read = ReadAvailableNetworks(link_, lists, settings_.AvailNetsTimeOut); });
      }
      if (!lists.Known) {
        if (!link_.EnsureConnected()) break;
        ReadBusy([&] {
          // One outcome stands for all the network reads, so these two are combined with the
          // earlier one instead of replacing it.
          read = Combine(read, ReadKnownNetworks(link_, lists));
          read = Combine(read, ReadPreferredOperators(link_, lists));
        });
      }
      break;
    }
    case ViewKind::Appointments:
      if ((state_.Appointments && !again) || !link_.EnsureConnected()) break;
      state_.Appointments.reset();
      ReadBusy([&] { read = ReadAllCalendar(objects_, state_.Appointments); });
      break;
  }
}

// Asks the phone once which memories it has; later calls return without connecting. False means
// that there was no connection.
bool ViewReader::QueryMemorySet() {
  if (state_.MemoriesQueried) return true;
  if (!link_.EnsureConnected()) return false;
  // Memories a copy of the local list stands for stay as they are.
  ReadBusy([&] {
    state_.Memories.SupportedMemories |= QuerySupportedMemories(link_);
    AddCardsMemory(objects_, state_.Memories);
  });
  state_.MemoriesQueried = true;
  return true;
}

bool ViewReader::SimOpen() {
  // The state is queried again after each code, because EnterSimCode returns true for a wrong one
  // too. The loop ends when the SIM no longer wants its PIN or PUK, or when the user gives up.
  // Other states count as open.
  for (;;) {
    int pinState = kPinNone;
    ReadBusy([&] { pinState = QueryPinState(link_); });
    if (pinState != kSimPin && pinState != kSimPuk) return true;
    if (!EnterSimCode(link_, ui_, pinState)) return false;
  }
}

// Returns whether a read was tried, not whether it succeeded; the outcomes are in MemoryReads.
// Memories the phone lacks or that were read well are passed over, and the SIM state is checked
// once, before the first read. A lost connection or a refused code leaves the remaining memories
// unread.
bool ViewReader::ReadMemories(const std::vector<int>& memories, EntryList& list) {
  bool readOne = false;
  bool simAsked = false;
  for (int memory : memories) {
    MemoryStatus& status = state_.Memories.Status[static_cast<size_t>(memory)];
    ReadOutcome& read = state_.MemoryReads[static_cast<size_t>(memory)];
    if (!MemoryInSet(state_.Memories.SupportedMemories, memory)) continue;
    if (status.Read && ReadSucceeded(read)) continue;
    if (!link_.EnsureConnected()) break;
    if (!simAsked && !SimOpen()) break;
    simAsked = true;
    // What a failed read left is read anew.
    for (size_t i = list.size(); i-- > 0;) {
      // Going from the end, a removal shifts only entries that were already looked at, so none is
      // missed.
      if (list[i].Memory == memory) list.Remove(i);
    }
    ReadBusy([&] {
      link_.Pause(kMemoryPause);
      if (memory == kMemoryAD) {
        read = ReadCardsMemory(objects_, state_.PhoneCards.emplace(), list, state_.Memories);
      } else {
        read = ReadPhonebookMemory(link_, list, memory, state_.Memories,
                                     ConnectionRangeBlock(link_));
      }
      ui_.RefreshStatusBar();
    });
    readOne = true;
  }
  return readOne;
}

void ViewReader::PreparePhonePhonebook() {
  if (!QueryMemorySet()) return;
  if (!state_.PhonePhonebook) state_.PhonePhonebook.emplace(EntryOrder::ByMemory);
  std::vector<int> memories = PhonebookViewMemories(settings_.NoLoadON, settings_.NoLoadFD);
  memories.push_back(kMemoryAD);
  // The copy is offered only after something was read, so returning to a view that is already
  // loaded does not ask again.
  if (ReadMemories(memories, *state_.PhonePhonebook)) OfferPhoneCopy(memories);
}

void ViewReader::OfferPhoneCopy(const std::vector<int>& memories) {
  if (!state_.Local || state_.Local->LoadFailed) return;
  // A list that reached the limit may have been cut off, so it does not count as whole and must
  // not replace the local one.
  bool whole = state_.PhonePhonebook->size() < kMaxListItems;
  for (int memory : memories) {
    const MemoryStatus& status = state_.Memories.Status[static_cast<size_t>(memory)];
    if (!MemoryInSet(state_.Memories.SupportedMemories, memory)) continue;
    // Unread (the connection went), refused, stopped or not answered.
    if (!status.Read || !ReadSucceeded(state_.MemoryReads[static_cast<size_t>(memory)])) {
      whole = false;
    }
  }
  if (!whole) {
    ui_.ShowNotice(
        Utf8ToCp1250("Seznam z telefonu nebyl načten celý, lokální seznam zůstává beze změny."));
    return;
  }
  // When the local list would lose nothing, it is replaced without a question.
  if (EntriesMissingFrom(state_.Local->Entries, *state_.PhonePhonebook) > 0) {
    ui_.DataChanged(ViewKind::PhonePhonebook);  // the phone's list behind the question
    const Text question = Utf8ToCp1250(
        "Lokální seznam obsahuje položky, které v telefonu nejsou (původní soubor zůstane "
        "uložen jako .bak). Nahradit lokální seznam seznamem z telefonu?");
    if (ui_.AskUser(MessageText(kQuestionCaption), question) != kAnswerOk) return;
  }
  ReplaceLocalWithPhone(state_, &ui_, &today_);
}

void ViewReader::PrepareCallLists() {
  if (!QueryMemorySet()) return;
  if (!state_.CallLists) state_.CallLists.emplace(EntryOrder::ByMemoryIndex);
  // The result is not needed, as call lists are not offered as a local copy.
  ReadMemories({kCallListMemories.begin(), kCallListMemories.end()}, *state_.CallLists);
}

}  // namespace kavlor
