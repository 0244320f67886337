// The session's commands without a window: what reached the phone (the
// simulator's record), what the files hold, what the user was told and
// asked, and that each command ends in one word that its view changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "desk/phone_operation.h"
#include "desk_fixture.h"
#include "services/phonebook.h"
#include "services/security.h"
#include "sim/networks.h"
#include "sim/phone_settings.h"
#include "sim/phonebook.h"
#include "sim/security.h"
#include "storage/contacts_db.h"

namespace kavlor::testing {
namespace {

// Checks work on two levels: the session's own lists, and the simulator's state read directly, so
// a list that only looks right cannot hide a wrong write to the phone.
class DeskSessionTest : public DeskTest {
 protected:
  // Reading the phonebook sends commands of its own, so the command record and the view changes
  // are cleared afterwards. What a test then finds in them comes from its own steps.
  void ShowPhone() {
    session.Prepare(ViewKind::PhonePhonebook);
    ASSERT_TRUE(session.State().PhonePhonebook.has_value());
    phone().ClearCommands();
    ui.Changed.clear();
  }
  // The number the simulated SIM holds at `index`; empty when none.
  std::string SimNumber(int index) {
    // Waiting first lets the simulator finish the commands already sent. The number comes back as
    // a copy, so nothing refers to the simulator's state after the call.
    phone().WaitIdle();
    return phone().WithPhone([index](phonesim::Phone& p) {
      const auto& held = p.Get<phonesim::PhonebookArea>()->Find("SM")->Slots;
      auto found = held.find(index);
      return found == held.end() ? std::string() : found->second.Number;
    });
  }
};

TEST_F(DeskSessionTest, AMovedPhoneEntryIsWrittenBeforeItsOldPlaceIsDeletedAndTheListFollows) {
  ShowPhone();
  // The edit names a position in the list, not an index in the phone; PositionOf turns SIM index
  // 16 into that position.
  const EntryEdit edit{
      ItemList::PhonePhonebook, PositionOf(ItemList::PhonePhonebook, kMemorySM, 16), {}, {}, true};
  ASSERT_TRUE(session.EntryToEdit(edit).has_value());
  // Index 200 differs from the entry's 16, which makes this save a move: one write and one delete.
  EXPECT_TRUE(session.SaveEntry(
      edit, {Utf8ToCp1250("Öko Servis s.r.o."), "+420607666777", kMemorySM, 200, false}));
  // The command with an index alone deletes. It comes second, so a refused write cannot lose the
  // entry. Ö is 5C in the GSM alphabet, the code of a plain backslash, and goes out as the escape
  // \5C.
  EXPECT_EQ(Sent("AT+CPBW"),
            (std::vector<std::string>{"AT+CPBW=200,\"+420607666777\",,\"\\5Cko Servis s.r.o.\"",
                                      "AT+CPBW=16"}));
  const EntryList& list = *session.State().PhonePhonebook;
  EXPECT_EQ(list.FindEntry(kMemorySM, 16), -1);
  EXPECT_GE(list.FindEntry(kMemorySM, 200), 0);
  // The move takes two commands but is told to the view once.
  EXPECT_EQ(ui.Changed, std::vector<ViewKind>{ViewKind::PhonePhonebook});
  EXPECT_EQ(ui.YieldsOutsideBusy, 0);
}

TEST_F(DeskSessionTest, ARefusedPhoneWriteLeavesTheListAsThePhoneHoldsIt) {
  ShowPhone();
  // A copy, not a reference: it has to keep the state from before the refused save.
  const EntryList before = *session.State().PhonePhonebook;
  // Switched on only after ShowPhone, so the list was read normally and just the write is refused.
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT+CPBW"; });
  const EntryEdit edit{
      ItemList::PhonePhonebook, PositionOf(ItemList::PhonePhonebook, kMemorySM, 1), {}, {}, true};
  EXPECT_FALSE(session.SaveEntry(edit, {"Jana", "+420603000000", kMemorySM, {}, false}));
  const EntryList& after = *session.State().PhonePhonebook;
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[PositionOf(ItemList::PhonePhonebook, kMemorySM, 1)].Number, "+420603123456");
  EXPECT_EQ(ui.Errors.size(), 1u);  // the link told it
  EXPECT_TRUE(ui.Changed.empty());
}

TEST_F(DeskSessionTest, ALocalEntryTakesTheFirstFreeIndexAndAClashIsAskedFirst) {
  session.LoadLocal();
  // No position means a new entry. With no index typed either, the fresh folder's empty list gives
  // Adam index 1 and Bára index 2.
  const EntryEdit add{ItemList::LocalPhonebook, std::nullopt, {}, {}, false};
  ASSERT_TRUE(session.SaveEntry(add, {"Adam", "+420601000001", kMemorySM, {}, false}));
  ASSERT_TRUE(session.SaveEntry(add, {"Bára", "+420601000002", kMemorySM, {}, true}));
  // A reference, so the checks after the loop see the list as the later saves left it.
  const EntryList& local = session.State().Local->Entries;
  EXPECT_EQ(local.FindEntry(kMemorySM, 1), 0);
  EXPECT_GE(local.FindEntry(kMemorySM, 2), 0);
  EXPECT_EQ(session.State().Local->Counts[kMemorySM], 2);
  EXPECT_TRUE(ui.Questions.empty());

  // Adam typed into Bára's place: declined keeps both, agreed replaces her.
  for (int answer : {0, kAnswerOk}) {
    // The declined pass has to come first: it leaves Adam at index 1, where the second pass looks
    // him up again. After the agreed pass he holds index 2 and his old place is gone, so one entry
    // remains of two.
    ui.Answer = answer;
    const EntryEdit edit{ItemList::LocalPhonebook,
                         PositionOf(ItemList::LocalPhonebook, kMemorySM, 1),
                         {},
                         {},
                         false};
    EXPECT_EQ(session.SaveEntry(edit, {"Adam", "+420601000001", kMemorySM, 2, false}),
              answer == kAnswerOk);
  }
  EXPECT_EQ(ui.Questions, (std::vector<std::string>(2, "Chcete přepsat existující položku?")));
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0].Name, "Adam");
  // Saving to the local list sends no phonebook write to the phone.
  EXPECT_TRUE(Sent("AT+CPBW").empty());
}

TEST_F(DeskSessionTest, AnEditedAndMovedPhoneContactReachesTheTableAndThePhoneInThatOrder) {
  ShowPhone();
  const ContactEdit edit{ItemList::PhonePhonebook,
                         PositionOf(ItemList::PhonePhonebook, kMemoryAD, 2), true};
  // The contact is handed out as a value; changes to it count only once SaveContact gets it back.
  std::optional<Contact> shown = session.ContactToEdit(edit);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->Index, 2);
  EXPECT_EQ(Cp1250ToUtf8(ContactPart(shown->Name, 1)), "Šťastný");
  shown->TelCell = "+420602999999";
  // The contact still carries index 2 while the target is 7, so this save both changes the number
  // and moves the contact.
  ASSERT_TRUE(session.SaveContact(edit, *shown, 7));
  const std::vector<std::string> writes = Sent("AT^SBNW=\"VCF\"");
  ASSERT_GE(writes.size(), 2u);
  // A contact may take several commands, and their number is left open here. The loop stops before
  // the last one, which must be the delete of old place 2, sent after the whole contact stands at
  // 7.
  for (size_t i = 0; i + 1 < writes.size(); ++i) {
    EXPECT_TRUE(writes[i].starts_with("AT^SBNW=\"VCF\",7,")) << writes[i];
  }
  EXPECT_EQ(writes.back(), "AT^SBNW=\"VCF\",2,0");
  // The table lies beside the phonebook under the same name with the extension DBF. It is loaded
  // anew from disk, so the checks see what was stored and not what the session remembers.
  ContactList table(ChangeExtension(settings.LocalPhoneDir, "DBF"));
  ASSERT_TRUE(LoadContacts(table));
  const int position = FindContactPosition(table, 7);
  ASSERT_GE(position, 0);
  EXPECT_EQ(table[static_cast<size_t>(position)].TelCell, "+420602999999");
  // A negative position means not found: the record moved to 7 and left no second copy at 2.
  EXPECT_LT(FindContactPosition(table, 2), 0);
  EXPECT_GE(session.State().PhonePhonebook->FindEntry(kMemoryAD, 7), 0);
  EXPECT_EQ(session.State().PhonePhonebook->FindEntry(kMemoryAD, 2), -1);
  EXPECT_EQ(ui.Changed, std::vector<ViewKind>{ViewKind::PhonePhonebook});
}

TEST_F(DeskSessionTest, APhoneDeleteLeavesTheListOnlyWhenThePhoneConfirmed) {
  ShowPhone();
  // DeleteItem takes no arguments; what it deletes comes from the session's state, here the view
  // in sight and the selected entry.
  session.State().CurrentView = ViewKind::PhonePhonebook;
  const size_t entries = session.State().PhonePhonebook->size();
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT+CPBW=16"; });
  Select(ItemList::PhonePhonebook, kMemorySM, 16);
  session.DeleteItem();
  EXPECT_EQ(session.State().PhonePhonebook->size(), entries);
  EXPECT_EQ(ui.Questions, std::vector<std::string>{"Chcete smazat vybranou položku?"});
  // Told once, by the session, not by the link too.
  EXPECT_EQ(ui.Errors, std::vector<std::string>{"Telefon položku nesmazal; v seznamu zůstává."});
  // The quiet mode must end after a failed delete as well, or later link errors would go untold.
  EXPECT_FALSE(link.QuietErrors);
  EXPECT_TRUE(ui.Changed.empty());

  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor.clear(); });
  Select(ItemList::PhonePhonebook, kMemorySM, 16);
  session.DeleteItem();
  EXPECT_EQ(session.State().PhonePhonebook->size(), entries - 1);
  EXPECT_EQ(SimNumber(16), "");
  // A selection is a position in the list. Kept after the delete, it would point at the next entry
  // or past the end.
  EXPECT_FALSE(session.State().SelectedEntry.IsSet());
  // One change for two deletes: the refused one left the list alone and told the view nothing.
  EXPECT_EQ(ui.Changed, std::vector<ViewKind>{ViewKind::PhonePhonebook});
}

TEST_F(DeskSessionTest, AMessageLeavesTheListOnlyWithAllItsPartsDeleted) {
  session.Prepare(ViewKind::Messages);
  SmsList& messages = *session.State().Messages;
  // The size stands for "none found". If no message has several parts, the assertion below ends
  // the test before the value is used as a position.
  size_t joined = messages.Size();
  for (size_t i = 0; i < messages.Size(); ++i) {
    if (messages[i].Parts.size() > 1) joined = i;
  }
  ASSERT_LT(joined, messages.Size());
  // Collected before the delete, because the message and its parts leave the list with it. The
  // order counts too: the commands must follow the order of the parts.
  std::vector<std::string> expected;
  for (const SmsPartRef& part : messages[joined].Parts) {
    expected.push_back("AT+CMGD=" + std::to_string(part.Index));
  }
  phone().ClearCommands();
  const size_t before = messages.Size();
  session.State().SelectItem({ItemList::Messages, joined});
  session.DeleteMessage();
  EXPECT_EQ(Sent("AT+CMGD="), expected);
  EXPECT_EQ(messages.Size(), before - 1);

  // Now the phone refuses every message delete, so message 0 has to stay in the list.
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT+CMGD"; });
  session.State().SelectItem({ItemList::Messages, 0});
  session.DeleteMessage();
  EXPECT_EQ(messages.Size(), before - 1);
  EXPECT_EQ(ui.Errors.size(), 1u);
  EXPECT_EQ(ui.Changed, std::vector<ViewKind>(2, ViewKind::Messages));
}

TEST_F(DeskSessionTest, TheOperatorsAreEditedInTheListAndGoToThePhoneAsItHoldsThem) {
  session.Prepare(ViewKind::Networks);
  NetworkList& preferred = *session.State().Networks.Preferred;
  const size_t before = preferred.size();
  // Position 0 and an unknown network name are both turned down with an error each, and neither
  // touches the list.
  EXPECT_EQ(session.SaveOperator(std::nullopt, "23003", "0"), OperatorSaved::BadPosition);
  EXPECT_EQ(session.SaveOperator(std::nullopt, Utf8ToCp1250("žádná síť"), "5"),
            OperatorSaved::Refused);
  EXPECT_EQ(ui.Errors.size(), 2u);
  EXPECT_EQ(preferred.size(), before);
  EXPECT_EQ(session.SaveOperator(std::nullopt, "23003", "5"), OperatorSaved::Saved);
  EXPECT_EQ(preferred.size(), before + 1);
  // Status holds the operator's place in the phone's preferred list, which need not match its
  // position here. The loop therefore searches for place 2 instead of computing it.
  for (size_t i = 0; i < preferred.size(); ++i) {
    if (preferred[i].Status == 2) session.State().SelectItem({ItemList::PreferredOperators, i});
  }
  ASSERT_NE(session.State().Operator(), nullptr);
  session.DeleteItem();
  session.SendPreferredOperators();
  phone().WaitIdle();
  const std::map<int, int> held = phone().WithPhone(
      [](phonesim::Phone& p) { return p.Get<phonesim::NetworksArea>()->Preferred; });
  // Places keep their numbers and may have gaps: with 2 deleted, 3 does not move up, and the new
  // operator stands at 5 as typed.
  EXPECT_EQ(held, (std::map<int, int>{{1, 23001}, {3, 23201}, {5, 23003}}));
  EXPECT_EQ(ui.Changed, std::vector<ViewKind>(2, ViewKind::Networks));
}

TEST_F(DeskSessionTest, ARefusedCalendarWriteIsToldAndTheEntryStaysToBeSent) {
  session.Prepare(ViewKind::Appointments);
  CalendarList& calendar = *session.State().Appointments;
  ASSERT_FALSE(calendar.empty());
  CalendarEntry entry = calendar[0];
  // The flag marks an entry as still to be sent, which gives SendCalendar something to write.
  entry.Changed = true;
  calendar.Replace(0, std::move(entry));
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT^SBNW"; });
  session.SendCalendar();
  ASSERT_FALSE(ui.Errors.empty());
  EXPECT_TRUE(ui.Errors.back().starts_with("Kalendář nebyl odeslán celý")) << ui.Errors.back();
  // The flag survives the refusal, so the next send can try this entry again.
  EXPECT_TRUE(calendar[0].Changed);
  EXPECT_FALSE(link.QuietErrors);
  EXPECT_EQ(ui.Changed, std::vector<ViewKind>{ViewKind::Appointments});
}

TEST_F(DeskSessionTest, TheDialledNumbersAreDeletedAfterAskingAndTheCallListsReadAgain) {
  session.Prepare(ViewKind::CallLists);
  ASSERT_TRUE(session.State().CallLists.has_value());
  phone().ClearCommands();
  // Declined first: the question has to hold back the command, not just accompany it.
  ui.Answer = 0;
  session.DeleteDialled();
  EXPECT_TRUE(Sent("AT^SDLD").empty());
  ui.Answer = kAnswerOk;
  session.DeleteDialled();
  EXPECT_EQ(Sent("AT^SDLD").size(), 1u);
  // The record was cleared after Prepare, so this one selection of the dialled numbers belongs to
  // the reading after the delete.
  EXPECT_EQ(Sent("AT+CPBS=\"DC\"").size(), 1u);  // the view in sight is read at once
  EXPECT_EQ(session.State().CallLists->FindEntry(kMemoryDC, 1), -1);
  EXPECT_EQ(ui.Changed, std::vector<ViewKind>{ViewKind::CallLists});
}

TEST_F(DeskSessionTest, TheLocalListStandsInForThePhonesAndThePhonesReplacesItOnlyReadWhole) {
  session.LoadLocal();
  ASSERT_TRUE(session.SaveEntry({ItemList::LocalPhonebook, std::nullopt, {}, {}, false},
                                {"Adam", "+420601000001", kMemorySM, 30, false}));
  // This fills only the session's phone list. The used count becomes 1, from the one local entry,
  // and no command goes out.
  session.LocalToPhone();
  const EntryList& phoneList = *session.State().PhonePhonebook;
  EXPECT_GE(phoneList.FindEntry(kMemorySM, 30), 0);
  EXPECT_EQ(session.State().Memories.Status[kMemorySM].Used, 1);
  EXPECT_TRUE(phone().Commands().empty());

  // A phone list that was not read whole never replaces the local one.
  session.State().ViewReads[static_cast<size_t>(ViewKind::PhonePhonebook)] =
      ReadOutcome::NotAnswered;
  // Refused with one error and no change told. The outcome is set by hand, so the same call can be
  // tried again below with Done.
  session.PhoneToLocal();
  EXPECT_EQ(ui.Errors.size(), 1u);
  session.State().ViewReads[static_cast<size_t>(ViewKind::PhonePhonebook)] = ReadOutcome::Done;
  session.PhoneToLocal();
  EXPECT_TRUE(ui.Questions.empty());  // nothing of the local list is lost
  EXPECT_EQ(ui.Changed, (std::vector<ViewKind>{ViewKind::LocalPhonebook, ViewKind::PhonePhonebook,
                                               ViewKind::LocalPhonebook}));
}

TEST_F(DeskSessionTest, ThePhoneClockIsSetToTheComputersTime) {
  // The time comes from the fixture's fixed date: 2004, 3, 5, 9, 7, 42 becomes 04/03/05,09:07:42,
  // with a two-digit year and leading zeros.
  session.SetPhoneClock();
  EXPECT_EQ(Sent("AT+CCLK="), std::vector<std::string>{"AT+CCLK=\"04/03/05,09:07:42\""});
  EXPECT_FALSE(ui.Busy);
}

TEST_F(DeskSessionTest, RingSettingsSendOnlyChangesInsideTheBusyWindowAndFollowARefusal) {
  RingRanges ranges;
  RingSettings ring = session.ReadRing(ranges);
  EXPECT_GT(ranges.VolumeHigh, 0);
  phone().ClearCommands();
  // Tone, volume and alert mode go in just as they were read, so there is no difference to send.
  session.SetRingTone(ring, ring.Type, ring.Volume);
  session.SetAlertMode(ring, ring.AlertMode);
  EXPECT_TRUE(phone().Commands().empty());
  session.SetRingTone(ring, ring.Type, 4);
  EXPECT_EQ(ring.Volume, 4);
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT+CVIB="; });
  session.SetRingSwitch(ring, RingSwitch::Vibration, 1);
  EXPECT_EQ(ring.Vibration, 0);  // what the phone still holds
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor.clear(); });
  session.SetRingSwitch(ring, RingSwitch::Mute, 1);
  EXPECT_EQ(ring.Mute, 1);
  phone().WaitIdle();
  // Asked of the simulator itself, since the ring structure could hold 4 without the phone having
  // received it.
  EXPECT_EQ(phone().WithPhone([](phonesim::Phone& p) {
    return p.Get<phonesim::PhoneSettingsArea>()->State().RingVolume;
  }),
            4);
  EXPECT_EQ(ui.YieldsOutsideBusy, 0);
  EXPECT_FALSE(ui.Busy);
}

// The SIM waits for its PIN when the send starts: a wrong PIN is told and
// asked for again, never with the busy window over the question, and the
// write goes through with the right one.
TEST_F(DeskSessionTest, SendingAsksForTheCodeUntilTheWriteGoesThrough) {
  // Locked only after SetUp has connected, so the PIN is first needed when the send writes.
  phone().WithPhone([](phonesim::Phone& p) {
    p.Get<phonesim::SecurityArea>()->State().Sim = phonesim::SimState::kPin;
  });
  session.LoadLocal();
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Index = 7;
  entry.Name = "Eva";
  entry.Number = "+420601000007";
  entry.Changed = true;
  session.State().Local->Entries.Insert(entry);
  session.State().CurrentView = ViewKind::LocalPhonebook;
  // The first code is wrong and the second right, which is why the PIN is asked for twice below.
  ui.Codes = {"9999", "1234"};
  SendChoice choice;
  choice.Memories[1] = true;  // SM
  session.SendPhonebook(choice, false);
  EXPECT_EQ(ui.CodeNames, (std::vector<std::string>{"SIM PIN", "SIM PIN"}));
  EXPECT_NE(std::find(ui.Errors.begin(), ui.Errors.end(), "Chybný PIN"), ui.Errors.end());
  EXPECT_EQ(ui.AskedInsideBusy, 0);
  EXPECT_FALSE(ui.Busy);
  EXPECT_EQ(SimNumber(7), "+420601000007");
  EXPECT_EQ(ui.Changed, std::vector<ViewKind>{ViewKind::LocalPhonebook});
}

// A failed write asks for a code only when the phone says it waits for one.
TEST_F(DeskSessionTest, AWriteIsTriedAgainOnlyForACodeThePhoneWaitsFor) {
  int writes = 0;
  int asked = 0;
  // The write would succeed only at its sixth call. The SIM waits for no code yet, so the first
  // failure ends it and the question is not asked.
  EXPECT_FALSE(WriteWithCode(
      link, [&] { return ++writes > 5; }, [&](int) { return ++asked > 0; }));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(asked, 0);

  phone().WithPhone([](phonesim::Phone& p) {
    p.Get<phonesim::SecurityArea>()->State().Sim = phonesim::SimState::kPin;
  });
  writes = 0;
  // The answer is false only for the SIM PIN state. Any other state would bring a second write, so
  // the count also proves which state was passed.
  EXPECT_FALSE(WriteWithCode(
      link, [&] { return ++writes > 5; }, [&](int state) { return state != kSimPin; }));
  EXPECT_EQ(writes, 1);  // the user gave up
  writes = 0;
  // The first write fails, the question is answered with yes, and the second succeeds. That yes
  // alone brings the retry; no code is entered here.
  EXPECT_TRUE(WriteWithCode(
      link, [&] { return ++writes > 1; }, [](int state) { return state == kSimPin; }));
  EXPECT_EQ(writes, 2);
}

// A write's own quiet stretch ends inside the command's: the command's
// stays quiet until it ends.
TEST_F(DeskSessionTest, AQuietOperationStaysQuietThroughTheServicesItCalls) {
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT+CPBW=16"; });
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Index = 30;
  entry.Name = "Eva";
  entry.Number = "+420601000030";
  {
    // The inner braces matter: the operation ends at the closing one, and only then may the quiet
    // mode be off.
    PhoneOperation operation(link, ui, PhoneOperation::Errors::Quiet);
    ASSERT_TRUE(operation);
    EXPECT_TRUE(WriteOneEntry(link, entry));
    // The refused delete follows the good write on purpose. Had the write's end switched the quiet
    // mode off, this error would be recorded.
    EXPECT_FALSE(DeleteOneEntry(link, kMemorySM, 16));
  }
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(ui.Errors.empty()) << ui.Errors.front();
  EXPECT_FALSE(link.QuietErrors);
}

TEST_F(DeskSessionTest, APhoneOperationThatCannotConnectShowsNoBusyWindow) {
  // Disconnecting forces the operation to connect again, and stopping the simulator makes that
  // attempt fail.
  link.Disconnect();
  phone().Stop();
  {
    PhoneOperation operation(link, ui, PhoneOperation::Errors::Quiet);
    EXPECT_FALSE(operation);
    EXPECT_FALSE(ui.Busy);
    EXPECT_FALSE(link.QuietErrors);
  }
  EXPECT_FALSE(ui.Busy);
}

// A local phonebook saved again in UTF-16 is not read as garbage: the
// opening says what it found, the list stays empty, and what is added to it
// is never saved over the file.
TEST_F(DeskSessionTest, ALocalPhonebookInAnotherEncodingIsToldAndNeverSavedOver) {
  // The byte order mark FF FE, then each character followed by a zero byte: little-endian UTF-16
  // of an otherwise ordinary phonebook line.
  std::string utf16 = "\xFF\xFE";
  for (const char c : std::string("\"SM\",1,\"Jan\",\"'601\",\" \",129\r\n")) utf16 += {c, '\0'};
  WriteFile(settings.LocalPhoneDir, utf16);
  session.LoadLocal();
  ASSERT_EQ(ui.Errors.size(), 1u);
  EXPECT_EQ(ui.Errors[0], "Soubor " + settings.LocalPhoneDir +
                              " není místní seznam v kódové stránce 1250: značka pořadí bajtů "
                              "UTF-16. Seznam zůstane prázdný a soubor se nepřepíše.");
  ASSERT_TRUE(session.State().Local.has_value());
  EXPECT_TRUE(session.State().Local->Entries.empty());
  // The added entry gives the release something it could save; the file must still match byte for
  // byte afterwards.
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Index = 2;
  entry.Name = "Eva";
  entry.Number = "602";
  session.State().Local->Entries.Insert(entry);
  ReleasePhoneData(session.State(), &ui, &today);
  EXPECT_EQ(ReadFile(settings.LocalPhoneDir), utf16);
}

}  // namespace
}  // namespace kavlor::testing
