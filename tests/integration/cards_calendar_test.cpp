// Business cards and the calendar over the real channel against the
// simulated phone.
#include "services/cards_calendar.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "encoding/code_page_1250.h"
#include "integration/objects_fixture.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

// The helper below reads the phone's command log, so the tests can tell which slots a write
// touched, and not merely what the program reports.
class CardsCalendarTest : public PhoneObjectsTest {
 protected:
  // Slots whose object was written (its first part) or emptied.
  std::set<int> Written(std::string_view code, bool deleted = false) {
    // A set, so a slot counts once and the order in which the slots were sent does not matter.
    std::set<int> slots;
    const std::string prefix = "AT^SBNW=\"" + std::string(code) + "\",";
    for (const std::string& c : phone().Commands()) {
      if (!c.starts_with(prefix)) continue;
      // What is left starts with the slot number: for slot 5 it is "5,1,1" for a write in one part
      // and "5,0" for an emptying. std::stoi stops at the first comma and gives 5.
      std::string rest = c.substr(prefix.size());
      const bool isDelete = rest.ends_with(",0");
      // A write counts by its first part, the ",1," after the slot. Slot 1 itself has no comma
      // before it, so a later part such as "1,2,2" does not match.
      if (isDelete == deleted && (deleted || rest.find(",1,") != std::string::npos))
        slots.insert(std::stoi(rest));
    }
    return slots;
  }
};

// Two reads into the same contact list: the second must again report 3 used slots, not 6, and must
// not double the contacts.
TEST_F(CardsCalendarTest, ReadingTheContactsMemoryCountsThisReadsCards) {
  ASSERT_TRUE(Start());
  PhoneMemories memories;
  AddCardsMemory(objects(), memories);
  EXPECT_TRUE(MemoryInSet(memories.SupportedMemories, kMemoryAD));
  // Kept across both rounds, while the entry list starts empty in each.
  ContactList contacts;
  for (int round = 0; round < 2; ++round) {
    EntryList entries;
    ReadCardsMemory(objects(), contacts, entries, memories);
    EXPECT_EQ(memories.Status[kMemoryAD].Used, 3);
    EXPECT_EQ(memories.Status[kMemoryAD].Total, 100);
    ASSERT_EQ(entries.size(), 3u);
    ASSERT_EQ(contacts.size(), 3u);
  }
  // The position in the list is not the slot number, so slot 3 has to be looked up first; a
  // negative result would mean it is missing.
  int position = FindContactPosition(contacts, 3);
  ASSERT_GE(position, 0);
  // Names are held in code page 1250, hence the conversion before comparing with the UTF-8
  // literal.
  EXPECT_EQ(Cp1250ToUtf8(contacts[static_cast<size_t>(position)].Name), "Dvořáková;Lenka");
  EXPECT_EQ(contacts[static_cast<size_t>(position)].TelCell, "+420603000003");
  EXPECT_TRUE(ui.Errors.empty());  // the 97 empty slots pass silently
}

// Three cases at once: slot 1 is changed and has a record, slot 2 is changed without a record,
// slot 3 has a record but is unchanged. Only slot 1 may reach the phone.
TEST_F(CardsCalendarTest, OnlyChangedCardsWithARecordAreWritten) {
  ASSERT_TRUE(Start());
  TempFolder dir;
  const std::string path = dir / "Kavlor.dbf";
  ContactList table = OpenContactList(path, true);
  Contact one;
  one.Index = 1;
  one.Name = Utf8ToCp1250("Novák;Jan");
  one.TelCell = "+420601999999";
  table.Insert(one);
  Contact three = one;
  three.Index = 3;
  table.Insert(three);
  // The index is built from the path, so the table has to be saved before it.
  ASSERT_TRUE(SaveContacts(table));
  ContactFileIndex records = BuildContactFileIndex(path);

  EntryList entries;
  for (int index : {1, 2, 3}) {
    PhonebookEntry e;
    e.Memory = kMemoryAD;
    e.Index = static_cast<int16_t>(index);
    e.Changed = index != 3;
    entries.Insert(e);
  }
  PhoneMemories memories;
  // No slot range is given here, so the entries of all three slots are considered.
  CardsWritten result = WriteCardsMemory(objects(), entries, true, records, std::nullopt, memories);
  EXPECT_EQ(result.Written, 1);
  EXPECT_EQ(result.Skipped, std::vector<int>{2});
  // The slot is emptied first and then written in one part. Slots 2 and 3 must not appear at all.
  EXPECT_EQ(Sent("AT^SBNW"),
            (std::vector<std::string>{"AT^SBNW=\"VCF\",1,0", "AT^SBNW=\"VCF\",1,1,1"}));
  // A successful write clears the mark; the skipped entry in slot 2 keeps it, so its change is not
  // taken for sent.
  EXPECT_FALSE(entries[static_cast<size_t>(entries.FindEntry(kMemoryAD, 1))].Changed);
  EXPECT_TRUE(entries[static_cast<size_t>(entries.FindEntry(kMemoryAD, 2))].Changed);
  EXPECT_NE(StoredObjects("vcf").at(1).find("TEL;CELL:+420601999999\r\n"), std::string::npos);

  // A refused write keeps the entry marked.
  entries.At(static_cast<size_t>(entries.FindEntry(kMemoryAD, 3))).Changed = true;
  // The text matches the write of slot 3 but not its emptying, which ends in "3,0", so the refusal
  // comes at the second step.
  phone().ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT^SBNW=\"VCF\",3,1"; });
  // The range 3 to 3 keeps slot 2, still marked and still without a record, out of this call.
  result = WriteCardsMemory(objects(), entries, true, records, std::pair{3, 3}, memories);
  EXPECT_EQ(result.Failed, 1);
  EXPECT_TRUE(entries[static_cast<size_t>(entries.FindEntry(kMemoryAD, 3))].Changed);
}

TEST_F(CardsCalendarTest, TheCalendarIsSentOnlyWhereItChanged) {
  ASSERT_TRUE(Start());
  // A slot holding an object the program cannot take.
  phone().WithPhone([](phonesim::Phone& p) {
    p.Get<phonesim::ObjectsArea>()->Find("vcs")->Objects[9] =
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nCATEGORIES:HOLIDAY\r\nEND:VEVENT\r\n";
  });
  std::optional<CalendarList> calendar;
  ReadAllCalendar(objects(), calendar);
  ASSERT_TRUE(calendar);
  // The demo's entries in slots 1 to 6; the object in slot 9 is not among them.
  ASSERT_EQ(calendar->size(), 6u);
  EXPECT_TRUE(calendar->PhoneHasRichRules);
  // The lowest free slot, not the one after the highest used.
  EXPECT_EQ(FirstFreeCalendarIndex(*calendar), 7);

  phone().ClearCommands();
  CalendarWritten sent = WriteAllCalendar(objects(), calendar);
  EXPECT_EQ(sent.Written + sent.Deleted, 0);
  EXPECT_TRUE(Sent("AT^SBNW").empty());

  // One entry changed: only its slot is written.
  int position = FindCalendarEntry(*calendar, 5);
  // A copy is edited and put back with Replace; its Changed mark is what selects the slot for the
  // next write.
  CalendarEntry changed = (*calendar)[static_cast<size_t>(position)];
  changed.Description = "+420601000009";
  changed.Changed = true;
  calendar->Replace(static_cast<size_t>(position), changed);
  sent = WriteAllCalendar(objects(), calendar);
  // The log was last cleared before the first write, which sent nothing, so this one slot belongs
  // to the second.
  EXPECT_EQ(Written("VCS"), std::set<int>{5});
  EXPECT_TRUE(Written("VCS", true).empty());
  EXPECT_NE(StoredObjects("vcs").at(5).find("DESCRIPTION:+420601000009\r\n"), std::string::npos);

  // A deletion: every entry is written, its slot emptied, nothing else.
  phone().ClearCommands();
  calendar->Remove(static_cast<size_t>(FindCalendarEntry(*calendar, 2)));
  // With this flag set, the write sends every remaining entry, changed or not, and empties the
  // slots whose entries are gone: 6 entries less 1 give 5 written and 1 deleted.
  calendar->EntriesRemoved = true;
  sent = WriteAllCalendar(objects(), calendar);
  EXPECT_EQ(sent.Written, 5);
  EXPECT_EQ(sent.Deleted, 1);
  EXPECT_EQ(sent.Failed, 0);
  EXPECT_EQ(Written("VCS"), (std::set<int>{1, 3, 4, 5, 6}));
  EXPECT_EQ(Written("VCS", true), std::set<int>{2});
  auto slots = StoredObjects("vcs");
  EXPECT_FALSE(slots.contains(2));
  // Slot 9 has no entry in the list either, yet it must survive: emptying every slot without an
  // entry would destroy an object the program could not take.
  EXPECT_TRUE(slots.contains(9));
  // Cleared once the deletion has gone through, so the next write does not send the whole calendar
  // again.
  EXPECT_FALSE(calendar->EntriesRemoved);
  EXPECT_TRUE(ui.Errors.empty());
}

// Having no entry for a slot means a deletion only if the slot was read. Here slots 2 to 6 were
// not, so even with EntriesRemoved set they must stay.
TEST_F(CardsCalendarTest, ACancelledReadLeavesTheUnreadSlotsAlone) {
  ASSERT_TRUE(Start());
  ui.PressEscapeAfterYields(1);
  std::optional<CalendarList> calendar;
  ReadAllCalendar(objects(), calendar);  // stops after slot 1
  ASSERT_EQ(calendar->size(), 1u);
  calendar->EntriesRemoved = true;
  phone().ClearCommands();
  WriteAllCalendar(objects(), calendar);
  // The flag still makes the one entry that was read go out, though nothing in it changed.
  EXPECT_EQ(Written("VCS"), std::set<int>{1});
  EXPECT_TRUE(Written("VCS", true).empty());
  EXPECT_EQ(StoredObjects("vcs").size(), 6u);
}

// On a phone without the extensions both calls decide without sending a command.
TEST_F(CardsCalendarTest, WithoutExtensionsNothingIsOffered) {
  ASSERT_TRUE(Start(phonesim::Profile::kGeneric));
  PhoneMemories memories;
  AddCardsMemory(objects(), memories);
  EXPECT_FALSE(MemoryInSet(memories.SupportedMemories, kMemoryAD));
  std::optional<CalendarList> calendar;
  ReadAllCalendar(objects(), calendar);
  // The list exists but is empty, so callers need not treat this phone as one whose calendar is
  // still unread.
  EXPECT_TRUE(calendar && calendar->empty());
  EXPECT_TRUE(phone().Commands().empty());
}

}  // namespace
}  // namespace kavlor::testing
