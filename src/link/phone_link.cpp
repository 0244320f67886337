#include "link/phone_link.h"

#include <cstdio>
#include <vector>

#include "encoding/code_page_1250.h"
#include "link/trace.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

constexpr size_t kTailLength = 30;
// Connecting: this many AT probes, each answered by OK and, when anything
// else came with it, then this long a quiet, in hundredths of a second. A
// dead port is given up after the probes' time-outs, well within 30 s.
constexpr int kSyncAttempts = 3;
constexpr int kSyncQuietCentis = 20;
// Some modems answer AT+CPIN? without a final result: the state line is
// taken after this quiet.
constexpr int kPinQuietCentis = 50;
constexpr size_t kMaxQueryLine = 255;
// Room kept free in the answer buffer; a read that would eat into it ends the
// wait as an overflow.
constexpr size_t kOverflowMargin = 1000;

// A silent phone is given up this long after the first time-out, in
// hundredths of a second, whatever the job does meanwhile.
constexpr int64_t kGiveUpCentis = 3000;

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperCaseAscii(a) == UpperCaseAscii(b);
}

// The state line of AT+CPIN? has arrived (some modems send no final result).
bool IsBarePinState(std::string_view answer, std::string_view command) {
  while (!command.empty() && IsLineEnd(command.back())) command.remove_suffix(1);
  if (!EqualNoCase(command, "AT+CPIN?")) return false;
  for (size_t at = answer.find("+CPIN:"); at != std::string_view::npos;
       at = answer.find("+CPIN:", at + 1)) {
    if ((at == 0 || IsLineEnd(answer[at - 1])) &&
        answer.find_first_of("\r\n", at) != std::string_view::npos)
      return true;
  }
  return false;
}

// All that came for a probe was its own answer: its echo, if any, and OK.
// What a phone still sends of an earlier command comes before that OK.
bool OnlyProbeAnswer(std::string_view answer) {
  const auto skipLineEnds = [&] {
    while (!answer.empty() && IsLineEnd(answer.front())) answer.remove_prefix(1);
  };
  skipLineEnds();
  if (answer.size() >= 3 && EqualNoCase(answer.substr(0, 2), "AT") && answer[2] == '\r')
    answer.remove_prefix(3);
  skipLineEnds();
  while (!answer.empty() && IsLineEnd(answer.back())) answer.remove_suffix(1);
  return answer == "OK";
}

}  // namespace

bool IsEmptyLocationError(std::string_view line) {
  return line == "+CME ERROR: not found" || line == "+CME ERROR: 22";
}

Text FirstAnswerLine(std::string_view answer) {
  size_t i = 0;
  while (i < answer.size() && IsLineEnd(answer[i])) ++i;
  if (i >= answer.size()) return {};
  if (answer[i] == '+' || answer[i] == '^') {
    if (i + 4 < answer.size() && answer[i + 4] == ':') {
      i += 5;
    } else if (i + 5 < answer.size() && answer[i + 5] == ':') {
      i += 6;
    }
  }
  while (i < answer.size() && answer[i] == ' ') ++i;
  size_t end = i;
  while (end < answer.size() && !IsLineEnd(answer[end]) && end - i < kMaxQueryLine) ++end;
  return Text(answer.substr(i, end - i));
}

PhoneLink::PhoneLink(std::unique_ptr<SerialPort> port, LinkUi& ui, Clock& clock)
    : port_(std::move(port)), ui_(ui), clock_(clock) {}

PhoneLink::~PhoneLink() {
  ClosePort();
}

void PhoneLink::OpenPort(int32_t rate, int port, const std::string& device) {
  PortOpen = false;
  PhoneReady = false;
  Terminator.clear();
  ErrorText.clear();
  rx_.clear();
  port_->Close();
  int code = port_->Open(device.empty() ? DeviceForPortNumber(port) : device, rate);
  CommId = code == kOpenOk ? 1 : code;
  if (code == kOpenOk) return;
  // Who holds a busy port, where the port layer could find out.
  const std::string holder = port_->OpenProblem();
  if (holder.empty()) {
    ReportPortError(code);
  } else {
    ShowError(PortErrorText(code) + ": " + Utf8ToCp1250(holder));
  }
}

void PhoneLink::ClosePort() {
  rx_.clear();
  if (port_) port_->Close();
  PortOpen = false;
  CommId = -1;
}

Text PortErrorText(int code) {
  Text text;
  switch (code) {
    case 0:
      return {};
    case kOpenInvalidDevice:
      text = "The device identifier is invalid or unsupported.";
      break;
    case kOpenAlreadyOpen:
      text = MessageText(213);
      break;
    case kOpenBusy:
      text = MessageText(212);
      break;
    case kOpenQueues:
      text = "The function cannot allocate the queues.";
      break;
    case kOpenDefaults:
      text = "The default parameters are in error.";
      break;
    case kOpenUnavailable:
      text = MessageText(211);
      break;
    case kOpenByteSize:
      text = "The specified byte size is invalid.";
      break;
    case kOpenBaudRate:
      text = "The device's baud rate is unsupported.";
      break;
    default: {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08X", static_cast<uint32_t>(code));
      text = std::string("Unknown error:") + hex;
    }
  }
  return text;
}

bool PhoneLink::ReportPortError(int code) {
  if (code == 0) return false;
  ShowError(PortErrorText(code));
  return true;
}

void PhoneLink::ReinitGuard(bool clearErrorText, bool restoreShowErrors) {
  if (!ReinitPending || Reinitialising) return;
  ReinitPending = false;
  if (clearErrorText) ErrorText.clear();
  bool savedShowErrors = ShowErrors;
  ShowErrors = false;
  Initialise(true);
  ShowErrors = restoreShowErrors ? savedShowErrors : true;
}

void PhoneLink::DrainInput() {
  // Whatever arrived since the last answer was not asked for.
  uint8_t chunk[kReadChunkBytes];
  int n;
  while ((n = port_->Read(chunk, sizeof chunk, 0)) > 0) {
    if (trace_) trace_->Received(std::string_view(reinterpret_cast<char*>(chunk), n));
  }
}

void PhoneLink::WriteBytes(std::string_view bytes) {
  if (trace_) trace_->Sent(bytes);
  port_->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void PhoneLink::Resynchronise() {
  if (!resyncPending_ || Reinitialising || resynchronising_) return;
  resyncPending_ = false;
  resynchronising_ = true;
  const bool savedShowErrors = ShowErrors;
  const bool savedReinit = ReinitPending;
  const int savedTimeout = ResponseTimeout;
  const Text savedTerminator = Terminator;
  ShowErrors = false;
  ResponseTimeout = kDefaultResponseTimeout;
  Terminator.clear();
  // A phone that no longer answers AT needs more than a quiet line.
  const bool synchronised = Synchronise();
  ReinitPending = savedReinit || !synchronised;
  ShowErrors = savedShowErrors;
  ResponseTimeout = savedTimeout;
  Terminator = savedTerminator;
  resynchronising_ = false;
}

void PhoneLink::SendCommand(std::string_view command) {
  if (!PortOpen || inExchange_) return;
  Resynchronise();
  ReinitGuard(true, true);
  TimedOut = false;
  ErrorText.clear();
  outcome_ = ReadOutcome::NotAnswered;
  if (!PortOpen) return;  // the phone went silent in the re-initialisation
  DrainInput();
  lastCommand_ = std::string(command);
  TxBuffer = lastCommand_ + '\r';
  WriteBytes(TxBuffer);
}

void PhoneLink::WriteText(std::string_view data) {
  if (!PortOpen || inExchange_) return;
  TxBuffer = std::string(data);
  WriteBytes(TxBuffer);
}

void PhoneLink::WriteTxBuffer(size_t count) {
  if (!PortOpen || inExchange_) return;
  // The initialisation writes through TxBuffer too: keep the caller's bytes.
  std::string pending = TxBuffer.substr(0, count);
  Resynchronise();
  ReinitGuard(false, false);
  TxBuffer = pending;
  TimedOut = false;
  ErrorText.clear();
  outcome_ = ReadOutcome::NotAnswered;
  if (!PortOpen) return;
  DrainInput();
  lastCommand_ = pending.substr(0, pending.find('\r'));
  WriteBytes(pending);
}

void PhoneLink::AwaitResponse() {
  if (inExchange_) return;
  if (!PortOpen) {
    // Nothing was sent: the phone was given up.
    rx_.clear();
    Tail.clear();
    TimedOut = true;
    LastOk = false;
    outcome_ = ReadOutcome::NotAnswered;
    return;
  }
  inExchange_ = true;
  TimedOut = false;
  Overflow = false;
  outcome_ = ReadOutcome::NotAnswered;
  rx_.clear();
  Tail.clear();
  AnswerScan scan(lastCommand_, Terminator);
  int64_t start = clock_.NowCentis();
  uint8_t chunk[kReadChunkBytes];
  bool untrusted = false;
  while (true) {
    if (cancelConnect_) {
      TimedOut = true;
      LastOk = false;
      break;
    }
    int n = port_->Read(chunk, sizeof chunk, clock_.PollMs());
    ReadCount = n < 0 ? 0 : n;
    if (n < 0) {
      // The device went away (cable pulled): nothing more will come.
      TimedOut = true;
      LastOk = false;
    } else if (n > 0) {
      std::string_view bytes(reinterpret_cast<char*>(chunk), n);
      if (trace_) trace_->Received(bytes);
      if (rx_.size() + n + kOverflowMargin > kMaxAnswerBytes) {
        Overflow = true;
      } else {
        rx_.append(bytes);
        start = clock_.NowCentis();
        scan.Scan(rx_);
      }
    } else {
      clock_.Idle();
    }
    const int64_t now = clock_.NowCentis();
    if (now - start > ResponseTimeout || (giveUpAt_ != 0 && now >= giveUpAt_)) {
      TimedOut = true;
      LastOk = false;
    }
    RebuildTail();
    ui_.Yield();
    if (connecting_ && ui_.EscapePressed()) {
      cancelConnect_ = true;
      TimedOut = true;
      LastOk = false;
      break;
    }
    const AnswerVerdict verdict = scan.Verdict(rx_);
    if (verdict.end == AnswerEnd::Ok) {
      LastOk = scan.Trusted();
      untrusted = !LastOk;
      break;
    }
    if (verdict.end == AnswerEnd::Error) {
      LastOk = false;
      ErrorText = verdict.errorLine;
      if (locationRead_ && IsEmptyLocationError(ErrorText)) {
        outcome_ = ReadOutcome::Empty;
        break;
      }
      ReinitPending = true;
      break;
    }
    if (n == 0 && clock_.NowCentis() - start >= kPinQuietCentis &&
        IsBarePinState(rx_, lastCommand_)) {
      LastOk = true;
      break;
    }
    if (TimedOut || Overflow) break;
    if (verdict.end == AnswerEnd::Terminator) {
      LastOk = true;
      break;
    }
    if (n > 0 && static_cast<size_t>(n) < sizeof chunk) clock_.Gather();
  }
  const bool emptyLocation = outcome_ == ReadOutcome::Empty;
  if (emptyLocation) {
    // An empty location answered as such: nothing failed.
  } else if (untrusted) {
    // Not this command's answer, or not all of it: whatever still comes is
    // dropped and the line found quiet again before the next command. The
    // caller decides whether to ask once more and what to tell.
    resyncPending_ = true;
  } else if (TimedOut) {
    ShowError(MessageText(2));
    TimeoutSeen = true;
    ReinitPending = true;
  } else if (Overflow) {
    ShowError(MessageText(3));
    LastOk = false;
    ReinitPending = true;
  } else if (!LastOk && !QuietErrors) {
    ShowError(MessageText(4));
    ReinitPending = true;
  }
  if (!emptyLocation) {
    outcome_ = untrusted              ? ReadOutcome::Untrusted
               : TimedOut || Overflow ? ReadOutcome::NotAnswered
               : LastOk               ? ReadOutcome::Done
                                      : ReadOutcome::Refused;
  }
  // The phone answered: a later silence counts afresh. A silence that
  // lasts is given up within kGiveUpCentis of its first time-out.
  if (TimedOut && !cancelConnect_) {
    const int64_t now = clock_.NowCentis();
    if (giveUpAt_ == 0) giveUpAt_ = now + kGiveUpCentis;
  } else if (!TimedOut) {
    giveUpAt_ = 0;
  }
  rx_ = untrusted ? std::string() : scan.Kept(rx_);
  RebuildTail();
  inExchange_ = false;
  if (giveUpAt_ != 0 && clock_.NowCentis() >= giveUpAt_) LosePhone();
}

void PhoneLink::RebuildTail() {
  Tail = rx_.substr(rx_.size() > kTailLength ? rx_.size() - kTailLength : 0);
}

void PhoneLink::Pause(int milliseconds) {
  int64_t limit = milliseconds / 10;
  int64_t start = clock_.NowCentis();
  do {
    ui_.Yield();
    if (connecting_ && ui_.EscapePressed()) {
      cancelConnect_ = true;
      return;
    }
    clock_.Sleep(10);
  } while (clock_.NowCentis() - start <= limit);
}

void PhoneLink::ResetBreak() {
  ui_.EscapePressed();
}

bool PhoneLink::BreakPressed() {
  if (!ui_.EscapePressed()) return false;
  ShowError("Break!");
  return true;
}

Text PhoneLink::QueryLine(std::string_view command) {
  if (!PhoneReady || inExchange_) {
    outcome_ = ReadOutcome::NotAnswered;
    return {};
  }
  Exchange(command, false);
  return AnsweredLine();
}

Text PhoneLink::QueryLocation(std::string_view command) {
  if (!PhoneReady || inExchange_) {
    outcome_ = ReadOutcome::NotAnswered;
    return {};
  }
  Exchange(command, true);
  return AnsweredLine();
}

Text PhoneLink::AnsweredLine() const {
  // An error result is the phone's refusal, not the value asked for, and a
  // bare OK holds no value.
  if (outcome_ != ReadOutcome::Done) return {};
  Text line = FirstAnswerLine(rx_);
  return line == "OK" ? Text{} : line;
}

void PhoneLink::RunCommand(std::string_view command) {
  if (inExchange_) return;
  if (!PhoneReady) {
    rx_.clear();
    outcome_ = ReadOutcome::NotAnswered;
    return;
  }
  Exchange(command, false);
}

void PhoneLink::RunLocation(std::string_view command) {
  if (inExchange_) return;
  if (!PhoneReady) {
    rx_.clear();
    outcome_ = ReadOutcome::NotAnswered;
    return;
  }
  Exchange(command, true);
}

void PhoneLink::Exchange(std::string_view command, bool location) {
  // A read whose answer was not its own is asked once more, after the line
  // is quiet again; a write or a send never is: it may have been done.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SendCommand(command);
    locationRead_ = location;
    AwaitResponse();
    locationRead_ = false;
    if (outcome_ != ReadOutcome::Untrusted) return;
    if (!AnswerScan(command, {}).Repeatable()) break;
  }
  if (!QuietErrors) ShowError(MessageText(4));
}

void PhoneLink::WriteBufferAndAwait(size_t count) {
  if (inExchange_) return;
  if (!PhoneReady) {
    rx_.clear();
    outcome_ = ReadOutcome::NotAnswered;
    return;
  }
  WriteTxBuffer(count);
  AwaitResponse();
  if (outcome_ == ReadOutcome::Untrusted && !QuietErrors) ShowError(MessageText(4));
}

void PhoneLink::ShowError(const Text& text) {
  if (ShowErrors) ui_.ShowError(text);
}

void PhoneLink::ShowNotice(const Text& text) {
  ui_.ShowNotice(text);
}

void PhoneLink::ShowProgress(const Text& text) {
  ui_.ShowProgress(text);
}

void PhoneLink::Initialise(bool withReset) {
  // The sequence runs with the default time-out and no terminator, whatever
  // the command that triggered it had set, and never nests.
  int savedTimeout = ResponseTimeout;
  Text savedTerminator = Terminator;
  bool savedReinitialising = Reinitialising;
  ResponseTimeout = kDefaultResponseTimeout;
  Terminator.clear();
  Reinitialising = true;
  ++Initialisations;
  bool silent = false;
  std::vector<const char*> commands = {"ATE0",      "ATV1",      "ATQ0",
                                       "AT+CREG=2", "AT+CMEE=2", "AT^SMGL=?"};
  if (withReset) commands.insert(commands.begin(), "ATZ");
  SetupRefused = false;
  for (const char* command : commands) {
    SendCommand(command);
    AwaitResponse();
    const std::string_view sent = command;
    if (!LastOk && sent != "ATZ" && sent != "AT^SMGL=?") SetupRefused = true;
    // A re-initialisation follows a failure: a phone that does not answer
    // it now has gone, and every further command would wait in vain.
    if (withReset && TimedOut) {
      silent = true;
      break;
    }
  }
  // Learnt once per connection from an answer: one lost answer must not
  // switch the maker's commands off for the rest of it.
  if (!silent && !extensionsKnown_ && outcome_ != ReadOutcome::NotAnswered) {
    ExtensionsAvailable = outcome_ == ReadOutcome::Done;
    extensionsKnown_ = true;
  }
  ReinitPending = false;
  ErrorText.clear();
  Reinitialising = savedReinitialising;
  ResponseTimeout = savedTimeout;
  Terminator = savedTerminator;
  if (silent) LosePhone();
}

void PhoneLink::LosePhone() {
  ClosePort();
  PhoneReady = false;
  Connected = false;
  // Not tried again until the user asks.
  ConnectFailed = true;
  TimeoutSeen = true;
  if (observer_) observer_->StateChanged();
}

bool PhoneLink::Synchronise() {
  for (int attempt = 1; attempt <= kSyncAttempts && !cancelConnect_; ++attempt) {
    // After an attempt that failed, whatever still comes of an earlier
    // answer is dropped first. The first probe waits for nothing: what
    // arrived is dropped as it is sent, and what still comes spoils the
    // quiet after its OK.
    const int64_t start = clock_.NowCentis();
    while (attempt > 1 && !QuietFor(kSyncQuietCentis) && !cancelConnect_ &&
           clock_.NowCentis() - start <= kDefaultResponseTimeout) {
    }
    if (cancelConnect_) break;
    // A failure here is the phone's state before we came, not ours to mend.
    ReinitPending = false;
    SendCommand("AT");
    AwaitResponse();
    if (LastOk && (OnlyProbeAnswer(rx_) || QuietFor(kSyncQuietCentis))) return true;
  }
  ReinitPending = false;
  return false;
}

bool PhoneLink::QuietFor(int centis) {
  const int64_t start = clock_.NowCentis();
  uint8_t chunk[kReadChunkBytes];
  while (clock_.NowCentis() - start <= centis) {
    const int n = port_->Read(chunk, sizeof chunk, clock_.PollMs());
    if (n < 0) return false;
    if (n > 0) {
      // More of an earlier answer: dropped, and the quiet starts again.
      if (trace_) trace_->Received(std::string_view(reinterpret_cast<char*>(chunk), n));
      return false;
    }
    clock_.Idle();
    ui_.Yield();
    if (connecting_ && ui_.EscapePressed()) {
      cancelConnect_ = true;
      return false;
    }
  }
  return true;
}

void PhoneLink::Connect(int32_t rate, int port, const std::string& device) {
  OpenPort(rate, port, device);
  if (CommId < 0) return;
  connecting_ = true;
  cancelConnect_ = false;
  giveUpAt_ = 0;
  resyncPending_ = false;
  extensionsKnown_ = false;
  Names = NameCharset::Unknown;
  PhonebookRangeBlock = -1;
  ExtensionsAvailable = false;
  PortOpen = true;
  ShowErrors = false;
  // What the phone still sends for a command of an earlier program would be
  // taken for the answers to ours: first an AT answered by OK and then quiet.
  if (Synchronise()) {
    SendCommand("ATZ");
    AwaitResponse();
    PhoneReady = LastOk && !cancelConnect_;
  }
  connecting_ = false;
  cancelConnect_ = false;
  ShowErrors = true;
  if (!PhoneReady) {
    ClosePort();
    ShowError(MessageText(1));
    return;
  }
  ShowErrors = false;
  Initialise(false);
  ShowErrors = true;
}

bool PhoneLink::EnsureConnected() {
  if (Connected) return true;
  if (ConnectFailed) return false;
  if (observer_) observer_->AttemptStarted();
  Connect(Speed, Port, Device);
  if (observer_) observer_->AttemptEnded();
  Connected = PhoneReady;
  ConnectFailed = !Connected;
  if (observer_) observer_->StateChanged();
  return Connected;
}

Text NextLine(const PhoneLink& link, int& position) {
  return link.PhoneReady ? NextLine(link.Answer(), position) : Text{};
}

Text NextGroup(const PhoneLink& link, int& position) {
  return link.PhoneReady ? NextGroup(link.Answer(), position) : Text{};
}

void PhoneLink::Disconnect() {
  ClosePort();
  Connected = false;
  if (observer_) observer_->StateChanged();
}

void PhoneLink::ToggleConnection() {
  ConnectFailed = false;
  if (Connected) {
    Disconnect();
  } else {
    EnsureConnected();
  }
}

}  // namespace kavlor
