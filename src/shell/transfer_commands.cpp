/*
 * Fills the window's command table with the handlers that edit, send and dial. An edit starts from
 * the selection in AppState, which becomes a request with an optional position; an empty position
 * means a new item. The session turns the request into a record to show, a form returns what was
 * typed, and the session saves it; a cancelled form ends the path without a save. New, Edit and
 * Delete look up their handler by the current view each time they run. Phone commands issued
 * directly here run inside a PhoneOperation, which must be tested before the link is used.
 */
#include "shell/transfer_commands.h"

#include <map>
#include <memory>

#include "desk/desk_session.h"
#include "desk/phone_operation.h"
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
#include "services/command_values.h"
#include "services/phone_settings.h"
#include "services/security.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

// Any view but the phone phonebook gives the local list, so this suits only callers that run in
// one of the two phonebook views, as NewEntry does.
ItemList ListOfView(ViewKind view) {
  return view == ViewKind::PhonePhonebook ? ItemList::PhonePhonebook : ItemList::LocalPhonebook;
}

// The session decides whether there is something to edit, and the same request is handed back with
// the typed fields, so the save goes to the list and position the form was opened for.
void EditEntry(MainWindow& window, const EntryEdit& edit) {
  DeskSession& session = window.Session();
  const std::optional<PhonebookEntry> shown = session.EntryToEdit(edit);
  if (!shown) return;
  const std::optional<EntryFields> typed =
      EditEntryForm(&window, *shown, edit.Position.has_value(), window);
  if (typed) session.SaveEntry(edit, *typed);
}

void EditContact(MainWindow& window, const ContactEdit& edit) {
  DeskSession& session = window.Session();
  const std::optional<Contact> shown = session.ContactToEdit(edit);
  if (!shown) return;
  // Only an existing contact has an index to show; for a new one the form gets nothing instead of
  // the index in the blank record.
  std::optional<int> shownIndex;
  if (edit.Position) shownIndex = shown->Index;
  const std::optional<ContactFields> typed = EditContactForm(&window, *shown, shownIndex, window);
  if (typed) session.SaveContact(edit, typed->Typed, typed->Index);
}

void EditOperator(MainWindow& window, std::optional<size_t> position) {
  DeskSession& session = window.Session();
  const NetworkLists& networks = session.State().Networks;
  // The preferred list may not have been read yet, and a selected position may lie past its end;
  // both must be ruled out before the list is indexed below.
  if (!networks.Preferred || (position && *position >= networks.Preferred->size())) return;
  const NetworkEntry* edited = position ? &(*networks.Preferred)[*position] : nullptr;
  const NetworkList* known = networks.Known ? &*networks.Known : nullptr;
  // The save runs while the form is still at work, unlike in EditEntry, so its result can go back
  // to the form as the answer. Saved and GivenUp share the first flag and differ in the second;
  // any other result gives the default answer.
  EditOperatorForm(&window, edited, known, [&](const Text& label, const Text& index) {
    switch (session.SaveOperator(position, label, index)) {
      case OperatorSaved::Saved:
        return OperatorFormAnswer{true, true};
      case OperatorSaved::GivenUp:
        return OperatorFormAnswer{true, false};
      default:
        return OperatorFormAnswer{};
    }
  });
}

// The kind of the new item follows the selection: with a contact selected it is a contact,
// otherwise, also with nothing selected, a plain entry.
void NewEntry(MainWindow& window) {
  AppState& state = window.State();
  const PhonebookEntry* selected = state.Entry();
  const bool phone = state.CurrentView == ViewKind::PhonePhonebook;
  // Without a phone list in memory there is nothing to add to; the local view has no such test
  // here.
  if (phone && !state.PhonePhonebook) return;
  // A contact selected: the new item is a contact too.
  if (selected && selected->Memory == kMemoryAD) {
    EditContact(window, {ListOfView(state.CurrentView), std::nullopt, phone});
    return;
  }
  EditEntry(window, {ListOfView(state.CurrentView), std::nullopt, {}, {}, phone});
}

// A new entry of the local list, from the call lists.
void NewLocalEntry(MainWindow& window) {
  if (window.State().Local) {
    EditEntry(window, {ItemList::LocalPhonebook, std::nullopt, {}, {}, true});
  }
}

void NewOperator(MainWindow& window) {
  EditOperator(window, std::nullopt);
}

void EditSelectedOperator(MainWindow& window) {
  AppState& state = window.State();
  // The position is used only after Operator() has confirmed a selection. EditOperator would take
  // an empty position for a new operator, so the two cases must stay apart.
  if (state.Operator()) EditOperator(window, state.SelectedOperator.Position);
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
void EditSelectedEntry(MainWindow& window) {
  AppState& state = window.State();
  const PhonebookEntry* selected = state.Entry();
  if (!selected) return;
  const ItemRef ref = state.SelectedEntry;
  // A call list row is never edited in place: its name and number prefill a new local entry, hence
  // the empty position. Without a local list the command does nothing.
  if (ref.List == ItemList::CallLists) {
    if (state.Local) {
      EditEntry(window, {ItemList::LocalPhonebook, std::nullopt, selected->Name, selected->Number});
    }
    return;
  }
  if (selected->Memory == kMemoryAD) {
    EditContact(window, {ref.List, ref.Position, ref.List == ItemList::PhonePhonebook});
    return;
  }
  EditEntry(window, {ref.List, ref.Position, {}, {}, ref.List == ItemList::PhonePhonebook});
}

void DeleteSelectedItem(MainWindow& window) {
  window.Session().DeleteItem();
}

void DeleteSelectedMessage(MainWindow& window) {
  window.Session().DeleteMessage();
}

// `Command::EditContact`: the selected contact, edited in the local list (its
// copy there when it was selected in the phone list).
void EditSelectedContact(MainWindow& window) {
  AppState& state = window.State();
  const PhonebookEntry* selected = state.Entry();
  if (!selected || selected->Memory != kMemoryAD || !state.Local) return;
  // A position in the phone list means nothing in the local one, so a contact selected there is
  // looked up by its memory and index. If it is at 5 in the phone list and its copy at 2 in the
  // local list, 2 is edited.
  const int position = state.SelectedEntry.List == ItemList::LocalPhonebook
                           ? static_cast<int>(state.SelectedEntry.Position)
                           : state.Local->Entries.FindEntry(kMemoryAD, selected->Index);
  // Must come before the cast to size_t below, which would turn a negative result into a huge
  // position.
  if (position < 0) return;
  EditContact(window, {ItemList::LocalPhonebook, static_cast<size_t>(position), false});
}

void SendPhonebook(MainWindow& window, SendRange& range) {
  // The range belongs to the registered command and outlives this call, so its state carries over
  // to the next run. Its On member is read after the question has been answered.
  const std::optional<SendChoice> choice = AskSendChoice(&window, window.Parts().settings, range);
  if (choice) window.Session().SendPhonebook(*choice, range.On);
}

// The number comes from the first of these that is selected: a phonebook entry, a message, an
// appointment. With none of them the user types one. Nothing is dialled before the number has
// passed the check and the user has confirmed it.
void DialSelected(MainWindow& window) {
  AppState& state = window.State();
  PhoneLink& link = window.Parts().link;
  Text number;
  if (const PhonebookEntry* entry = state.Entry()) {
    number = entry->Number;
  } else if (const ReceivedMessage* message = state.Message()) {
    number = message->Address;
  } else if (const CalendarEntry* appointment = state.Appointment()) {
    // Only a phone call appointment has its number in the description; for other categories the
    // command ends without a word.
    if (appointment->Category != kValuePhoneCall) return;
    number = appointment->Description;
  } else {
    // Connecting comes first, so that nobody types a number when there is no phone to dial it.
    if (!link.EnsureConnected()) return;
    const std::optional<Text> typed =
        AskText(&window, {MessageText(126), MessageText(127), {}, 64, false});
    if (!typed) return;
    number = *typed;
  }
  // Trimmed before it is cut, so blanks in front do not use up the 64 characters: 3 blanks and 64
  // digits keep all the digits.
  number = Trim(number).substr(0, 64);
  // A number the phone would refuse is told before the question, not after it.
  const std::optional<Text> dialled = CommandNumber(number, NumberUse::Dialled);
  if (!dialled) {
    window.ShowError(BadNumberText(number));
    return;
  }
  // An accepted but empty number, as opposed to a refused one, ends the command without a message.
  if (dialled->empty()) return;
  if (window.AskUser(MessageText(kQuestionCaption),
                     Utf8ToCp1250("Vytočit číslo ") + number + "?") != kButtonOk) {
    return;
  }
  // Has to live until Dial has returned; when it tests false the phone is left alone.
  PhoneOperation phone(link, window);
  if (phone) Dial(link, number);
}

void SwitchPhoneOff(MainWindow& window) {
  if (window.AskUser(MessageText(kQuestionCaption), Utf8ToCp1250("Chcete vypnout telefon?")) !=
      kButtonOk) {
    return;
  }
  PhoneLink& link = window.Parts().link;
  {
    // The inner block ends the operation before the link is disconnected below; without it the
    // operation would still be open on a closed link. If it cannot start, the link stays
    // connected.
    PhoneOperation phone(link, window);
    if (!phone) return;
    SwitchOff(link);
  }
  link.Disconnect();
  window.RefreshStatusBar();
}

// New, Edit and Delete, each registered once: what they do is the current
// view's row.
void RegisterItemCommands(MainWindow& window) {
  using ItemHandler = void (*)(MainWindow&);
  struct ItemHandlers {
    ItemHandler add, edit, remove;  // nullptr: the command does nothing in that view
  };
  // Static, because the registered handlers search it long after this function has returned. A
  // view missing here has none of the three commands.
  static const std::map<ViewKind, ItemHandlers> kByView = {
      {ViewKind::LocalPhonebook, {NewEntry, EditSelectedEntry, DeleteSelectedItem}},
      {ViewKind::PhonePhonebook, {NewEntry, EditSelectedEntry, DeleteSelectedItem}},
      // Call lists are cleared as a whole (`Command::DeleteDialled`).
      {ViewKind::CallLists, {NewLocalEntry, EditSelectedEntry, nullptr}},
      {ViewKind::Messages, {NewMessage, EditMessage, DeleteSelectedMessage}},
      {ViewKind::Networks, {NewOperator, EditSelectedOperator, DeleteSelectedItem}},
      {ViewKind::Appointments, {NewAppointment, EditAppointment, DeleteSelectedItem}},
  };
  // Each command is paired with a member of ItemHandlers, so one lambda serves all three. EditItem
  // in the Messages view, for example, picks the edit slot of the Messages row and calls
  // EditMessage.
  const std::pair<Command, ItemHandler ItemHandlers::*> commands[] = {
      {Command::NewItem, &ItemHandlers::add},
      {Command::EditItem, &ItemHandlers::edit},
      {Command::DeleteItem, &ItemHandlers::remove},
  };
  for (const auto& command : commands) {
    // Copied out because the lambda keeps it by value; the array it comes from is gone when the
    // command runs.
    ItemHandler ItemHandlers::*slot = command.second;
    window.Commands().Register(command.first, [&window, slot] {
      auto found = kByView.find(window.State().CurrentView);
      if (found == kByView.end()) return;
      if (ItemHandler handler = found->second.*slot) handler(window);
    });
  }
}

}  // namespace

// The handlers hold the window by reference, so it must outlive the last command run from the
// table.
void RegisterTransferCommands(MainWindow& window) {
  CommandTable& commands = window.Commands();
  // Shared ownership keeps the range alive as long as the handler that captures it, and gives all
  // runs the same one.
  auto range = std::make_shared<SendRange>();
  commands.Register(Command::SendPhonebook, [&window, range] { SendPhonebook(window, *range); });
  commands.Register(Command::PhoneToLocal, [&window] { window.Session().PhoneToLocal(); });
  commands.Register(Command::LocalToPhone, [&window] { window.Session().LocalToPhone(); });
  commands.Register(Command::AddPrefix, [&window] { window.Session().AddPrefix(); });
  commands.Register(Command::DeleteDialled, [&window] { window.Session().DeleteDialled(); });
  commands.Register(Command::Dial, [&window] { DialSelected(window); });
  commands.Register(Command::HangUp, [&window] {
    PhoneOperation phone(window.Parts().link, window);
    if (phone) HangUp(phone.Link());
  });
  commands.Register(Command::SwitchPhoneOff, [&window] { SwitchPhoneOff(window); });
  commands.Register(Command::SetPhoneClock, [&window] { window.Session().SetPhoneClock(); });
  commands.Register(Command::SendCalendar, [&window] { window.Session().SendCalendar(); });
  commands.Register(Command::SendOperators,
                    [&window] { window.Session().SendPreferredOperators(); });
  commands.Register(Command::EditContact, [&window] { EditSelectedContact(window); });
  commands.Register(Command::Locks, [&window] { RunLockDialog(window); });
  commands.Register(Command::Forwarding, [&window] { RunForwardDialog(window); });
  RegisterItemCommands(window);
}

}  // namespace kavlor
