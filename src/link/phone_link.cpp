#include "link/phone_link.h"

#include <cstdio>
#include <vector>

#include "encoding/code_page_1250.h"
#include "link/trace.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

constexpr size_t kTailLength = 30;
// Connecting: this many AT probes, each answered by OK and then this long a
// quiet, in hundredths of a second. A dead port is given up after the
// probes' time-outs, well within 30 s.
constexpr int kSyncAttempts = 3;
constexpr int kSyncQuietCentis = 20;
// Some modems answer AT+CPIN? without a final result: the state line is
// taken after this quiet.
constexpr int kPinQuietCentis = 50;
constexpr size_t kMaxQueryLine = 255;
// Room kept free in the answer buffer; a read that would eat into it ends the
// wait as an overflow.
constexpr size_t kOverflowMargin = 1000;

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

// Final result codes of V.250 and 3GPP TS 27.007/27.005 in verbose form.
AnswerEnd FinalResult(std::string_view line) {
  if (line == "OK") return AnswerEnd::Ok;
  if (line == "ERROR" || StartsWith(line, "+CME ERROR") || StartsWith(line, "+CMS ERROR") ||
      line == "NO CARRIER" || line == "BUSY" || line == "NO ANSWER" || line == "NO DIALTONE") {
    return AnswerEnd::Error;
  }
  return AnswerEnd::Incomplete;
}

int CountFields(std::string_view line) {
  int fields = 1;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) ++fields;
  }
  return fields;
}

}  // namespace

bool IsUnsolicited(std::string_view line, std::string_view command) {
  if (StartsWith(line, "+CREG:")) {
    // The query's own answer carries the mode first: <n>,<stat>[,<lac>,<ci>];
    // the report has <stat>[,<lac>,<ci>] (3GPP TS 27.007 7.2).
    if (!StartsWithNoCase(command, "AT+CREG?")) return true;
    int fields = CountFields(line);
    return fields == 1 || fields == 3;
  }
  if (StartsWith(line, "+CUSD:")) return !StartsWithNoCase(command, "AT+CUSD");
  if (StartsWith(line, "+CLIP:")) return !StartsWithNoCase(command, "AT+CLIP?");
  return line == "RING" || StartsWith(line, "+CRING:") || StartsWith(line, "+CMTI:") ||
         StartsWith(line, "+CDSI:");
}

AnswerVerdict JudgeAnswer(std::string_view answer, std::string_view command,
                          std::string_view terminator) {
  AnswerVerdict verdict;
  // Walk back over whole lines; a line counts only when a line break follows.
  size_t end = answer.size();
  while (end > 0 && answer[end - 1] == '\n') {
    size_t lineEnd = end;
    while (lineEnd > 0 && IsLineBreak(answer[lineEnd - 1])) --lineEnd;
    size_t lineStart = lineEnd;
    while (lineStart > 0 && !IsLineBreak(answer[lineStart - 1])) --lineStart;
    std::string_view line = answer.substr(lineStart, lineEnd - lineStart);
    if (line.empty()) break;  // only line breaks: nothing before
    if (!IsUnsolicited(line, command)) {
      verdict.end = FinalResult(line);
      if (verdict.end == AnswerEnd::Error) verdict.errorLine = Text(line);
      break;
    }
    end = lineStart;
  }
  if (verdict.end == AnswerEnd::Incomplete && !terminator.empty()) {
    std::string_view tail =
        answer.substr(answer.size() > kTailLength ? answer.size() - kTailLength : 0);
    if (tail.find(terminator) != std::string_view::npos) verdict.end = AnswerEnd::Terminator;
  }
  return verdict;
}

std::string RemoveUnsolicited(std::string_view answer, std::string_view command) {
  std::string out;
  out.reserve(answer.size());
  size_t i = 0;
  while (i < answer.size()) {
    size_t lineEnd = i;
    while (lineEnd < answer.size() && !IsLineBreak(answer[lineEnd])) ++lineEnd;
    size_t next = lineEnd;
    while (next < answer.size() && IsLineBreak(answer[next])) ++next;
    std::string_view line = answer.substr(i, lineEnd - i);
    // Only whole lines go; a partial last line (a prompt) stays.
    bool whole = lineEnd < answer.size();
    if (!(whole && !line.empty() && IsUnsolicited(line, command))) {
      out.append(answer.substr(i, next - i));
    }
    i = next;
  }
  return out;
}

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperCaseAscii(a) == UpperCaseAscii(b);
}

// The command line without the line ends it was sent with.
std::string_view CommandLine(std::string_view command) {
  while (!command.empty() && IsLineBreak(command.back())) command.remove_suffix(1);
  return command;
}

// Calls `visit(line, end)` for each whole line, `end` just past its line
// breaks, until it returns true.
template <class Visit>
void ForEachWholeLine(std::string_view answer, Visit visit) {
  size_t i = 0;
  while (i < answer.size()) {
    size_t lineEnd = i;
    while (lineEnd < answer.size() && !IsLineBreak(answer[lineEnd])) ++lineEnd;
    if (lineEnd == answer.size()) return;
    size_t next = lineEnd;
    while (next < answer.size() && IsLineBreak(answer[next])) ++next;
    if (lineEnd > i && visit(answer.substr(i, lineEnd - i), next)) return;
    i = next;
  }
}

// The state line of AT+CPIN? has arrived.
bool IsBarePinState(std::string_view answer, std::string_view command) {
  if (!EqualNoCase(CommandLine(command), "AT+CPIN?")) return false;
  bool found = false;
  ForEachWholeLine(answer, [&](std::string_view line, size_t) {
    found = StartsWith(line, "+CPIN:");
    return found;
  });
  return found;
}

}  // namespace

bool IsCommandEcho(std::string_view line) {
  if (!StartsWithNoCase(line, "AT")) return false;
  std::string_view rest = line.substr(2);
  if (rest.empty() || rest[0] == '+' || rest[0] == '^' || rest[0] == '&') return true;
  const char letter = static_cast<char>(rest[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') return false;
  rest.remove_prefix(1);
  for (char c : rest) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

size_t ForeignAnswerEnd(std::string_view answer, std::string_view command) {
  const std::string_view own = CommandLine(command);
  bool foreign = false;
  size_t end = 0;
  ForEachWholeLine(answer, [&](std::string_view line, size_t next) {
    if (!foreign) {
      foreign = IsCommandEcho(line) && !EqualNoCase(line, own);
      return false;
    }
    if (FinalResult(line) == AnswerEnd::Incomplete) return false;
    end = next;
    return true;
  });
  return end;
}

bool IsEmptyLocationError(std::string_view line) {
  return line == "+CME ERROR: not found" || line == "+CME ERROR: 22";
}

Text FirstAnswerLine(std::string_view answer) {
  size_t i = 0;
  while (i < answer.size() && IsLineBreak(answer[i])) ++i;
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
  while (end < answer.size() && answer[end] != '\r' && end - i < kMaxQueryLine) ++end;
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

void PhoneLink::SendCommand(std::string_view command) {
  if (!PortOpen || inExchange_) return;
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
  int64_t start = clock_.NowCentis();
  uint8_t chunk[kReadChunkBytes];
  while (true) {
    AnswerVerdict verdict;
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
        // An answer that began before this command is not its answer.
        while (const size_t foreign = ForeignAnswerEnd(rx_, lastCommand_)) rx_.erase(0, foreign);
      }
    } else {
      clock_.Idle();
    }
    if (clock_.NowCentis() - start > ResponseTimeout) {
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
    verdict = JudgeAnswer(rx_, lastCommand_, Terminator);
    if (verdict.end == AnswerEnd::Ok) {
      LastOk = true;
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
  }
  const bool emptyLocation = outcome_ == ReadOutcome::Empty;
  if (emptyLocation) {
    // An empty location answered as such: nothing failed.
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
    outcome_ = TimedOut || Overflow ? ReadOutcome::NotAnswered
               : LastOk             ? ReadOutcome::Done
                                    : ReadOutcome::Refused;
  }
  rx_ = RemoveUnsolicited(rx_, lastCommand_);
  RebuildTail();
  inExchange_ = false;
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
  SendCommand(command);
  locationRead_ = location;
  AwaitResponse();
  locationRead_ = false;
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
    if (LastOk && QuietFor(kSyncQuietCentis)) return true;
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
  extensionsKnown_ = false;
  Names = NameCharset::Unknown;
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
