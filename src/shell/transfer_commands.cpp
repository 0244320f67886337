#include "shell/transfer_commands.h"

#include <map>
#include <memory>

#include "dialogs/calendar_dialog.h"
#include "dialogs/edit_contact_dialog.h"
#include "dialogs/edit_dialog.h"
#include "dialogs/edit_operator_dialog.h"
#include "dialogs/lock_dialog.h"
#include "dialogs/pin_dialogs.h"
#include "dialogs/save_dialog.h"
#include "dialogs/sms_dialog.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/cards_calendar.h"
#include "services/command_values.h"
#include "services/networks.h"
#include "services/objects.h"
#include "services/phone_settings.h"
#include "services/phonebook.h"
#include "services/security.h"
#include "services/sms.h"
#include "shell/gui_link_ui.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"
#include "views/list_window.h"

namespace kavlor {
namespace {

constexpr int kQuestionCaption = 34;
constexpr int kDeleteItemQuestion = 35;
constexpr int kDeleteMessageQuestion = 36;
constexpr int kNewPinLabel = 13;
constexpr int kWrongPin = 31;
constexpr int kWrongPuk = 32;

bool IsPhonebookView(ViewKind view) {
  return view == ViewKind::LocalPhonebook || view == ViewKind::PhonePhonebook;
}

ItemList ListOfView(ViewKind view) {
  return view == ViewKind::PhonePhonebook ? ItemList::PhonePhonebook : ItemList::LocalPhonebook;
}

void NewEntry(MainWindow& window) {
  AppState& state = window.State();
  const PhonebookEntry* selected = state.Entry();
  const bool phone = state.CurrentView == ViewKind::PhonePhonebook;
  if (phone && !state.PhonePhonebook) return;
  // A contact selected: the new item is a contact too.
  if (selected && selected->Memory == kMemoryAD) {
    RunContactDialog(window, {ListOfView(state.CurrentView), std::nullopt, phone});
    return;
  }
  RunEntryDialog(window, {ListOfView(state.CurrentView), std::nullopt, {}, {}, phone});
}

// A new entry of the local list, from the call lists.
void NewLocalEntry(MainWindow& window) {
  if (window.State().Local) {
    RunEntryDialog(window, {ItemList::LocalPhonebook, std::nullopt, {}, {}, true});
  }
}

void NewOperator(MainWindow& window) {
  RunOperatorDialog(window, std::nullopt);
}

void EditOperator(MainWindow& window) {
  AppState& state = window.State();
  if (state.Operator()) RunOperatorDialog(window, state.SelectedOperator.Position);
}

void NewMessage(MainWindow& window) {
  OpenSmsDialog(window, {});
}

void EditMessage(MainWindow& window) {
  if (const ReceivedMessage* message = window.State().Message()) {
    OpenSmsDialog(window, DraftFromMessage(*message));
  }
}

void NewAppointment(MainWindow& window) {
  RunCalendarDialog(window, std::nullopt);
}

void EditAppointment(MainWindow& window) {
  AppState& state = window.State();
  if (state.Appointment()) RunCalendarDialog(window, state.SelectedAppointment.Position);
}

// The selected entry of a phonebook view, or one of the call lists copied
// into the local list.
void EditEntry(MainWindow& window) {
  AppState& state = window.State();
  const PhonebookEntry* selected = state.Entry();
  if (!selected) return;
  const ItemRef ref = state.SelectedEntry;
  if (ref.List == ItemList::CallLists) {
    if (state.Local) {
      RunEntryDialog(window,
                     {ItemList::LocalPhonebook, std::nullopt, selected->Name, selected->Number});
    }
    return;
  }
  if (selected->Memory == kMemoryAD) {
    RunContactDialog(window, {ref.List, ref.Position, ref.List == ItemList::PhonePhonebook});
    return;
  }
  RunEntryDialog(window, {ref.List, ref.Position, {}, {}, ref.List == ItemList::PhonePhonebook});
}

// `Command::EditContact`: the selected contact, edited in the local list (its copy there when
// it was selected in the phone list).
void EditSelectedContact(MainWindow& window) {
  AppState& state = window.State();
  const PhonebookEntry* selected = state.Entry();
  if (!selected || selected->Memory != kMemoryAD || !state.Local) return;
  const int position = state.SelectedEntry.List == ItemList::LocalPhonebook
                           ? static_cast<int>(state.SelectedEntry.Position)
                           : state.Local->Entries.FindEntry(kMemoryAD, selected->Index);
  if (position < 0) return;
  RunContactDialog(window, {ItemList::LocalPhonebook, static_cast<size_t>(position), false});
}

// Deletes the selected phonebook entry; in the phone view the phone
// deletes it first and the list follows only what the phone confirmed.
void DeleteEntryItem(MainWindow& window) {
  AppState& state = window.State();
  const PhonebookEntry* selected = state.Entry();
  const ItemRef ref = state.SelectedEntry;
  EntryList* list = state.EntryListOf(ref.List);
  if (!selected || !list || ref.List == ItemList::CallLists) return;
  if (window.AskUser(MessageText(kQuestionCaption), MessageText(kDeleteItemQuestion)) !=
      kButtonOk) {
    return;
  }
  const PhonebookEntry entry = *selected;
  if (ref.List == ItemList::PhonePhonebook) {
    PhoneLink& link = window.Parts().link;
    if (!link.EnsureConnected()) return;
    window.ShowBusy();
    // The refusal is told once, below, with what it means for the list.
    link.QuietErrors = true;
    bool deleted = false;
    if (entry.Memory == kMemoryAD) {
      PhoneObjects objects(link);
      deleted = DeleteCard(objects, entry.Index);
    } else {
      deleted = DeleteOneEntry(link, entry.Memory, entry.Index);
    }
    link.QuietErrors = false;
    window.HideBusy();
    window.RefreshStatusBar();
    if (!deleted) {
      window.Parts().linkUi.ShowError(Utf8ToCp1250("Telefon položku nesmazal; v seznamu zůstává."));
      return;
    }
    state.Memories.CountChange(entry.Memory, -1);
  }
  list->Remove(ref.Position);
  if (ref.List == ItemList::LocalPhonebook && state.Local) {
    if (entry.Memory == kMemoryAD) {
      const int contact = FindContactPosition(state.Local->Contacts, entry.Index);
      if (contact >= 0) state.Local->Contacts.Remove(static_cast<size_t>(contact));
      // Saving keeps the records of contacts that left the list: the
      // record is freed here, or the contact would be back at the next load.
      ContactFileIndex records = BuildContactFileIndex(state.Local->Contacts.Path());
      ReleaseContactRecord(records, IntToText(entry.Index), &window.Parts().clock);
      state.ContactRecords.reset();
      state.ContactsChanged = true;
    }
    state.Local->Counts = state.Local->Entries.CountByMemory();
  }
  state.ClearSelection();
  window.List()->Refresh();
  window.RepaintChildren();
}

// Appointments and preferred operators leave the list only: the phone
// follows with the next sending of the calendar or of the operators.
void DeleteListItem(MainWindow& window, void (*remove)(AppState&)) {
  if (window.AskUser(MessageText(kQuestionCaption), MessageText(kDeleteItemQuestion)) !=
      kButtonOk) {
    return;
  }
  remove(window.State());
  window.State().ClearSelection();
  window.List()->Refresh();
  window.RepaintChildren();
}

void DeleteAppointment(MainWindow& window) {
  if (!window.State().Appointment()) return;
  DeleteListItem(window, [](AppState& state) {
    state.Appointments->Remove(state.SelectedAppointment.Position);
    state.Appointments->EntriesRemoved = true;
  });
}

void DeleteOperator(MainWindow& window) {
  if (!window.State().Operator()) return;
  DeleteListItem(window, [](AppState& state) {
    state.Networks.Preferred->Remove(state.SelectedOperator.Position);
  });
}

// Asks for the code the phone waits for and enters it. True when the phone
// took it, so that the write is tried again; false when the user gave up or
// the phone wants no code. A wrong code is told and asked for again.
bool UnlockForWrite(MainWindow& window) {
  PhoneLink& link = window.Parts().link;
  link.ReinitPending = false;
  window.ShowBusy();
  const int pinState = QueryPinState(link);
  window.HideBusy();
  if (pinState == kPinNone || pinState < 0 || pinState > kSimPuk2) return false;
  return EnterSimCode(window, pinState);
}

void SendPhonebook(MainWindow& window, SendRange& range) {
  AppState& state = window.State();
  Settings& settings = window.Parts().settings;
  const std::optional<SendChoice> choice = AskSendChoice(&window, settings, range);
  if (!choice || !IsPhonebookView(state.CurrentView)) return;
  EntryList* list = state.EntryListOf(ListOfView(state.CurrentView));
  if (!list) return;
  PhoneLink& link = window.Parts().link;
  if (!link.EnsureConnected()) return;
  PhonebookWriteOptions options;
  options.OnlyChanged = choice->OnlyChanged;
  options.RangeOn = range.On;
  options.IndexMin = settings.IndexMin;
  options.IndexMax = settings.IndexMax;
  for (size_t i = 0; i < kSendOrder.size(); ++i) {
    if (!choice->Memories[i]) continue;
    const int memory = kSendOrder[i];
    for (;;) {
      window.ShowBusy();
      bool written = false;
      if (memory == kMemoryAD) {
        if (!state.ContactRecords && state.Local) {
          state.ContactRecords = BuildContactFileIndex(state.Local->Contacts.Path());
        }
        if (state.ContactRecords) {
          PhoneObjects objects(link);
          std::optional<std::pair<int, int>> indexes;
          if (range.On) indexes = std::pair<int, int>(settings.IndexMin, settings.IndexMax);
          const CardsWritten cards = WriteCardsMemory(
              objects, *list, options.OnlyChanged, *state.ContactRecords, indexes, state.Memories);
          written = cards.Failed == 0;
          // No count to ask the phone for: the phone list learns of the
          // cards it took, and its count of those in new places.
          if (state.PhonePhonebook && state.Memories.Status[kMemoryAD].Read) {
            for (int slot : cards.WrittenSlots) {
              const int position = list->FindEntry(kMemoryAD, slot);
              if (position < 0) continue;
              PutTakenEntry(*state.PhonePhonebook, state.Memories,
                            (*list)[static_cast<size_t>(position)]);
            }
          }
        }
      } else {
        const PhonebookWriteReport report =
            WritePhonebookMemory(link, *list, memory, options, state.Memories);
        written = report.Ok;
        // Sent from the local list: what the phone emptied leaves the phone
        // list too (its count was asked for after the send).
        if (state.PhonePhonebook && list != &*state.PhonePhonebook) {
          for (int index : report.DeletedIndexes) {
            const int position = state.PhonePhonebook->FindEntry(memory, index);
            if (position >= 0) state.PhonePhonebook->Remove(static_cast<size_t>(position));
          }
        }
      }
      window.HideBusy();
      window.RefreshStatusBar();
      if (written || !UnlockForWrite(window)) break;
    }
  }
  window.List()->Refresh();
  window.RepaintChildren();
}

// `Command::PhoneToLocal`: the local list becomes a copy of the phone's, asked first when it
// would lose entries; its file is kept as ".bak".
void PhoneToLocal(MainWindow& window) {
  AppState& state = window.State();
  if (!state.Local || !state.PhonePhonebook) return;
  if (!ReadSucceeded(state.ViewReads[static_cast<size_t>(ViewKind::PhonePhonebook)])) {
    window.Parts().linkUi.ShowError(
        Utf8ToCp1250("Seznam z telefonu nebyl načten celý; lokální seznam zůstává beze změny."));
    return;
  }
  if (EntriesMissingFrom(state.Local->Entries, *state.PhonePhonebook) > 0 &&
      window.AskUser(MessageText(kQuestionCaption),
                     Utf8ToCp1250("Lokální seznam obsahuje položky, které v telefonu nejsou. "
                                  "Nahradit jej seznamem z telefonu?")) != kButtonOk) {
    return;
  }
  ReplaceLocalWithPhone(state, &window.Parts().linkUi, &window.Parts().clock);
  state.ClearSelection();
  window.List()->Refresh();
  window.RepaintChildren();
}

// `Command::LocalToPhone`: the phone view shows the local entries instead of reading the phone.
// Only the phonebook memories count as read: the call lists are the phone's.
void LocalToPhone(MainWindow& window) {
  AppState& state = window.State();
  if (!state.Local) return;
  if (!state.PhonePhonebook) state.PhonePhonebook.emplace(EntryOrder::ByMemory);
  const PhoneMemories before = state.Memories;
  CopyLocalListTo(state.Local->Entries, *state.PhonePhonebook, state.Memories);
  for (int memory : {kMemoryDC, kMemoryLD, kMemoryMC, kMemoryRC}) {
    state.Memories.Status[static_cast<size_t>(memory)] = before.Status[static_cast<size_t>(memory)];
  }
  for (int memory : {kMemoryFD, kMemorySM, kMemoryME, kMemoryAD, kMemoryON}) {
    state.Memories.Status[static_cast<size_t>(memory)].Used =
        state.PhonePhonebook->CountByMemory()[static_cast<size_t>(memory)];
    state.Memories.Status[static_cast<size_t>(memory)].Total = 0;
  }
  state.ViewReads[static_cast<size_t>(ViewKind::PhonePhonebook)] = ReadOutcome::Done;
  state.ClearSelection();
  window.List()->Refresh();
  window.RepaintChildren();
}

void AddPrefix(MainWindow& window) {
  AppState& state = window.State();
  if (!IsPhonebookView(state.CurrentView)) return;
  EntryList* list = state.EntryListOf(ListOfView(state.CurrentView));
  if (!list) return;
  AddCountryPrefix(*list, window.Parts().settings.CountryCode);
  window.List()->Refresh();
  window.RepaintChildren();
}

// Runs `operation` between the busy window's showing and hiding once the
// phone is connected; false when it could not connect.
template <class Operation>
bool WithPhone(MainWindow& window, Operation operation) {
  PhoneLink& link = window.Parts().link;
  if (!link.EnsureConnected()) return false;
  window.ShowBusy();
  operation(link);
  window.HideBusy();
  window.RefreshStatusBar();
  return true;
}

// Every part recorded with the message leaves the phone; the record leaves
// the list only when the phone deleted all of them.
void DeleteMessageItem(MainWindow& window) {
  AppState& state = window.State();
  if (!state.Message() || !state.Messages) return;
  if (window.AskUser(MessageText(kQuestionCaption), MessageText(kDeleteMessageQuestion)) !=
      kButtonOk) {
    return;
  }
  const size_t position = state.SelectedMessage.Position;
  bool deleted = false;
  const bool connected = WithPhone(window, [&](PhoneLink& link) {
    link.QuietErrors = true;  // told once, below
    deleted = DeleteMessage(link, *state.Messages, position);
    link.QuietErrors = false;
  });
  if (!connected) return;
  if (!deleted) {
    window.Parts().linkUi.ShowError(
        Utf8ToCp1250("Telefon nesmazal všechny části zprávy; zbylé zůstávají v seznamu."));
  }
  state.ClearSelection();
  window.List()->Refresh();
  window.RepaintChildren();
}

void DeleteDialled(MainWindow& window) {
  if (window.AskUser(MessageText(kQuestionCaption),
                     Utf8ToCp1250("Chcete smazat seznam volaných čísel v telefonu?")) !=
      kButtonOk) {
    return;
  }
  bool deleted = false;
  WithPhone(window, [&](PhoneLink& link) { deleted = DeleteDialledNumbers(link); });
  if (!deleted) return;
  AppState& state = window.State();
  state.ClearSelection();
  state.CallLists.reset();
  for (int memory : {kMemoryDC, kMemoryLD, kMemoryMC, kMemoryRC}) {
    state.Memories.Status[static_cast<size_t>(memory)].Read = false;
  }
  if (state.CurrentView == ViewKind::CallLists) {
    window.ShowView(ViewKind::CallLists);
  } else {
    window.List()->Refresh();
  }
}

void DialSelected(MainWindow& window) {
  AppState& state = window.State();
  PhoneLink& link = window.Parts().link;
  Text number;
  if (const PhonebookEntry* entry = state.Entry()) {
    number = entry->Number;
  } else if (const ReceivedMessage* message = state.Message()) {
    number = message->Address;
  } else if (const CalendarEntry* appointment = state.Appointment()) {
    if (appointment->Category != kValuePhoneCall) return;
    number = appointment->Description;
  } else {
    if (!link.EnsureConnected()) return;
    const std::optional<Text> typed =
        AskText(&window, {MessageText(126), MessageText(127), {}, 64, false});
    if (!typed) return;
    number = *typed;
  }
  number = Trim(number).substr(0, 64);
  // A number the phone would refuse is told before the question, not after it.
  const std::optional<Text> dialled = CommandNumber(number, NumberUse::Dialled);
  if (!dialled) {
    window.Parts().linkUi.ShowError(BadNumberText(number));
    return;
  }
  if (dialled->empty()) return;
  if (window.AskUser(MessageText(kQuestionCaption),
                     Utf8ToCp1250("Vytočit číslo ") + number + "?") != kButtonOk) {
    return;
  }
  WithPhone(window, [&](PhoneLink& phone) { Dial(phone, number); });
}

void SwitchPhoneOff(MainWindow& window) {
  if (window.AskUser(MessageText(kQuestionCaption), Utf8ToCp1250("Chcete vypnout telefon?")) !=
      kButtonOk) {
    return;
  }
  if (!WithPhone(window, [](PhoneLink& link) { SwitchOff(link); })) return;
  window.Parts().link.Disconnect();
  window.RefreshStatusBar();
}

// `Command::SendCalendar`: each slot the phone refuses is told by the object write; the sum at
// the end says the calendar on the phone is not what the list shows.
void SendCalendar(MainWindow& window) {
  AppState& state = window.State();
  CalendarWritten result;
  bool offered = true;
  const bool connected = WithPhone(window, [&](PhoneLink& link) {
    PhoneObjects objects(link);
    link.QuietErrors = true;  // not once for each try of each slot
    offered = !state.Appointments || objects.TypeCheck(kObjectVcs);
    if (offered) result = WriteAllCalendar(objects, state.Appointments);
    link.QuietErrors = false;
  });
  if (connected && !offered) {
    window.Parts().linkUi.ShowError(
        Utf8ToCp1250("Telefon kalendář nepřijímá; nic nebylo odesláno."));
  } else if (result.Failed > 0) {
    window.Parts().linkUi.ShowError(Utf8ToCp1250(
        "Kalendář nebyl odeslán celý; nepřijatých položek: " + std::to_string(result.Failed) +
        "."));
  }
  window.List()->Refresh();
}

void SetPhoneClock(MainWindow& window) {
  const DateTime now = window.Parts().clock.Now();
  WithPhone(window, [&](PhoneLink& link) {
    SetClock(link, now.year, now.month, now.day, now.hour, now.minute, now.second);
  });
}

// New, Edit and Delete, each registered once: what they do is the current
// view's row.
void RegisterItemCommands(MainWindow& window) {
  using ItemHandler = void (*)(MainWindow&);
  struct ItemHandlers {
    ItemHandler add, edit, remove;  // nullptr: the command does nothing in that view
  };
  static const std::map<ViewKind, ItemHandlers> kByView = {
      {ViewKind::LocalPhonebook, {NewEntry, EditEntry, DeleteEntryItem}},
      {ViewKind::PhonePhonebook, {NewEntry, EditEntry, DeleteEntryItem}},
      // Call lists are cleared as a whole (`Command::DeleteDialled`).
      {ViewKind::CallLists, {NewLocalEntry, EditEntry, nullptr}},
      {ViewKind::Messages, {NewMessage, EditMessage, DeleteMessageItem}},
      {ViewKind::Networks, {NewOperator, EditOperator, DeleteOperator}},
      {ViewKind::Appointments, {NewAppointment, EditAppointment, DeleteAppointment}},
  };
  const std::pair<Command, ItemHandler ItemHandlers::*> commands[] = {
      {Command::NewItem, &ItemHandlers::add},
      {Command::EditItem, &ItemHandlers::edit},
      {Command::DeleteItem, &ItemHandlers::remove},
  };
  for (const auto& command : commands) {
    ItemHandler ItemHandlers::*slot = command.second;
    window.Commands().Register(command.first, [&window, slot] {
      auto found = kByView.find(window.State().CurrentView);
      if (found == kByView.end()) return;
      if (ItemHandler handler = found->second.*slot) handler(window);
    });
  }
}

}  // namespace

void RegisterTransferCommands(MainWindow& window) {
  CommandTable& commands = window.Commands();
  auto range = std::make_shared<SendRange>();
  commands.Register(Command::SendPhonebook, [&window, range] { SendPhonebook(window, *range); });
  commands.Register(Command::PhoneToLocal, [&window] { PhoneToLocal(window); });
  commands.Register(Command::LocalToPhone, [&window] { LocalToPhone(window); });
  commands.Register(Command::AddPrefix, [&window] { AddPrefix(window); });
  commands.Register(Command::DeleteDialled, [&window] { DeleteDialled(window); });
  commands.Register(Command::Dial, [&window] { DialSelected(window); });
  commands.Register(Command::HangUp,
                    [&window] { WithPhone(window, [](PhoneLink& link) { HangUp(link); }); });
  commands.Register(Command::SwitchPhoneOff, [&window] { SwitchPhoneOff(window); });
  commands.Register(Command::SetPhoneClock, [&window] { SetPhoneClock(window); });
  commands.Register(Command::SendCalendar, [&window] { SendCalendar(window); });
  commands.Register(Command::SendOperators, [&window] {
    AppState& state = window.State();
    if (!state.Networks.Preferred) return;
    WithPhone(window, [&](PhoneLink& link) { WritePreferredOperators(link, state.Networks); });
  });
  commands.Register(Command::EditContact, [&window] { EditSelectedContact(window); });
  commands.Register(Command::Locks, [&window] { RunLockDialog(window); });
  commands.Register(Command::Forwarding, [&window] { RunForwardDialog(window); });
  RegisterItemCommands(window);
}

bool EnterSimCode(MainWindow& window, int pinState) {
  PhoneLink& link = window.Parts().link;
  const bool puk = PinStateWantsPuk(pinState);
  bool entered = false;
  if (puk) {
    const std::optional<PukCodes> codes =
        AskPuk(&window, PinKindName(pinState),
               MessageText(kNewPinLabel) + PinKindName(PinOfPuk(pinState)));
    if (!codes) return false;
    window.ShowBusy();
    entered = EnterPin(link, codes->Puk, codes->NewPin);
  } else {
    const std::optional<std::string> pin = AskPin(&window, PinKindName(pinState));
    if (!pin) return false;
    window.ShowBusy();
    entered = EnterPin(link, *pin);
  }
  window.HideBusy();
  if (!entered) window.Parts().linkUi.ShowError(MessageText(puk ? kWrongPuk : kWrongPin));
  return true;
}

}  // namespace kavlor
