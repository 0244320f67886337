#pragma once
// The real channel over a pseudo-terminal against the in-process simulator,
// timed by the fake clock:
//
//   class MyTest : public SimLinkTest {};
//   TEST_F(MyTest, Reads) {
//     ASSERT_TRUE(StartPhone());           // maker profile, demo state
//     ASSERT_TRUE(Connect());              // probe and initialisation
//     phone().ClearCommands();
//     ... call services with link() ...
//     EXPECT_EQ(phone().Commands(), ...);  // what the phone received
//     EXPECT_TRUE(ui.Errors.empty());      // what the user was shown
//   }
// The simulator's fault switches (sim/phone_sim.h) come in the options or
// at any time: options.SimPinWanted, options.InitialSwitches.NotFoundForEmpty,
// phone().ChangeSwitches(...), phone().LeaveAnswerOf("AT^SMGL=4").
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "encoding/code_page_1250.h"
#include "link/clock.h"
#include "link/link_ui.h"
#include "link/phone_link.h"
#include "link/read_result.h"
#include "link/serial_port.h"
#include "sim/phone_sim.h"

namespace kavlor {
// Read outcomes by name in test failures.
inline void PrintTo(ReadOutcome outcome, std::ostream* out) {
  *out << ReadOutcomeName(outcome);
}
}  // namespace kavlor

namespace kavlor::testing {

// Records what the link shows; Escape can be pressed at once or after a
// number of yields (the user giving up while the channel waits).
class RecordingUi final : public LinkUi {
 public:
  void ShowError(const Text& text) override { Errors.push_back(Cp1250ToUtf8(text)); }
  void ShowNotice(const Text& text) override { Notices.push_back(Cp1250ToUtf8(text)); }
  void ShowProgress(const Text& text) override { Progress.push_back(Cp1250ToUtf8(text)); }
  void Yield() override {
    ++Yields;
    if (escapeAfterYields_ > 0 && --escapeAfterYields_ == 0) escape_ = true;
  }
  bool EscapePressed() override {
    bool pressed = escape_;
    escape_ = false;
    return pressed;
  }
  void PressEscape() { escape_ = true; }
  void PressEscapeAfterYields(int yields) { escapeAfterYields_ = yields; }

  // UTF-8 texts, in order.
  std::vector<std::string> Errors;
  std::vector<std::string> Notices;
  std::vector<std::string> Progress;
  long Yields = 0;

 private:
  bool escape_ = false;
  int escapeAfterYields_ = 0;
};

class SimLinkTest : public ::testing::Test {
 protected:
  // Starts the simulator and builds the link to it (not yet connected).
  bool StartPhone(phonesim::Options options = {}) {
    phone_ = std::make_unique<phonesim::PtyPhone>(std::move(options));
    if (!phone_->Start()) {
      ADD_FAILURE() << "simulator: " << phone_->Error();
      return false;
    }
    link_ = std::make_unique<PhoneLink>(MakeSystemSerialPort(), ui, clock);
    link_->Device = phone_->DevicePath();
    return true;
  }
  bool StartPhone(phonesim::Profile profile) {
    phonesim::Options options;
    options.PhoneProfile = profile;
    return StartPhone(std::move(options));
  }

  // Probe and initialisation, as every command does first.
  bool Connect() { return link_->EnsureConnected(); }

  void TearDown() override {
    link_.reset();
    if (phone_) phone_->Stop();
  }

  phonesim::PtyPhone& phone() { return *phone_; }
  PhoneLink& link() { return *link_; }

  // The initialisation sequence as the phone receives it.
  static std::vector<std::string> InitialisationCommands() {
    return {"ATE0", "ATV1", "ATQ0", "AT+CREG=2", "AT+CMEE=2", "AT^SMGL=?"};
  }

  RecordingUi ui;
  // Ten fake centiseconds per empty 10 ms poll: a time-out of 7.5 s costs
  // 0.75 s of real time, and a slow simulator thread never looks silent.
  FakeClock clock{10, 10};

 private:
  std::unique_ptr<phonesim::PtyPhone> phone_;
  std::unique_ptr<PhoneLink> link_;
};

}  // namespace kavlor::testing
