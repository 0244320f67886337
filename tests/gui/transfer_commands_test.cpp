// The commands that change the phone directly (clock, calls, calendar,
// operators, phonebook writes): each phone command inside the busy window,
// what the phone holds afterwards, and a refusal told, never passed over.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "dialog_driver.h"
#include "sim/networks.h"
#include "sim/phonebook.h"
#include "sim/security.h"
#include "unit/texts/named_case.h"
#include "views_fixture.h"

namespace kavlor {
namespace {

// The spans of the phone's command record during which the busy window was
// open: how many commands the phone had received when it opened and when
// it closed. Shown before a command is written and closed after its answer
// came, so command i was sent inside it when first <= i < second.
class BusyWatch final : public QObject {
 public:
  explicit BusyWatch(phonesim::PtyPhone& phone) : phone_(phone) { qApp->installEventFilter(this); }
  ~BusyWatch() override { qApp->removeEventFilter(this); }

  bool Covers(size_t command) const {
    for (const auto& [opened, closed] : spans_) {
      if (opened <= command && command < closed) return true;
    }
    return false;
  }
  bool Open() const { return opened_.has_value(); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType() || watched->objectName() != QLatin1String("BusyWindow")) {
      return false;
    }
    if (event->type() == QEvent::Show && !opened_) {
      opened_ = phone_.Commands().size();
    } else if (event->type() == QEvent::Hide && opened_) {
      phone_.WaitIdle();
      spans_.emplace_back(*opened_, phone_.Commands().size());
      opened_.reset();
    }
    return false;
  }

 private:
  phonesim::PtyPhone& phone_;
  std::optional<size_t> opened_;
  std::vector<std::pair<size_t, size_t>> spans_;
};

// Ticks the send dialog's memory boxes named in `memories` and sends.
void SendMemories(std::initializer_list<const char*> memories) {
  std::vector<const char*> names(memories);
  WhenOpen("SaveDialog", [names](QDialog& dialog) {
    for (const char* name : names) Toggle(Find<QCheckBox>(dialog, name));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
}

void SelectPhoneEntry(MainWindow& window, int memory, int index) {
  window.Dispatch(Command::ShowPhonePhonebook);
  const int position = window.State().PhonePhonebook->FindEntry(memory, index);
  ASSERT_GE(position, 0);
  window.State().SelectItem({ItemList::PhonePhonebook, static_cast<size_t>(position)});
}

struct BusyCase {
  const char* name;
  std::function<void(MainWindow&)> prepare;
  Command command;
  const char* sent;        // the phone commands, by their start, the window must cover
  bool simLocked = false;  // the SIM waits for its PIN once prepared
};

const BusyCase kBusyCases[] = {
    {"Clock", {}, Command::SetPhoneClock, "AT+CCLK=\"04/03/05,09:07:42\""},
    {"HangUp", {}, Command::HangUp, "AT+CHUP"},
    {"SwitchOff", {}, Command::SwitchPhoneOff, "AT^SMSO"},
    {"DeleteDialled", {}, Command::DeleteDialled, "AT^SDLD"},
    {"Dial", [](MainWindow& w) { SelectPhoneEntry(w, kMemorySM, 16); }, Command::Dial,
     "ATD+420607666777;"},
    {"DeletePhoneEntry", [](MainWindow& w) { SelectPhoneEntry(w, kMemorySM, 16); },
     Command::DeleteItem, "AT+CPBW=16"},
    {"SendCalendar",
     [](MainWindow& w) {
       w.Dispatch(Command::ShowAppointments);
       CalendarList& calendar = *w.State().Appointments;
       for (size_t i = 0; i < calendar.size(); ++i) {
         CalendarEntry entry = calendar[i];
         entry.Changed = true;
         calendar.Replace(i, std::move(entry));
       }
     },
     Command::SendCalendar, "AT^SBNW=\"VCS\""},
    // Reading the phone's lists: asking which memories it has and the SIM's state too.
    {"ReadPhonebookMemories", {}, Command::ShowPhonePhonebook, "AT+CPBS=?"},
    {"ReadPhonebookSimState", {}, Command::ShowPhonePhonebook, "AT+CPIN?"},
    {"SendOperators", [](MainWindow& w) { w.Dispatch(Command::ShowNetworks); },
     Command::SendOperators, "AT^SPLW="},
    {"DeleteMessage",
     [](MainWindow& w) {
       w.Dispatch(Command::ShowMessages);
       w.State().SelectItem({ItemList::Messages, 0});
     },
     Command::DeleteItem, "AT+CMGD="},
    // Two memories: the window opens again for the second.
    {"SendPhonebook",
     [](MainWindow& w) {
       w.Dispatch(Command::ShowPhonePhonebook);
       EntryList& list = *w.State().PhonePhonebook;
       for (size_t i = 0; i < list.size(); ++i) list.At(i).Changed = true;
       SendMemories({"sendSM", "sendME"});
     },
     Command::SendPhonebook, "AT+CPBW="},
    // The write is refused until the PIN is entered: asking the SIM's state
    // and entering the code wait in the window too.
    {"SendPhonebookAfterThePin",
     [](MainWindow& w) {
       w.Dispatch(Command::ShowPhonePhonebook);
       EntryList& list = *w.State().PhonePhonebook;
       list.At(static_cast<size_t>(list.FindEntry(kMemorySM, 16))).Changed = true;
       SendMemories({"sendSM"});
       WhenOpen("PinDialog", [](QDialog& dialog) {
         Type(Find<QLineEdit>(dialog, "code"), QStringLiteral("1234"));
         ClickButton(dialog, QDialogButtonBox::Ok);
       });
     },
     Command::SendPhonebook, "AT+CPIN", true},
};

class BusyTest : public ViewsTest, public testing::WithParamInterface<BusyCase> {};

TEST_P(BusyTest, EveryPhoneCommandIsSentInsideTheBusyWindow) {
  const BusyCase& row = GetParam();
  if (row.prepare) row.prepare(*window);
  if (row.simLocked) {
    phone.WithPhone([](phonesim::Phone& p) {
      p.Get<phonesim::SecurityArea>()->State().Sim = phonesim::SimState::kPin;
    });
  }
  BusyWatch watch(phone);
  const size_t before = phone.Commands().size();
  window->Dispatch(row.command);
  phone.WaitIdle();
  const std::vector<std::string> sent = phone.Commands();
  size_t matched = 0;
  for (size_t i = before; i < sent.size(); ++i) {
    if (!sent[i].starts_with(row.sent)) continue;
    ++matched;
    EXPECT_TRUE(watch.Covers(i)) << sent[i];
  }
  EXPECT_GT(matched, 0u) << "nothing sent that starts with " << row.sent;
  EXPECT_FALSE(watch.Open());
}

INSTANTIATE_TEST_SUITE_P(Commands, BusyTest, testing::ValuesIn(kBusyCases), CaseName());

class TransferCommandsTest : public ViewsTest {
 protected:
  // A new entry of the current view named `name`, typed into the entry dialog.
  void NewEntry(const QString& name) {
    window->State().ClearSelection();
    WhenOpen("EditDialog", [name](QDialog& dialog) {
      Type(Find<QLineEdit>(dialog, "entryName"), name);
      Type(Find<QLineEdit>(dialog, "entryNumber"), QStringLiteral("+420601999000"));
      ClickButton(dialog, QDialogButtonBox::Ok);
    });
    window->Dispatch(Command::NewItem);
  }
  bool Shown(const std::string& utf8) const {
    for (const ShownBox& box : dialogs.Boxes) {
      if (box.text.contains(Q(utf8))) return true;
    }
    return false;
  }
};

// Only national numbers take the prefix; the send with only-changed then
// writes exactly those.
TEST_F(TransferCommandsTest, OnlyThePrefixedEntriesAreSentAsChanged) {
  settings.CountryCode = "+420";
  WriteLocalFile(
      "\"SM\",1,\"Narodni\",\"'0601234567\",\" \",129\r\n"
      "\"SM\",2,\"Dve nuly\",\"'00420601234568\",\" \",129\r\n"
      "\"SM\",3,\"Mezinárodní\",\"'+420601000003\",\" \",145\r\n"
      "\"SM\",4,\"Krátké\",\"'12345678\",\" \",129\r\n"
      "\"SM\",5,\"Kredit\",\"'*100#\",\" \",129\r\n"
      "\"SM\",6,\"Bez nuly\",\"'601234569\",\" \",129\r\n");
  window->Dispatch(Command::ShowLocalPhonebook);
  window->Dispatch(Command::AddPrefix);
  std::map<int, std::string> numbers;
  for (const PhonebookEntry& entry : window->State().Local->Entries) {
    numbers[entry.Index] = entry.Number + (entry.Changed ? " changed" : "");
  }
  EXPECT_EQ(numbers, (std::map<int, std::string>{{1, "+420601234567 changed"},
                                                 {2, "+420601234568 changed"},
                                                 {3, "+420601000003"},
                                                 {4, "12345678"},
                                                 {5, "*100#"},
                                                 {6, "+420601234569 changed"}}));
  SendMemories({"sendSM"});
  window->Dispatch(Command::SendPhonebook);
  EXPECT_EQ(Sent("AT+CPBW="),
            (std::vector<std::string>{"AT+CPBW=1,\"+420601234567\",,\"Narodni\"",
                                      "AT+CPBW=2,\"+420601234568\",,\"Dve nuly\"",
                                      "AT+CPBW=6,\"+420601234569\",,\"Bez nuly\""}));
  for (const PhonebookEntry& entry : window->State().Local->Entries) {
    EXPECT_FALSE(entry.Changed) << entry.Index;
  }
}

TEST_F(TransferCommandsTest, ARefusedCalendarWriteIsToldAndTheEntryStaysToBeSent) {
  window->Dispatch(Command::ShowAppointments);
  CalendarList& calendar = *window->State().Appointments;
  ASSERT_FALSE(calendar.empty());
  CalendarEntry entry = calendar[0];
  entry.Changed = true;
  calendar.Replace(0, std::move(entry));
  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT^SBNW"; });
  dialogs.Boxes.clear();
  window->Dispatch(Command::SendCalendar);
  EXPECT_TRUE(Shown("Kalendář nebyl odeslán celý")) << dialogs.Boxes.size();
  EXPECT_TRUE(calendar[0].Changed);
}

TEST_F(TransferCommandsTest, TheOperatorsGoToThePhoneAsTheListHoldsThem) {
  window->Dispatch(Command::ShowNetworks);
  NetworkList& preferred = *window->State().Networks.Preferred;
  for (size_t i = 0; i < preferred.size(); ++i) {
    if (preferred[i].Status == 2) window->State().SelectItem({ItemList::PreferredOperators, i});
  }
  ASSERT_NE(window->State().Operator(), nullptr);
  window->Dispatch(Command::DeleteItem);
  window->Dispatch(Command::SendOperators);
  phone.WaitIdle();
  const std::map<int, int> held = phone.WithPhone(
      [](phonesim::Phone& p) { return p.Get<phonesim::NetworksArea>()->Preferred; });
  EXPECT_EQ(held, (std::map<int, int>{{1, 23001}, {3, 23201}}));
}

// The call lists stay the phone's when the local list stands in for its
// phonebook: their counts stay shown and nothing is read twice.
TEST_F(TransferCommandsTest, CopyingTheLocalListKeepsTheCallListsAsRead) {
  window->Dispatch(Command::ShowCallLists);
  window->Dispatch(Command::LocalToPhone);
  window->Dispatch(Command::ShowLocalPhonebook);
  window->Dispatch(Command::ShowCallLists);
  EXPECT_EQ(Sent("AT+CPBS=\"MC\"").size(), 1u);
  const std::vector<std::string> rows = Rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "~MT ztracená volání  (2/10)"), rows.end());
}

// A number that cannot go on the line is refused before the question:
// there is nothing to agree to, and nothing reaches the phone.
TEST_F(TransferCommandsTest, ANumberThePhoneWouldRefuseIsToldWithoutTheQuestion) {
  WriteLocalFile("\"SM\",1,\"Ústředna\",\"'+420541 linka 12\",\" \",129\r\n");
  window->Dispatch(Command::ShowLocalPhonebook);
  window->State().SelectItem({ItemList::LocalPhonebook, 0});
  dialogs.Boxes.clear();
  window->Dispatch(Command::Dial);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].text, Q("Číslo obsahuje nepovolený znak: +420541 linka 12"));
  EXPECT_EQ(dialogs.Boxes[0].icon, BoxIcon::Stop);
  EXPECT_TRUE(Sent("ATD").empty());
}

// A concatenated message leaves the phone with all its parts; a message the
// phone does not delete stays in the list, and that is told.
TEST_F(TransferCommandsTest, AMessageLeavesTheListOnlyWithAllItsPartsDeleted) {
  window->Dispatch(Command::ShowMessages);
  SmsList& messages = *window->State().Messages;
  size_t joined = messages.Size();
  for (size_t i = 0; i < messages.Size(); ++i) {
    if (messages[i].Parts.size() > 1) joined = i;
  }
  ASSERT_LT(joined, messages.Size());
  std::vector<std::string> expected;
  for (const SmsPartRef& part : messages[joined].Parts) {
    expected.push_back("AT+CMGD=" + std::to_string(part.Index));
  }
  const size_t before = messages.Size();
  window->State().SelectItem({ItemList::Messages, joined});
  window->Dispatch(Command::DeleteItem);
  ASSERT_FALSE(dialogs.Boxes.empty());
  EXPECT_EQ(dialogs.Boxes[0].text, Q("Chcete smazat vybranou zprávu?"));
  EXPECT_EQ(Sent("AT+CMGD="), expected);
  EXPECT_EQ(messages.Size(), before - 1);
  EXPECT_EQ(window->State().SelectionY, kNoSelection);

  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT+CMGD"; });
  dialogs.Boxes.clear();
  window->State().SelectItem({ItemList::Messages, 0});
  window->Dispatch(Command::DeleteItem);
  EXPECT_EQ(messages.Size(), before - 1);
  ASSERT_EQ(dialogs.Boxes.size(), 2u);  // the question, then the refusal
  EXPECT_EQ(dialogs.Boxes[1].icon, BoxIcon::Stop);
}

// A new entry in the calls view goes to the phone: a position the phone
// holds is taken only after the question, whether or not the phone list
// was read, and an empty index field takes a position free on both sides.
struct CallsEntryCase {
  const char* name;
  bool phoneRead;     // the phone list was read (the local list then lacks SM 1)
  const char* index;  // typed into the index field
  int answer;         // to the overwrite question
  bool asked;
  const char* written;      // the AT+CPBW sent, or nullptr
  const char* refuse = "";  // a command the phone refuses
};

const CallsEntryCase kCallsEntryCases[] = {
    {"ReadFreeIndex", true, "", kButtonOk, false, "AT+CPBW=4,"},
    {"ReadUsedIndexDeclined", true, "1", kButtonCancel, true, nullptr},
    {"UnreadFreeIndex", false, "", kButtonOk, false, "AT+CPBW=4,"},
    {"UnreadUsedIndexAgreed", false, "1", kButtonOk, true, "AT+CPBW=1,"},
    {"UnreadUsedIndexDeclined", false, "3", kButtonCancel, true, nullptr},
    {"UnreadFreeTypedIndex", false, "4", kButtonOk, false, "AT+CPBW=4,"},
    // The phone does not tell what it holds: nothing is written.
    {"UnreadReadRefused", false, "4", kButtonOk, false, nullptr, "AT+CPBR"},
};

class CallsEntryTest : public TransferCommandsTest,
                       public testing::WithParamInterface<CallsEntryCase> {};

TEST_P(CallsEntryTest, APositionThePhoneHoldsIsTakenOnlyAsked) {
  const CallsEntryCase& row = GetParam();
  if (row.phoneRead) {
    window->Dispatch(Command::ShowPhonePhonebook);  // the local list becomes the phone's copy
    EntryList& local = window->State().Local->Entries;
    local.Remove(static_cast<size_t>(local.FindEntry(kMemorySM, 1)));
  } else {
    WriteLocalFile("\"SM\",2,\"Místní\",\"'+420601000002\",\" \",145\r\n");
  }
  window->Dispatch(Command::ShowCallLists);
  window->State().ClearSelection();
  const size_t before = phone.Commands().size();
  WhenOpen("EditDialog", [&row](QDialog& dialog) {
    Type(Find<QLineEdit>(dialog, "entryName"), QStringLiteral("Hrubes"));
    Type(Find<QLineEdit>(dialog, "entryNumber"), QStringLiteral("+420601999000"));
    Type(Find<QLineEdit>(dialog, "entryIndex"), Q(row.index));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  dialogs.NextButton = row.answer;
  dialogs.Boxes.clear();
  phone.ChangeSwitches([&row](phonesim::Switches& s) { s.ErrorFor = row.refuse; });
  window->Dispatch(Command::NewItem);
  EXPECT_EQ(Shown("Chcete přepsat existující položku?"), row.asked);
  EXPECT_EQ(Shown("Nepodařilo se zjistit"), *row.refuse != '\0');
  const std::vector<std::string> all = phone.Commands();
  std::vector<std::string> writes, reads;
  for (size_t i = before; i < all.size(); ++i) {
    if (all[i].starts_with("AT+CPBW=")) writes.push_back(all[i].substr(0, all[i].find(',') + 1));
    if (all[i].starts_with("AT+CPBR")) reads.push_back(all[i]);
  }
  EXPECT_EQ(writes,
            row.written ? std::vector<std::string>{row.written} : std::vector<std::string>{});
  if (row.phoneRead) {
    EXPECT_TRUE(reads.empty()) << "the phone list was read already";
  }
}

INSTANTIATE_TEST_SUITE_P(NewEntries, CallsEntryTest, testing::ValuesIn(kCallsEntryCases),
                         CaseName());

phonesim::Options PlainModem() {
  phonesim::Options options;
  options.PhoneProfile = phonesim::Profile::kGeneric;
  return options;
}

class PlainModemTest : public PhoneFrameTest {
 protected:
  PlainModemTest() : PhoneFrameTest(PlainModem()) {}
};

// A modem without a calendar takes none: that is told, never passed over.
TEST_F(PlainModemTest, ACalendarThePhoneCannotHoldIsToldAsNotSent) {
  CalendarEntry entry;
  entry.Index = 1;
  entry.Start = "20040305T090000";
  entry.Description = "Porada";
  entry.Changed = true;
  window->State().Appointments.emplace(NewCalendarList());
  window->State().Appointments->Insert(entry);
  window->Dispatch(Command::SendCalendar);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].text, Q("Telefon kalendář nepřijímá; nic nebylo odesláno."));
  EXPECT_TRUE((*window->State().Appointments)[0].Changed);
}

// An entry the SIM refuses (its name is too long) leaves the phone list as
// the phone holds it: the entry it would have overwritten and the one it
// would have moved both stay, and the refusal is told.
TEST_F(TransferCommandsTest, ARefusedPhoneWriteLeavesTheListAsThePhoneHoldsIt) {
  SelectPhoneEntry(*window, kMemorySM, 16);
  const size_t entries = window->State().PhonePhonebook->size();
  WhenOpen("EditDialog", [](QDialog& dialog) {
    auto* name = Find<QLineEdit>(dialog, "entryName");
    name->clear();
    Type(name, Q("Jméno delší, než SIM vezme"));
    auto* index = Find<QLineEdit>(dialog, "entryIndex");
    index->clear();
    Type(index, QStringLiteral("20"));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  dialogs.Boxes.clear();
  window->Dispatch(Command::EditItem);
  const EntryList& list = *window->State().PhonePhonebook;
  EXPECT_EQ(list.size(), entries);
  const int moved = list.FindEntry(kMemorySM, 16);
  const int overwritten = list.FindEntry(kMemorySM, 20);
  ASSERT_GE(moved, 0);
  ASSERT_GE(overwritten, 0);
  EXPECT_EQ(Cp1250ToUtf8(list[static_cast<size_t>(moved)].Name), "Öko Servis");
  EXPECT_EQ(Cp1250ToUtf8(list[static_cast<size_t>(overwritten)].Name), "Iveta Nováková");
  EXPECT_TRUE(Sent("AT+CPBW=16").empty());  // the old place was not emptied
  ASSERT_GE(dialogs.Boxes.size(), 2u);      // the overwrite question, the refusal
  EXPECT_EQ(dialogs.Boxes.back().icon, BoxIcon::Stop);

  // A new entry the SIM refuses does not appear either.
  NewEntry(Q("Ještě delší jméno, než SIM vezme"));
  EXPECT_EQ(window->State().PhonePhonebook->size(), entries);
}

}  // namespace
}  // namespace kavlor
