#pragma once
// The desktop program's session without a window: the real link over a
// pseudo-terminal to the in-process simulator, a DeskUi that records what
// the session told and asked and answers as a test says, the local
// phonebook in a fresh folder.
//
//   class MyTest : public DeskTest {};
//   TEST_F(MyTest, Saves) {
//     session.Prepare(ViewKind::PhonePhonebook);
//     phone().ClearCommands();
//     session.SaveEntry(edit, typed);
//     EXPECT_EQ(Sent("AT+CPBW"), ...);     // what the phone received
//     EXPECT_EQ(ui.Changed, ...);          // DataChanged, once
//   }
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desk/desk_session.h"
#include "desk/desk_ui.h"
#include "encoding/code_page_1250.h"
#include "link/clock.h"
#include "link/phone_link.h"
#include "link/serial_port.h"
#include "sim/phone_sim.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {

class RecordingDeskUi final : public DeskUi {
 public:
  void ShowError(const Text& text) override { Errors.push_back(Cp1250ToUtf8(text)); }
  void ShowNotice(const Text& text) override { Notices.push_back(Cp1250ToUtf8(text)); }
  void ShowProgress(const Text&) override {}
  // The channel waits for an answer: outside the busy window only while it
  // connects.
  void Yield() override {
    if (!Busy && Connected) ++YieldsOutsideBusy;
  }
  int AskUser(const Text&, const Text& text) override {
    Questions.push_back(Cp1250ToUtf8(text));
    return Answer;
  }
  std::optional<Text> AskText(const InputBoxTexts&) override { return std::nullopt; }
  std::optional<std::string> AskPin(const Text& codeName) override {
    CodeNames.push_back(Cp1250ToUtf8(codeName));
    if (Busy) ++AskedInsideBusy;
    if (Codes.empty()) return std::nullopt;
    std::string code = Codes.front();
    Codes.pop_front();
    return code;
  }
  std::optional<PukCodes> AskPuk(const Text& pukName, const Text&) override {
    CodeNames.push_back(Cp1250ToUtf8(pukName));
    if (Codes.size() < 2) return std::nullopt;
    PukCodes codes{Codes[0], Codes[1]};
    Codes.erase(Codes.begin(), Codes.begin() + 2);
    return codes;
  }
  void ShowBusy() override { Busy = true; }
  void HideBusy() override { Busy = false; }
  void RefreshStatusBar() override {}
  void DataChanged(ViewKind view) override { Changed.push_back(view); }

  std::vector<std::string> Errors, Notices, Questions, CodeNames;
  std::vector<ViewKind> Changed;
  std::deque<std::string> Codes;  // the next PINs (a PUK takes two: PUK, new PIN)
  int Answer = kAnswerOk;
  bool Busy = false;
  bool Connected = false;  // set once the fixture connected
  int YieldsOutsideBusy = 0;
  int AskedInsideBusy = 0;
};

class DeskTest : public ::testing::Test {
 protected:
  explicit DeskTest(phonesim::Options options = {}) : phone_(std::move(options)) {}

  void SetUp() override {
    ASSERT_TRUE(phone_.Start()) << phone_.Error();
    link.Device = phone_.DevicePath();
    settings.LocalPhoneDir = folder / "Kavlor.csv";
    ASSERT_TRUE(link.EnsureConnected());
    ui.Connected = true;
    phone_.ClearCommands();
  }
  void TearDown() override { phone_.Stop(); }

  phonesim::PtyPhone& phone() { return phone_; }
  // The commands the phone received that start with `prefix`.
  std::vector<std::string> Sent(const std::string& prefix) {
    phone_.WaitIdle();
    std::vector<std::string> sent;
    for (const std::string& command : phone_.Commands()) {
      if (command.starts_with(prefix)) sent.push_back(command);
    }
    return sent;
  }
  // Selects the entry of `memory` with `index` in `list`.
  void Select(ItemList list, int memory, int index) {
    EntryList* entries = session.State().EntryListOf(list);
    ASSERT_NE(entries, nullptr);
    const int position = entries->FindEntry(memory, index);
    ASSERT_GE(position, 0);
    session.State().SelectItem({list, static_cast<size_t>(position)});
  }
  size_t PositionOf(ItemList list, int memory, int index) {
    return static_cast<size_t>(session.State().EntryListOf(list)->FindEntry(memory, index));
  }

  TempFolder folder;
  RecordingDeskUi ui;
  FakeClock clock{10, 10};
  FixedDateTime today{{2004, 3, 5, 9, 7, 42}};
  Settings settings;
  PhoneLink link{MakeSystemSerialPort(), ui, clock};
  DeskSession session{link, settings, today, ui};

 private:
  phonesim::PtyPhone phone_;
};

}  // namespace kavlor::testing
