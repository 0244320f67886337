// The session's commands that move whole lists: the phonebook to and from
// the phone, the calendar, the preferred operators, the clock.
#include "desk/desk_session.h"
#include "desk/desk_ui.h"
#include "desk/phone_operation.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/cards_calendar.h"
#include "services/networks.h"
#include "services/objects.h"
#include "services/phone_settings.h"
#include "services/phonebook.h"
#include "services/security.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

constexpr int kNoCodeText = 38;
constexpr int kOverwriteQuestion = 39;

bool IsPhonebookView(ViewKind view) {
  return view == ViewKind::LocalPhonebook || view == ViewKind::PhonePhonebook;
}

ItemList ListOfView(ViewKind view) {
  return view == ViewKind::PhonePhonebook ? ItemList::PhonePhonebook : ItemList::LocalPhonebook;
}

}  // namespace

void DeskSession::SendPhonebook(const SendChoice& choice, bool rangeOn) {
  const ViewKind view = state_.CurrentView;
  if (!IsPhonebookView(view)) return;
  EntryList* list = state_.EntryListOf(ListOfView(view));
  if (!list) return;
  {
    PhoneOperation phone(link_, ui_);
    if (!phone) return;
    PhonebookWriteOptions options;
    options.OnlyChanged = choice.OnlyChanged;
    options.RangeOn = rangeOn;
    options.IndexMin = settings_.IndexMin;
    options.IndexMax = settings_.IndexMax;
    for (size_t i = 0; i < kSendOrder.size(); ++i) {
      if (!choice.Memories[i]) continue;
      const int memory = kSendOrder[i];
      auto writeMemory = [&] {
        if (memory != kMemoryAD) {
          const PhonebookWriteReport report =
              WritePhonebookMemory(link_, *list, memory, options, state_.Memories);
          // Sent from the local list: what the phone emptied leaves the phone
          // list too (its count was asked for after the send).
          if (state_.PhonePhonebook && list != &*state_.PhonePhonebook) {
            for (int index : report.DeletedIndexes) {
              const int position = state_.PhonePhonebook->FindEntry(memory, index);
              if (position >= 0) state_.PhonePhonebook->Remove(static_cast<size_t>(position));
            }
          }
          return report.Ok;
        }
        if (!state_.ContactRecords && state_.Local) {
          state_.ContactRecords = BuildContactFileIndex(state_.Local->Contacts.Path());
        }
        if (!state_.ContactRecords) return false;
        PhoneObjects objects(link_);
        std::optional<std::pair<int, int>> indexes;
        if (rangeOn) indexes = std::pair<int, int>(settings_.IndexMin, settings_.IndexMax);
        const CardsWritten cards = WriteCardsMemory(
            objects, *list, options.OnlyChanged, *state_.ContactRecords, indexes, state_.Memories);
        // No count to ask the phone for: the phone list learns of the cards
        // it took, and its count of those in new places.
        if (state_.PhonePhonebook && state_.Memories.Status[kMemoryAD].Read) {
          for (int slot : cards.WrittenSlots) {
            const int position = list->FindEntry(kMemoryAD, slot);
            if (position < 0) continue;
            PutTakenEntry(*state_.PhonePhonebook, state_.Memories,
                          (*list)[static_cast<size_t>(position)]);
          }
        }
        return cards.Failed == 0;
      };
      WriteWithCode(link_, writeMemory, [&](int pinState) {
        phone.Pause();
        const bool entered = EnterSimCode(pinState);
        phone.Resume();
        return entered;
      });
      ui_.RefreshStatusBar();
    }
  }
  ui_.DataChanged(view);
}

// The local list becomes a copy of the phone's, asked first when it would
// lose entries; its file is kept as ".bak".
void DeskSession::PhoneToLocal() {
  if (!state_.Local || !state_.PhonePhonebook) return;
  if (!ReadSucceeded(state_.ViewReads[static_cast<size_t>(ViewKind::PhonePhonebook)])) {
    ui_.ShowError(
        Utf8ToCp1250("Seznam z telefonu nebyl načten celý; lokální seznam zůstává beze změny."));
    return;
  }
  if (EntriesMissingFrom(state_.Local->Entries, *state_.PhonePhonebook) > 0 &&
      !Ask(Utf8ToCp1250("Lokální seznam obsahuje položky, které v telefonu nejsou. "
                        "Nahradit jej seznamem z telefonu?"))) {
    return;
  }
  ReplaceLocalWithPhone(state_, &ui_, &clock_);
  state_.ClearSelection();
  ui_.DataChanged(ViewKind::LocalPhonebook);
}

// The phone view shows the local entries instead of reading the phone.
// Only the phonebook memories count as read: the call lists are the phone's.
void DeskSession::LocalToPhone() {
  if (!state_.Local) return;
  if (!state_.PhonePhonebook) state_.PhonePhonebook.emplace(EntryOrder::ByMemory);
  const PhoneMemories before = state_.Memories;
  CopyLocalListTo(state_.Local->Entries, *state_.PhonePhonebook, state_.Memories);
  for (int memory : {kMemoryDC, kMemoryLD, kMemoryMC, kMemoryRC}) {
    state_.Memories.Status[static_cast<size_t>(memory)] =
        before.Status[static_cast<size_t>(memory)];
  }
  for (int memory : {kMemoryFD, kMemorySM, kMemoryME, kMemoryAD, kMemoryON}) {
    state_.Memories.Status[static_cast<size_t>(memory)].Used =
        state_.PhonePhonebook->CountByMemory()[static_cast<size_t>(memory)];
    state_.Memories.Status[static_cast<size_t>(memory)].Total = 0;
  }
  state_.ViewReads[static_cast<size_t>(ViewKind::PhonePhonebook)] = ReadOutcome::Done;
  state_.ClearSelection();
  ui_.DataChanged(ViewKind::PhonePhonebook);
}

void DeskSession::AddPrefix() {
  const ViewKind view = state_.CurrentView;
  if (!IsPhonebookView(view)) return;
  EntryList* list = state_.EntryListOf(ListOfView(view));
  if (!list) return;
  AddCountryPrefix(*list, settings_.CountryCode);
  ui_.DataChanged(view);
}

void DeskSession::DeleteDialled() {
  if (!Ask(Utf8ToCp1250("Chcete smazat seznam volaných čísel v telefonu?"))) return;
  bool deleted = false;
  {
    PhoneOperation phone(link_, ui_);
    if (phone) deleted = DeleteDialledNumbers(link_);
  }
  if (!deleted) return;
  state_.ClearSelection();
  state_.CallLists.reset();
  for (int memory : {kMemoryDC, kMemoryLD, kMemoryMC, kMemoryRC}) {
    state_.Memories.Status[static_cast<size_t>(memory)].Read = false;
  }
  // The call lists in view are read again at once.
  if (state_.CurrentView == ViewKind::CallLists) reader_.Prepare(ViewKind::CallLists);
  ui_.DataChanged(ViewKind::CallLists);
}

// Each slot the phone refuses is told by the object write; the sum at the
// end says the calendar on the phone is not what the list shows.
void DeskSession::SendCalendar() {
  CalendarWritten result;
  bool offered = true;
  {
    PhoneOperation phone(link_, ui_, PhoneOperation::Errors::Quiet);  // not for each slot's try
    if (!phone) {
      ui_.DataChanged(ViewKind::Appointments);
      return;
    }
    PhoneObjects objects(link_);
    offered = !state_.Appointments || objects.TypeCheck(kObjectVcs);
    if (offered) result = WriteAllCalendar(objects, state_.Appointments);
  }
  if (!offered) {
    ui_.ShowError(Utf8ToCp1250("Telefon kalendář nepřijímá; nic nebylo odesláno."));
  } else if (result.Failed > 0) {
    ui_.ShowError(Utf8ToCp1250("Kalendář nebyl odeslán celý; nepřijatých položek: " +
                               std::to_string(result.Failed) + "."));
  }
  ui_.DataChanged(ViewKind::Appointments);
}

void DeskSession::SetPhoneClock() {
  const DateTime now = clock_.Now();
  PhoneOperation phone(link_, ui_);
  if (phone) SetClock(link_, now.year, now.month, now.day, now.hour, now.minute, now.second);
}

void DeskSession::SendPreferredOperators() {
  if (!state_.Networks.Preferred) return;
  PhoneOperation phone(link_, ui_);
  if (phone) WritePreferredOperators(link_, state_.Networks);
}

OperatorSaved DeskSession::SaveOperator(std::optional<size_t> position, const Text& label,
                                        const Text& index) {
  NetworkList* preferred = state_.Networks.Preferred ? &*state_.Networks.Preferred : nullptr;
  if (!preferred || (position && *position >= preferred->size())) return OperatorSaved::GivenUp;
  const NetworkList* known = state_.Networks.Known ? &*state_.Networks.Known : nullptr;
  std::optional<int> edited;
  if (position) edited = (*preferred)[*position].Status;
  const Text trimmed = Trim(index);
  PreferredOutcome outcome =
      ApplyPreferredOperator(*preferred, known, label, trimmed, edited, false);
  if (outcome == PreferredOutcome::NeedsOverwrite) {
    if (!Ask(MessageText(kOverwriteQuestion))) return OperatorSaved::GivenUp;
    outcome = ApplyPreferredOperator(*preferred, known, label, trimmed, edited, true);
  }
  if (outcome == PreferredOutcome::Refused) {
    ui_.ShowError(MessageText(kNoCodeText));
    return OperatorSaved::Refused;
  }
  if (outcome == PreferredOutcome::BadPosition) {
    ui_.ShowError(Utf8ToCp1250("Index musí být číslo od 1."));
    return OperatorSaved::BadPosition;
  }
  state_.ClearSelection();
  ui_.DataChanged(ViewKind::Networks);
  return OperatorSaved::Saved;
}

}  // namespace kavlor
