#pragma once
// The desktop program's session: the shared state and every command's work
// on it, on the phone and in the files. A window asks its form, hands what
// was typed to the session and repaints when the session's DeskUi hears
// DataChanged; the session asks its questions through the same DeskUi.
//
//   DeskSession session(link, settings, clock, ui);
//   session.Prepare(ViewKind::PhonePhonebook);          // reads what it lacks
//   EntryEdit edit{ItemList::PhonePhonebook, 3, {}, {}, true};
//   if (auto shown = session.EntryToEdit(edit)) {
//     EntryFields typed = ...;                          // the form's fields
//     session.SaveEntry(edit, typed);                   // ui.DataChanged(...)
//   }
#include <array>
#include <cstddef>
#include <optional>

#include "desk/app_state.h"
#include "desk/view_reader.h"
#include "encoding/text.h"
#include "services/phone_settings.h"
#include "storage/contact.h"
#include "storage/phonebook_entry.h"

namespace kavlor {

class DateTimeSource;
class DeskUi;
class PhoneLink;
struct Settings;

// The memories an entry can be put in, in the order of the memory list:
// FD, SM, ME, ON. Contacts (AD) have their own form and go through the
// card service, never through AT+CPBS.
inline constexpr int kEntryMemories[] = {kMemoryFD, kMemorySM, kMemoryME, kMemoryON};

// A phonebook entry created or edited in the local or the phone list.
struct EntryEdit {
  ItemList List = ItemList::LocalPhonebook;  // LocalPhonebook or PhonePhonebook
  std::optional<size_t> Position;            // the entry edited; none for a new one
  Text Name, Number;                         // what a new entry starts with
  bool WriteToPhone = false;
};
// What the entry form returned.
struct EntryFields {
  Text Name, Number;
  int Memory = kMemorySM;
  std::optional<int> Index;  // none: the first free one (or the entry's own)
  bool Vip = false;
};

// A contact (memory AD) created or edited in the local or the phone list.
struct ContactEdit {
  ItemList List = ItemList::LocalPhonebook;  // LocalPhonebook or PhonePhonebook
  std::optional<size_t> Position;            // the contact's entry; none for a new one
  bool WriteToPhone = false;
};

// The memories in the order they are sent: FD, SM, ME, ON, AD.
inline constexpr std::array<int, 5> kSendOrder{0, 1, 2, 4, 3};
struct SendChoice {
  std::array<bool, 5> Memories{};  // in kSendOrder
  bool OnlyChanged = true;
};

// The ring settings the melody window shows, as the phone holds them.
struct RingSettings {
  int Type = 0, Volume = 0, Vibration = 0, Mute = 0, AlertMode = 0;
};
enum class RingSwitch { Vibration, Mute };

// How an operator's edit ended; the form stays open for another try after
// Refused and BadPosition (both told).
enum class OperatorSaved { Saved, GivenUp, Refused, BadPosition };

class DeskSession {
 public:
  DeskSession(PhoneLink& link, Settings& settings, const DateTimeSource& clock, DeskUi& ui);

  AppState& State() { return state_; }
  const AppState& State() const { return state_; }
  PhoneLink& Link() { return link_; }
  DeskUi& Ui() { return ui_; }

  // Makes `view` current and reads what it lacks (no DataChanged: the
  // caller shows it).
  void Prepare(ViewKind view);
  // The local phonebook from its file, when it is absent.
  void LoadLocal();
  // Asks for the code of a PIN state (a PUK and a new PIN for the PUK
  // states) and enters it; a wrong code is told. False when the user gave up.
  bool EnterSimCode(int pinState);

  // --- phonebook entries and contacts ---
  // The entry the form starts with; nothing when the edit names none.
  std::optional<PhonebookEntry> EntryToEdit(const EntryEdit& edit);
  // Saves what the form returned: index clashes asked about, written to the
  // phone when asked, the lists following what the phone took. True when
  // the entry was saved into the list.
  bool SaveEntry(const EntryEdit& edit, const EntryFields& typed);
  // The contact the form starts with (its record, Index the entry's for an
  // edited one); nothing when the edit names none. Loads the local list.
  std::optional<Contact> ContactToEdit(const ContactEdit& edit);
  // Saves the contact the form returned (`typedIndex` none: its own index,
  // or the lowest free one for a new contact) into the list and the
  // contacts table, and its card to the phone when asked.
  bool SaveContact(const ContactEdit& edit, const Contact& typed, std::optional<int> typedIndex);
  // Deletes the selected item of the current view after asking: a phonebook
  // entry (on the phone first in the phone view), an appointment or a
  // preferred operator.
  void DeleteItem();
  // Deletes the selected message, every part of it, on the phone.
  void DeleteMessage();

  // --- moving lists ---
  void SendPhonebook(const SendChoice& choice, bool rangeOn);
  void PhoneToLocal();
  void LocalToPhone();
  void AddPrefix();
  void DeleteDialled();
  void SendCalendar();
  void SetPhoneClock();
  void SendPreferredOperators();
  // The preferred operator at `position` (none: a new one) takes `label`
  // (a known network's label or a code) at `index`.
  OperatorSaved SaveOperator(std::optional<size_t> position, const Text& label, const Text& index);

  // --- ring settings: each inside the busy window, each change sent alone ---
  // What the phone holds, and the ranges its type and volume lists take.
  RingSettings ReadRing(RingRanges& ranges);
  // Sends a type or volume that differs from `ring`'s.
  void SetRingTone(RingSettings& ring, int type, int volume);
  // Sends a changed switch, then keeps in `ring` what the phone says it holds.
  void SetRingSwitch(RingSettings& ring, RingSwitch which, int value);
  void SetAlertMode(RingSettings& ring, int mode);
  void RingTest();

 private:
  std::optional<EntryList> PhoneHeldEntries(int memory);
  void CarryNumberToContacts(const Text& oldNumber, const Text& newNumber, bool vip);
  bool StoreContacts();
  void DeleteEntryItem();
  bool Ask(const Text& text);

  PhoneLink& link_;
  Settings& settings_;
  const DateTimeSource& clock_;
  DeskUi& ui_;
  AppState state_;
  ViewReader reader_;
};

}  // namespace kavlor
