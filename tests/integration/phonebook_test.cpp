// Phonebook memories over the real channel against the simulated phone.
#include "services/phonebook.h"

#include <algorithm>

#include "encoding/code_page_1250.h"
#include "encoding/phone_text.h"
#include "integration/phone_fixture.h"
#include "unit/storage/temp_folder.h"
#include "services/security.h"
#include "storage/phone_capabilities.h"

namespace kavlor::testing {
namespace {

using phonesim::PhonebookSlot;

// Reads and writes phonebook memories on the simulated phone and checks that no entry is lost on
// the way. Reading adds to the shared list and notes in the shared book how far the memory was
// seen. Writing takes both: the list says what to store, the book which missing positions may be
// deleted. A test therefore usually reads a memory before it writes it, then compares the phone's
// slots and the AT+CPBW commands with the report. The last tests cover a locked SIM, a phone with
// fewer memories, and refusals during a read.
class PhonebookTest : public PhoneTest {
 protected:
  // Reads a memory of the phone into `list`, the bookkeeping into `book`;
  // the number of entries read, the outcome in `outcome`.
  int Read(int memory) {
    // The list can already hold entries of another memory, so the result is its growth and not its
    // size.
    const size_t before = list.size();
    outcome = ReadPhonebookMemory(link(), list, memory, book);
    return static_cast<int>(list.size() - before);
  }

  PhonebookWriteReport Write(int memory, PhonebookWriteOptions options) {
    return WritePhonebookMemory(link(), list, memory, options, book);
  }

  // FindEntry gives -1 for a missing entry. The expectation records that but does not stop the
  // test, so the position is raised to 0 to keep the access in the list; the list must hold at
  // least one entry.
  const PhonebookEntry& At(int memory, int index) {
    const int position = list.FindEntry(memory, index);
    EXPECT_GE(position, 0) << "no entry " << index;
    return list[static_cast<size_t>(std::max(position, 0))];
  }

  // The indices that AT+CPBW= commands wrote or deleted.
  std::vector<int> WrittenIndices() {
    std::vector<int> indices;
    // "AT+CPBW=" has eight characters, so the number starts at offset 8, and stoi stops at the
    // comma or the end. A write of 20 and a bare deletion of 3 thus give 20 and 3.
    for (const auto& line : Sent("AT+CPBW=")) indices.push_back(std::stoi(line.substr(8)));
    return indices;
  }

  EntryList list{EntryOrder::ByMemory};
  PhoneMemories book;
  // Starts as a value other than Done, so a test that forgot to read cannot pass for a successful
  // one.
  ReadOutcome outcome = ReadOutcome::NotAnswered;
};

TEST_F(PhonebookTest, ReadStopsAtTheUsedCountAndTakesTheVipMark) {
  ASSERT_TRUE(Ready());
  // A name made of the mark alone: it must come back as an empty name with the VIP flag set. It is
  // also the 17th entry, far behind the other sixteen.
  SetSlot("SM", 30, {"+420606000000", 145, "!"});
  EXPECT_EQ(Read(kMemorySM), 17);
  const MemoryStatus& status = book.Status[kMemorySM];
  EXPECT_TRUE(status.Read);
  EXPECT_EQ(status.Used, 17);
  EXPECT_EQ(status.Total, 250);
  // Once all 17 used entries are found, the remaining positions must be empty. They count as seen
  // up to 250 although the last one asked for is 30.
  EXPECT_EQ(status.SeenUpTo, 250);
  // Position 30 holds the 17th entry: nothing after it is asked for.
  const auto reads = Sent("AT+CPBR=");
  ASSERT_EQ(reads.size(), 30u);
  EXPECT_EQ(reads.back(), "AT+CPBR=30");
  EXPECT_EQ(phone().Commands()[0], "AT+CPBS=\"SM\"");
  EXPECT_EQ(phone().Commands()[1], "AT+CPBS?");

  // "Jan !": the blank before the mark stays, so the name goes back as it came.
  EXPECT_EQ(At(kMemorySM, 5).Name, "Jan ");
  EXPECT_TRUE(At(kMemorySM, 5).Vip);
  // Names are kept in code page 1250 and converted for the comparison; plain ASCII names are the
  // same in both and are compared directly.
  EXPECT_EQ(Cp1250ToUtf8(At(kMemorySM, 6).Name), "Maminka");
  EXPECT_TRUE(At(kMemorySM, 6).Vip);
  EXPECT_EQ(At(kMemorySM, 30).Name, "");
  EXPECT_TRUE(At(kMemorySM, 30).Vip);
  EXPECT_FALSE(At(kMemorySM, 1).Vip);
  // Letters of the alphabet and the positions sent escaped.
  EXPECT_EQ(Cp1250ToUtf8(At(kMemorySM, 1).Name), "Jana Horáková");
  EXPECT_EQ(Cp1250ToUtf8(At(kMemorySM, 12).Name), "Hotel \"Praha\"");
  EXPECT_EQ(Cp1250ToUtf8(At(kMemorySM, 13).Name), "@Firma s.r.o.");
  EXPECT_EQ(Cp1250ToUtf8(At(kMemorySM, 10).Name), "Servis_Auto");
  EXPECT_EQ(Cp1250ToUtf8(At(kMemorySM, 15).Name), "Pizza $");
  EXPECT_EQ(Cp1250ToUtf8(At(kMemorySM, 16).Name), "Öko Servis");
  EXPECT_EQ(At(kMemorySM, 9).Number, "*100#");
  EXPECT_EQ(At(kMemorySM, 1).NumberType, 145);

  ASSERT_FALSE(ui.Progress.empty());
  EXPECT_EQ(ui.Progress.front(), "SM 0/17");
  // The count is of entries already in the list, so it begins at 0 and ends at 16 while the 17th
  // is being fetched.
  EXPECT_EQ(ui.Progress.back(), "SM 16/17");
  EXPECT_TRUE(ui.Errors.empty());

  // The names of numbers in the list that was read.
  EXPECT_EQ(Cp1250ToUtf8(NameForNumber("777000111", &list, nullptr)), "Maminka");
  // A number without an entry comes back as its own name.
  EXPECT_EQ(NameForNumber("112", &list, nullptr), "112");
}

TEST_F(PhonebookTest, ReadWriteReadLeavesThePhoneUnchanged) {
  ASSERT_TRUE(Ready());
  const auto sim = Slots("SM");
  const auto me = Slots("ME");
  Read(kMemorySM);
  Read(kMemoryME);
  const EntryList first = list;
  PhonebookWriteOptions all;
  // Forces entries to be sent although none is marked as changed; otherwise the round trip would
  // write nothing and prove little.
  all.OnlyChanged = false;
  EXPECT_TRUE(Write(kMemorySM, all).Ok);
  EXPECT_TRUE(Write(kMemoryME, all).Ok);
  EXPECT_EQ(Slots("SM"), sim);
  EXPECT_EQ(Slots("ME"), me);
  // The first error is looked at only if the expectation fails, and then there is one.
  EXPECT_TRUE(ui.Errors.empty()) << ui.Errors.front();
  list.Clear();
  Read(kMemorySM);
  Read(kMemoryME);
  ASSERT_EQ(list.size(), first.size());
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], first[i]) << i;
}

TEST_F(PhonebookTest, OnlyChangedDeletesMissingPositionsUpToTheUsedCount) {
  ASSERT_TRUE(Ready());
  Read(kMemorySM);  // 16 used, the last at 25
  list.Remove(static_cast<size_t>(list.FindEntry(kMemorySM, 3)));
  PhonebookEntry& edited = list.At(static_cast<size_t>(list.FindEntry(kMemorySM, 20)));
  edited.Name = "Iveta N.";
  // The flag is set by whoever edits the entry; a changed name alone would not be sent by a write
  // of changed entries.
  edited.Changed = true;
  phone().ClearCommands();
  const auto report = Write(kMemorySM, {});
  EXPECT_TRUE(report.Ok);
  EXPECT_EQ(report.Written, 1);
  // 3 was removed; 4, 8, 11 and 14 are empty; beyond 16 only the change.
  EXPECT_EQ(WrittenIndices(), (std::vector<int>{3, 4, 8, 11, 14, 20}));
  // Each deletion command is counted, also those for the four positions that were empty before.
  // The phone loses one entry, so the used count falls from 16 to 15.
  EXPECT_EQ(report.Deleted, 5);
  EXPECT_FALSE(Slots("SM").contains(3));
  EXPECT_EQ(Slots("SM").at(20).Name, "Iveta N.");
  // A successful write clears the flag, so the next write of changed entries does not send this
  // one again.
  EXPECT_FALSE(At(kMemorySM, 20).Changed);
  EXPECT_EQ(book.Status[kMemorySM].Used, 15);
  // The closing status query is what brings the used count in the book up to date.
  EXPECT_EQ(phone().Commands().back(), "AT+CPBS?");
}

TEST_F(PhonebookTest, RangeLimitsWritesAndDeletions) {
  ASSERT_TRUE(Ready());
  Read(kMemorySM);
  list.Remove(static_cast<size_t>(list.FindEntry(kMemorySM, 7)));
  list.At(static_cast<size_t>(list.FindEntry(kMemorySM, 1))).Changed = true;
  phone().ClearCommands();
  PhonebookWriteOptions options;
  options.OnlyChanged = false;
  options.RangeOn = true;
  options.IndexMin = 5;
  options.IndexMax = 10;
  const auto report = Write(kMemorySM, options);
  EXPECT_TRUE(report.Ok);
  // Writes 5, 6, 9, 10; deletes 7 and the empty 8; nothing outside.
  EXPECT_EQ(WrittenIndices(), (std::vector<int>{5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(report.Written, 4);
  EXPECT_EQ(report.Deleted, 2);
  // The entry lies outside the range and was not sent, so it must stay marked for a later write.
  EXPECT_TRUE(At(kMemorySM, 1).Changed);
  EXPECT_TRUE(Slots("SM").contains(25));
}

TEST_F(PhonebookTest, ACutShortReadKeepsWhatItNeverSaw) {
  ASSERT_TRUE(Ready());
  const auto before = Slots("SM");
  // The phone falls silent at the fifth position.
  const auto lines = phone().GetStats().CommandLines;
  phone().ChangeSwitches(
      [&](phonesim::Switches& s) { s.SilentAfter = static_cast<int>(lines) + 8; });
  EXPECT_EQ(Read(kMemorySM), 3);
  EXPECT_TRUE(link().TimeoutSeen);
  EXPECT_EQ(book.Status[kMemorySM].SeenUpTo, 4);
  phone().ChangeSwitches([](phonesim::Switches& s) { s.SilentAfter = -1; });
  ui.Errors.clear();

  PhonebookWriteOptions all;
  all.OnlyChanged = false;
  auto report = Write(kMemorySM, all);
  EXPECT_TRUE(report.Ok);
  EXPECT_EQ(report.Written, 3);
  EXPECT_EQ(report.Deleted, 1);  // the empty position 4, which was seen
  EXPECT_EQ(report.Unseen, 246);
  EXPECT_EQ(Slots("SM"), before);

  // With the user's consent the list is mirrored.
  all.DeleteUnseen = true;
  report = Write(kMemorySM, all);
  EXPECT_TRUE(report.Ok);
  EXPECT_EQ(report.Unseen, 0);
  EXPECT_EQ(Slots("SM").size(), 3u);
  EXPECT_EQ(book.Status[kMemorySM].SeenUpTo, 250);
}

TEST_F(PhonebookTest, EscapeStopsTheReadAfterThePositionInHand) {
  ASSERT_TRUE(Ready());
  ui.PressEscapeAfterYields(1);  // while the memory is being selected
  EXPECT_EQ(Read(kMemorySM), 1);
  EXPECT_EQ(Sent("AT+CPBR="), (std::vector<std::string>{"AT+CPBR=1"}));
  EXPECT_EQ(book.Status[kMemorySM].SeenUpTo, 1);
  EXPECT_EQ(ui.Errors, (std::vector<std::string>{"Break!"}));
  PhonebookWriteOptions all;
  all.OnlyChanged = false;
  // Position 1 was seen, the other 249 were not. Although all entries are written, the phone keeps
  // its 16.
  EXPECT_EQ(Write(kMemorySM, all).Unseen, 249);
  EXPECT_EQ(Slots("SM").size(), 16u);
}

TEST_F(PhonebookTest, ACopiedLocalListDeletesNothingUnasked) {
  ASSERT_TRUE(Ready());
  EntryList local;
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Index = 2;
  entry.Name = "Tomas";
  entry.Number = "+420602987654";
  local.Insert(entry);
  // The copy must not make the book claim that the phone's memory was seen, or the write would
  // delete everything the local list lacks.
  CopyLocalListTo(local, list, book);
  PhonebookWriteOptions all;
  all.OnlyChanged = false;
  const auto report = Write(kMemorySM, all);
  EXPECT_TRUE(report.Ok);
  EXPECT_EQ(report.Deleted, 0);
  // The one position the list fills is accounted for, which leaves 249 of 250. Position 2 was in
  // use before, so overwriting it keeps the phone at 16 entries.
  EXPECT_EQ(report.Unseen, 249);
  EXPECT_EQ(Slots("SM").size(), 16u);
  EXPECT_EQ(Slots("SM").at(2).Name, "Tomas");
}

TEST_F(PhonebookTest, EntriesWithoutAPlaceAreReportedNotPassedOver) {
  ASSERT_TRUE(Ready(phonesim::Profile::kGeneric));  // SM holds 100
  auto add = [&](int index, const char* name, const char* number) {
    PhonebookEntry e;
    e.Memory = kMemorySM;
    e.Index = static_cast<int16_t>(index);
    e.Name = name;
    e.Number = number;
    list.Insert(e);
  };
  // Four of the five cannot be stored: 0 and 300 lie outside 1 to 100, the second entry for 7
  // finds its place taken, and the number for 8 has a comma in it.
  add(0, "Nula", "111");
  add(300, "Daleko", "222");
  add(7, "Druhy", "333");
  add(7, "Prvni", "444");
  add(8, "Spatne", "12,34");
  PhonebookWriteOptions all;
  all.OnlyChanged = false;
  const auto report = Write(kMemorySM, all);
  EXPECT_FALSE(report.Ok);
  EXPECT_EQ(report.NotWritten, 4);
  EXPECT_EQ(report.Written, 1);
  // Of two entries for one position the one inserted first goes out; the other is reported and
  // does not overwrite it.
  EXPECT_EQ(Slots("SM").at(7).Number, "333");
  EXPECT_FALSE(Slots("SM").contains(8));
  for (const auto& line : Sent("AT+CPBW=")) {
    // A number becomes part of the command line, so it is checked before sending and the phone
    // does not get to see the bad one.
    EXPECT_EQ(line.find("12,34"), std::string::npos);
    EXPECT_NE(line.rfind("AT+CPBW=0", 0), 0u);
  }
  const std::vector<std::string> expected{
      "Nelze zapsat položku: Daleko/300", "Nelze zapsat položku: Nula/0",
      "Nelze zapsat položku: Prvni/7", "Číslo obsahuje nepovolený znak: 12,34"};
  EXPECT_EQ(ui.Errors, expected);
}

// Names go in UCS2 where the phone offers it: the set switched only around
// the write and back to GSM, and the name back as it went in, whatever the
// code page holds of it.
struct NameCase {
  const char* name;
  phonesim::Profile profile;
  const char* utf8;
  bool fits;  // the SIM's name length (18 maker, 16 generic) takes it
};

class PhonebookNames : public PhonebookTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PhonebookNames, ComeBackAsTheyWentIn) {
  ASSERT_TRUE(Ready(GetParam().profile));
  const PhoneText text = Utf8ToPhoneText(GetParam().utf8);
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Index = 40;
  entry.Name = PhoneTextToCp1250(text);
  entry.PhoneName = PhoneTextBeside(text);
  entry.Number = "+420 601 234-567";
  EXPECT_EQ(WriteOneEntry(link(), entry), GetParam().fits);
  const std::vector<std::string> commands = phone().Commands();
  const auto write = std::find_if(commands.begin(), commands.end(),
                                  [](const std::string& c) { return c.starts_with("AT+CPBW="); });
  ASSERT_NE(write, commands.end());
  EXPECT_EQ(*(write - 1), "AT+CSCS=\"UCS2\"");
  // A refusal leaves the set to the re-initialisation that follows it.
  EXPECT_EQ(commands.back(), GetParam().fits ? "AT+CSCS=\"GSM\"" : *write);
  if (!GetParam().fits) {
    EXPECT_FALSE(Slots("SM").contains(40));
    return;
  }
  EXPECT_EQ(Slots("SM").at(40), (PhonebookSlot{"+420601234567", 145, GetParam().utf8}));
  Read(kMemorySM);
  EXPECT_EQ(PhoneTextToUtf8(TextForPhone(At(kMemorySM, 40).Name, At(kMemorySM, 40).PhoneName)),
            GetParam().utf8);
  EXPECT_EQ(At(kMemorySM, 40).Number, "+420601234567");
}

constexpr auto kMaker = phonesim::Profile::kMaker;
constexpr auto kGeneric = phonesim::Profile::kGeneric;

INSTANTIATE_TEST_SUITE_P(
    Names, PhonebookNames,
    ::testing::Values(
        NameCase{"Czech", kMaker, "Čeněk Šťastný", true},
        NameCase{"CzechOnTheModem", kGeneric, "Jiří Čech", true},
        NameCase{"Cyrillic", kMaker, "Иван Петров", true},
        NameCase{"CyrillicOnTheModem", kGeneric, "Иван Петров", true},
        NameCase{"Emoji", kMaker, "Jan 😀", true},
        NameCase{"EmojiOnTheModem", kGeneric, "Jan 😀", true},
        // 15 Cyrillic letters fill 18 bytes; 13 fill the modem's 16.
        NameCase{"AtTheLimit", kMaker, "Александр Петро", true},
        NameCase{"OnePastTheLimit", kMaker, "Александр Петров", false},
        NameCase{"AtTheModemsLimit", kGeneric, "Иван Петрович", true},
        NameCase{"OnePastTheModemsLimit", kGeneric, "Иван Петровичъ", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PhonebookTest, APhoneThatMangledItsFirstUcs2NameGetsGsm) {
  ASSERT_TRUE(Ready());
  phone().ChangeSwitches([](phonesim::Switches& s) { s.Ucs2NamesMangled = true; });
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Index = 40;
  entry.Name = Utf8ToCp1250("Řehoř Žák");
  entry.Number = "+420601234567";
  EXPECT_TRUE(WriteOneEntry(link(), entry));
  EXPECT_EQ(link().Names, PhoneLink::NameCharset::Ucs2Mishandled);
  // Written again in the GSM alphabet, the letters it lacks as their base.
  EXPECT_EQ(Slots("SM").at(40).Name, "Rehor Z\u00E1k");
  phone().ClearCommands();
  entry.Index = 41;
  EXPECT_TRUE(WriteOneEntry(link(), entry));
  EXPECT_TRUE(Sent("AT+CSCS").empty());
  EXPECT_EQ(Slots("SM").at(41).Name, "Rehor Z\u00E1k");
  // Kept in the phone's record: the next connection knows it unasked.
  TempFolder dir;
  StoreNameRecord(link(), dir.Path());
  ASSERT_EQ(LoadCapabilities(dir.Path()).size(), 1u);
  EXPECT_EQ(LoadCapabilities(dir.Path())[0].Ucs2Names, Learned::No);
  // As a program started anew.
  link().Names = PhoneLink::NameCharset::Unknown;
  link().Ucs2NamesRefused = false;
  LoadNameRecord(link(), dir.Path());
  phone().ClearCommands();
  EXPECT_FALSE(NamesInUcs2(link()));
  EXPECT_TRUE(Sent("AT+CSCS").empty());
}

// What the code page made of a Cyrillic name ("????") is not written over
// the phone's own letters; an edited entry is.
TEST_F(PhonebookTest, ACodePageFormNeverReplacesThePhonesText) {
  ASSERT_TRUE(Ready());
  SetSlot("SM", 40, {"+420601234567", 145, "Иван"});
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Index = 40;
  entry.Name = "????";
  entry.Number = "+420601234567";
  EXPECT_TRUE(WriteOneEntry(link(), entry));
  EXPECT_TRUE(Sent("AT+CPBW=").empty());
  EXPECT_EQ(Slots("SM").at(40).Name, "Иван");
  entry.Number = "+420601234568";
  EXPECT_TRUE(WriteOneEntry(link(), entry));
  EXPECT_EQ(Slots("SM").at(40).Name, "????");
}

TEST_F(PhonebookTest, DeleteOneEntryStaysInsideTheMemory) {
  ASSERT_TRUE(Ready());
  SetSlot("SM", 40, {"+420601234567", 145, "X"});
  EXPECT_TRUE(DeleteOneEntry(link(), kMemorySM, 40));
  EXPECT_EQ(phone().Commands().back(), "AT+CPBW=40");
  EXPECT_FALSE(Slots("SM").contains(40));
  // A position beyond the memory is not asked for.
  phone().ClearCommands();
  EXPECT_FALSE(DeleteOneEntry(link(), kMemoryON, 3));
  EXPECT_TRUE(Sent("AT+CPBW").empty());
}

TEST_F(PhonebookTest, ALockedSimTakesTheWriteAfterItsPin) {
  ASSERT_TRUE(Ready());
  SetSim(phonesim::SimState::kPin);
  Read(kMemorySM);
  EXPECT_TRUE(list.empty());
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Index = 4;
  entry.Name = "Nový";
  entry.Number = "+420601111222";
  entry.Changed = true;
  list.Insert(entry);
  // The failed write must leave the entry marked as changed: the second write below also sends
  // changed entries only, and has to find it.
  EXPECT_FALSE(Write(kMemorySM, {}).Ok);
  // What the send command does next: the state from the refusal, the PIN.
  link().ReinitPending = false;
  EXPECT_EQ(QueryPinState(link()), kSimPin);
  EXPECT_FALSE(EnterPin(link(), "0000"));
  // A wrong PIN leaves the SIM waiting, so the right one can still be entered after it.
  EXPECT_EQ(QueryPinState(link()), kSimPin);
  EXPECT_TRUE(EnterPin(link(), "1234"));
  EXPECT_TRUE(Write(kMemorySM, {}).Ok);
  EXPECT_EQ(Slots("SM").at(4).Number, "+420601111222");
  EXPECT_EQ(Sim().Sim, phonesim::SimState::kReady);
}

TEST_F(PhonebookTest, AGenericModemHasFewerMemories) {
  ASSERT_TRUE(Ready(phonesim::Profile::kGeneric));
  const MemorySet set = QuerySupportedMemories(link());
  for (int m : {kMemorySM, kMemoryFD, kMemoryON, kMemoryLD, kMemoryMC, kMemoryRC}) {
    EXPECT_TRUE(MemoryInSet(set, m)) << m;
  }
  EXPECT_FALSE(MemoryInSet(set, kMemoryME));
  EXPECT_FALSE(MemoryInSet(set, kMemoryDC));
  EXPECT_FALSE(MemoryInSet(set, kMemoryAD));
  EXPECT_EQ(Read(kMemorySM), 4);
  // The size comes from this phone's own status answer, not from a fixed 250.
  EXPECT_EQ(book.Status[kMemorySM].Total, 100);
  EXPECT_TRUE(ui.Errors.empty());
}

// A refusal re-initialises the phone, and its reset selects the SIM again:
// the phone memory is selected anew before the next position.
TEST_F(PhonebookTest, AReadGoesOnInItsOwnMemoryAfterAReinitialisation) {
  ASSERT_TRUE(Ready());
  phone().ChangeSwitches([](phonesim::Switches& s) {
    s.AtzResetsMemories = true;
    s.ErrorFor = "AT+CPBR=2";
  });
  Read(kMemoryME);
  EXPECT_EQ(outcome, ReadOutcome::Refused);
  // Later positions are still read, but the seen part ends before the first refused one. Position
  // 2 may hold an entry, and a later write must not delete it as missing.
  EXPECT_EQ(book.Status[kMemoryME].SeenUpTo, 1);
  EXPECT_GE(Sent("AT+CPBS=\"ME\"").size(), 2u);
  for (const auto& [index, slot] : Slots("ME")) {
    if (index == 2 || index >= 20) continue;  // refused: 2, 20..29, ...
    // Had the reset left the SIM selected, entries filed under the phone memory would carry the
    // SIM's numbers; comparing each with the phone's own slot shows that.
    EXPECT_EQ(At(kMemoryME, index).Number, slot.Number) << index;
  }
  EXPECT_EQ(list.FindEntry(kMemorySM, 3), -1);
}

// "+CME ERROR: not found" for an empty position is an empty position.
TEST_F(PhonebookTest, NotFoundIsAnEmptyPositionNotAFailure) {
  ASSERT_TRUE(Ready());
  phone().ChangeSwitches([](phonesim::Switches& s) { s.NotFoundForEmpty = true; });
  EXPECT_EQ(Read(kMemorySM), 16);
  EXPECT_EQ(outcome, ReadOutcome::Done);
  EXPECT_EQ(book.Status[kMemorySM].SeenUpTo, 250);
  EXPECT_TRUE(Sent("ATZ").empty());
  // The memory, its status, and the names' character set asked and set
  // around the reads.
  EXPECT_EQ(phone().Commands().size(), Sent("AT+CPBR=").size() + 5);
  EXPECT_TRUE(ui.Errors.empty());
}

// A SIM that waits for its PIN refuses its memory: never an empty one.
TEST_F(PhonebookTest, ASimWaitingForItsPinIsRefusedNotEmpty) {
  ASSERT_TRUE(Ready());
  SetSim(phonesim::SimState::kPin);
  Read(kMemorySM);
  // The list is empty for a locked SIM and for an unused memory alike; the outcome is what tells a
  // caller which of them it has.
  EXPECT_EQ(outcome, ReadOutcome::Refused);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace kavlor::testing
