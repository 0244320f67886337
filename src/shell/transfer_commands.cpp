#include "shell/transfer_commands.h"

#include <memory>

#include "dialogs/edit_dialog.h"
#include "dialogs/pin_dialogs.h"
#include "dialogs/save_dialog.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/cards_calendar.h"
#include "services/objects.h"
#include "services/phonebook.h"
#include "services/security.h"
#include "shell/gui_link_ui.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/settings.h"
#include "texts/message_texts.h"
#include "views/list_window.h"

namespace kavlor {
namespace {

constexpr int kSendPhonebookCommand = 1137;
constexpr int kNewItemCommand = 1131;
constexpr int kEditItemCommand = 1132;
constexpr int kDeleteItemCommand = 1133;
constexpr int kQuestionCaption = 34;
constexpr int kDeleteItemQuestion = 35;
constexpr int kNewPinLabel = 13;
constexpr int kWrongPin = 31;
constexpr int kWrongPuk = 32;

bool IsPhonebookView(ViewKind view) {
  return view == ViewKind::LocalPhonebook || view == ViewKind::PhonePhonebook;
}

ItemList ListOfView(ViewKind view) {
  return view == ViewKind::PhonePhonebook ? ItemList::PhonePhonebook : ItemList::LocalPhonebook;
}

void NewItem(MainWindow& window) {
  AppState& state = window.State();
  switch (state.CurrentView) {
    case ViewKind::LocalPhonebook:
    case ViewKind::PhonePhonebook: {
      const PhonebookEntry* selected = state.Entry();
      if (selected && selected->Memory == kMemoryAD) return;  // the contact dialog's
      const bool phone = state.CurrentView == ViewKind::PhonePhonebook;
      if (phone && !state.PhonePhonebook) return;
      RunEntryDialog(window, {ListOfView(state.CurrentView), std::nullopt, {}, {}, phone});
      return;
    }
    case ViewKind::CallLists:
      if (state.Local)
        RunEntryDialog(window, {ItemList::LocalPhonebook, std::nullopt, {}, {}, true});
      return;
    default:
      return;
  }
}

void EditItem(MainWindow& window) {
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
  if (selected->Memory == kMemoryAD) return;  // the contact dialog's
  RunEntryDialog(window, {ref.List, ref.Position, {}, {}, ref.List == ItemList::PhonePhonebook});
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
  }
  list->Remove(ref.Position);
  if (ref.List == ItemList::LocalPhonebook && state.Local) {
    if (entry.Memory == kMemoryAD) {
      const int contact = FindContactPosition(state.Local->Contacts, entry.Index);
      if (contact >= 0) state.Local->Contacts.Remove(static_cast<size_t>(contact));
      state.ContactRecords.reset();
      state.ContactsChanged = true;
    }
    state.Local->Counts = state.Local->Entries.CountByMemory();
  }
  state.ClearSelection();
  window.List()->Refresh();
  window.RepaintChildren();
}

void DeleteItem(MainWindow& window) {
  AppState& state = window.State();
  if (IsPhonebookView(state.CurrentView)) {
    DeleteEntryItem(window);
    return;
  }
  const bool appointment = state.CurrentView == ViewKind::Appointments && state.Appointment();
  const bool oper = state.CurrentView == ViewKind::Networks && state.Operator();
  if (!appointment && !oper) return;
  if (window.AskUser(MessageText(kQuestionCaption), MessageText(kDeleteItemQuestion)) !=
      kButtonOk) {
    return;
  }
  if (appointment) {
    state.Appointments->Remove(state.SelectedAppointment.Position);
    state.Appointments->EntriesRemoved = true;
  } else {
    // It leaves the phone with the next sending of the operators.
    state.Networks.Preferred->Remove(state.SelectedOperator.Position);
  }
  state.ClearSelection();
  window.List()->Refresh();
  window.RepaintChildren();
}

// Asks for the code the phone waits for and enters it. True when the phone
// took it, so that the write is tried again; false when the user gave up or
// the phone wants no code. A wrong code is told and asked for again.
bool UnlockForWrite(MainWindow& window) {
  PhoneLink& link = window.Parts().link;
  link.ReinitPending = false;
  const int pinState = QueryPinState(link);
  if (pinState == kPinNone || pinState < 0 || pinState > kSimPuk2) return false;
  const bool puk = PinStateWantsPuk(pinState);
  bool entered = false;
  if (puk) {
    const std::optional<PukCodes> codes =
        AskPuk(&window, PinKindName(pinState),
               MessageText(kNewPinLabel) + PinKindName(PinOfPuk(pinState)));
    if (!codes) return false;
    entered = EnterPin(link, codes->Puk, codes->NewPin);
  } else {
    const std::optional<std::string> pin = AskPin(&window, PinKindName(pinState));
    if (!pin) return false;
    entered = EnterPin(link, *pin);
  }
  if (!entered) window.Parts().linkUi.ShowError(MessageText(puk ? kWrongPuk : kWrongPin));
  return true;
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
          written = WriteCardsMemory(objects, *list, options.OnlyChanged, *state.ContactRecords,
                                     indexes, state.Memories)
                        .Failed == 0;
        }
      } else {
        written = WritePhonebookMemory(link, *list, memory, options, state.Memories).Ok;
      }
      window.HideBusy();
      window.RefreshStatusBar();
      if (written || !UnlockForWrite(window)) break;
    }
  }
  window.List()->Refresh();
  window.RepaintChildren();
}

}  // namespace

void RegisterTransferCommands(MainWindow& window) {
  CommandTable& commands = window.Commands();
  auto range = std::make_shared<SendRange>();
  commands.Register(kSendPhonebookCommand, [&window, range] { SendPhonebook(window, *range); });
  // New and edit in the other views stay with the handlers registered before.
  for (const auto& pair :
       {std::pair{kNewItemCommand, &NewItem}, std::pair{kEditItemCommand, &EditItem}}) {
    const int command = pair.first;
    void (*handler)(MainWindow&) = pair.second;
    CommandTable::Handler earlier = commands.Find(command);
    commands.Register(command, [&window, handler, earlier] {
      const ViewKind view = window.State().CurrentView;
      if (IsPhonebookView(view) || view == ViewKind::CallLists) {
        handler(window);
      } else if (earlier) {
        earlier();
      }
    });
  }
  CommandTable::Handler earlierDelete = commands.Find(kDeleteItemCommand);
  commands.Register(kDeleteItemCommand, [&window, earlierDelete] {
    const ViewKind view = window.State().CurrentView;
    if (view == ViewKind::Messages && earlierDelete) {
      earlierDelete();
      return;
    }
    DeleteItem(window);
  });
}

}  // namespace kavlor
