#include "cli/cli_ui.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <ostream>

#include "encoding/code_page_1250.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

std::atomic<int> interrupts{0};
std::atomic<bool> interruptSeen{false};

extern "C" void OnInterrupt(int) {
  interruptSeen.store(true);
  // fetch_add returns the count before this press: 0 for a first press, which is just recorded,
  // and 1 for a second that comes before TakeInterrupt reset the count. That one restores the
  // default action and raises the signal again.
  if (interrupts.fetch_add(1) >= 1) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
}

}  // namespace

void InstallInterruptHandler() {
  std::signal(SIGINT, OnInterrupt);
}

bool InterruptRequested() {
  return interrupts.load() > 0;
}

bool TakeInterrupt() {
  return interrupts.exchange(0) > 0;
}

bool InterruptSeen() {
  return interruptSeen.load();
}

TerminalUi::TerminalUi(std::ostream& err) : err_(err), terminal_(isatty(STDERR_FILENO) != 0) {}

TerminalUi::~TerminalUi() {
  EndProgress();
}

void TerminalUi::ClearProgress() {
  if (!progressShown_) return;
  err_ << "\r\x1b[K" << std::flush;
  progressShown_ = false;
}

void TerminalUi::EndProgress() {
  if (!progressShown_) return;
  err_ << '\n';
  progressShown_ = false;
}

void TerminalUi::ShowError(const Text& text) {
  if (holding_) {
    if (!held_) held_ = MessageForLinkError(text, device_);
    return;
  }
  EndProgress();
  lastError_ = MessageForLinkError(text, device_);
  err_ << Cp1250ToUtf8(MessageText(37)) << ": " << lastError_.text << std::endl;
}

void TerminalUi::ShowHeldError() {
  holding_ = false;
  if (!held_) return;
  EndProgress();
  lastError_ = *held_;
  held_.reset();
  err_ << Cp1250ToUtf8(MessageText(37)) << ": " << lastError_.text << std::endl;
}

void TerminalUi::DropHeldErrors() {
  holding_ = false;
  held_.reset();
}

void TerminalUi::ShowNotice(const Text& text) {
  EndProgress();
  err_ << Cp1250ToUtf8(MessageText(98)) << ": " << Cp1250ToUtf8(text) << std::endl;
}

void TerminalUi::ShowNote(const std::string& utf8) {
  EndProgress();
  err_ << utf8 << std::endl;
}

void TerminalUi::ShowProgress(const Text& text) {
  if (!terminal_) return;
  err_ << "\r\x1b[K" << prefix_ << Cp1250ToUtf8(text) << std::flush;
  progressShown_ = true;
}

bool TerminalUi::EscapePressed() {
  return TakeInterrupt();
}

}  // namespace kavlor::cli
