#pragma once
// The serial AT channel and the phone connection: the only path between the
// program and the phone. One instance, owned by the application.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "encoding/answer_parser.h"
#include "encoding/text.h"
#include "link/answer_scan.h"
#include "link/clock.h"
#include "link/link_ui.h"
#include "link/read_result.h"
#include "link/serial_port.h"

namespace kavlor {

class LinkTrace;

// An answer larger than this is a runaway stream, not an answer.
inline constexpr size_t kMaxAnswerBytes = 1 << 20;
// One read of the port takes at most this many bytes.
inline constexpr size_t kReadChunkBytes = 400;
// Silence allowed for an answer, in hundredths of a second.
inline constexpr int kDefaultResponseTimeout = 750;

class PhoneLink {
 public:
  PhoneLink(std::unique_ptr<SerialPort> port, LinkUi& ui, Clock& clock);
  ~PhoneLink();
  PhoneLink(const PhoneLink&) = delete;
  PhoneLink& operator=(const PhoneLink&) = delete;

  // --- channel record ---
  bool PortOpen = false;
  bool PhoneReady = false;
  bool LastOk = false;
  bool Overflow = false;
  bool TimedOut = false;
  int ReadCount = 0;
  int CommId = -1;
  Text ErrorText;  // the final error line of the answer to the command just sent
  Text Tail;       // the last 30 bytes of the current answer (without
                   // unsolicited lines once the wait has ended)
  // Outgoing bytes for WriteTxBuffer; grows as needed.
  std::string TxBuffer;
  // Optional extra completion text ("> " for data prompts); empty means none.
  Text Terminator;

  // --- channel flags ---
  int ResponseTimeout = kDefaultResponseTimeout;
  bool ShowErrors = true;
  bool ReinitPending = false;
  bool Reinitialising = false;
  bool QuietErrors = false;
  bool TimeoutSeen = false;

  // --- connection state ---
  bool Connected = false;
  bool ConnectFailed = false;
  bool ExtensionsAvailable = false;
  // The phone refused a setting of the start-up sequence (echo, result
  // codes, registration or error reports): what it answers may not be read
  // as asked.
  bool SetupRefused = false;
  // How phonebook names travel on this connection: in UCS2 around AT+CPBR
  // and AT+CPBW where the phone offers it, else in GSM. Learned by the
  // phonebook service; a phone whose first UCS2 write does not read back
  // equal is Ucs2Mishandled and gets GSM from then on.
  enum class NameCharset { Unknown, Gsm, Ucs2Unchecked, Ucs2, Ucs2Mishandled };
  NameCharset Names = NameCharset::Unknown;
  // The phone's record says its UCS2 names are not to be trusted: GSM only.
  bool Ucs2NamesRefused = false;
  // Positions a phonebook read asks for a command on this connection, kept
  // by the phonebook service (0 once the phone refused or cut a range); -1
  // until its first read.
  int PhonebookRangeBlock = -1;
  // Counts the start-up sequences run, re-initialisations included: a
  // setting they reset (AT+CSCS) is set again after one.
  int Initialisations = 0;

  // The device opened by Connect: a path, or empty for the `Port` number.
  std::string Device;
  int Port = 1;
  int32_t Speed = 19200;

  // --- answer ---
  // The whole current answer (RxBuffer, RxCount bytes).
  std::string_view Answer() const { return rx_; }
  int RxCount() const { return static_cast<int>(rx_.size()); }
  // How the command just sent was answered: Done for a final OK (or the
  // data prompt), Refused for an error result, Untrusted for an OK after
  // what is not the command's answer (another command's lines, noise, a
  // line missing; a read was asked twice), NotAnswered for a time-out, an
  // overflow, or when nothing could be sent; Empty only for a location read
  // that the phone answered "not found" (what else is empty only a service
  // knows).
  ReadOutcome Outcome() const { return outcome_; }

  // --- port level ---
  // Opens `device`, or the device of port number `port` when it is empty.
  void OpenPort(int32_t rate, int port, const std::string& device = {});
  void ClosePort();
  bool ReportPortError(int code);

  // --- writing ---
  void SendCommand(std::string_view command);
  void WriteText(std::string_view data);
  void WriteTxBuffer(size_t count);

  // --- waiting ---
  void AwaitResponse();
  void Pause(int milliseconds);
  void ResetBreak();
  bool BreakPressed();

  // --- transactions ---
  Text QueryLine(std::string_view command);
  void RunCommand(std::string_view command);
  // QueryLine and RunCommand for the read of one location (a phonebook
  // position, an object slot): an error answer that says the location is
  // empty ("+CME ERROR: not found") makes Outcome() Empty, with no message
  // and no re-initialisation.
  Text QueryLocation(std::string_view command);
  void RunLocation(std::string_view command);
  void WriteBufferAndAwait(size_t count);

  // --- messages ---
  void ShowError(const Text& text);
  void ShowNotice(const Text& text);
  void ShowProgress(const Text& text);

  // --- connection ---
  void Connect(int32_t rate, int port, const std::string& device = {});
  void Initialise(bool withReset);
  bool EnsureConnected();
  void Disconnect();
  void ToggleConnection();
  // A refusal normally sets the phone up afresh before the next command.
  // The caller knows why the phone refused (it waits for a code): the next
  // command goes out without that.
  void ForgoReinit() { ReinitPending = false; }
  // The next command goes out after a fresh set-up: what the phone answered
  // may have left it in another state.
  void ReinitBeforeNext() { ReinitPending = true; }

  void SetObserver(ConnectionObserver* observer) { observer_ = observer; }
  // Records every chunk sent and received; nullptr stops recording.
  void SetTrace(LinkTrace* trace) { trace_ = trace; }
  LinkUi& Ui() { return ui_; }
  Clock& Time() { return clock_; }

 private:
  void ReinitGuard(bool clearErrorText, bool restoreShowErrors);
  void Exchange(std::string_view command, bool location);
  bool Synchronise();
  void Resynchronise();
  bool QuietFor(int centis);
  void LosePhone();
  Text AnsweredLine() const;
  void DrainInput();
  void RebuildTail();
  void WriteBytes(std::string_view bytes);

  std::unique_ptr<SerialPort> port_;
  LinkUi& ui_;
  Clock& clock_;
  ConnectionObserver* observer_ = nullptr;
  LinkTrace* trace_ = nullptr;
  std::string rx_;
  ReadOutcome outcome_ = ReadOutcome::NotAnswered;
  // The command whose answer is awaited; its own result lines are not
  // unsolicited.
  std::string lastCommand_;
  bool inExchange_ = false;
  bool locationRead_ = false;  // the exchange reads one location
  bool connecting_ = false;
  bool cancelConnect_ = false;
  bool extensionsKnown_ = false;  // ExtensionsAvailable came from an answer
  // An answer was not trusted: the line is drained and found quiet before
  // the next command.
  bool resyncPending_ = false;
  bool resynchronising_ = false;
  // When a silence that began with a time-out is given up; 0: none.
  int64_t giveUpAt_ = 0;
};

// The link's error boxes quiet while it lives, for a caller that tells the
// failure in its own words; the setting before it comes back after, so a
// quiet stretch stays quiet through the services it calls.
class QuietErrorsScope {
 public:
  explicit QuietErrorsScope(PhoneLink& link) : link_(link), before_(link.QuietErrors) {
    link.QuietErrors = true;
  }
  ~QuietErrorsScope() { link_.QuietErrors = before_; }
  QuietErrorsScope(const QuietErrorsScope&) = delete;
  QuietErrorsScope& operator=(const QuietErrorsScope&) = delete;

 private:
  PhoneLink& link_;
  bool before_;
};

// Sets the link's response time-out for one operation and puts the old value
// back when the operation ends, however it ends.
class ResponseTimeoutScope {
 public:
  ResponseTimeoutScope(PhoneLink& link, int centis) : link_(link), saved_(link.ResponseTimeout) {
    link.ResponseTimeout = centis;
  }
  ~ResponseTimeoutScope() { link_.ResponseTimeout = saved_; }
  ResponseTimeoutScope(const ResponseTimeoutScope&) = delete;
  ResponseTimeoutScope& operator=(const ResponseTimeoutScope&) = delete;

 private:
  PhoneLink& link_;
  int saved_;
};

// NextLine and NextGroup on the link's current answer; empty text unless
// PhoneReady.
Text NextLine(const PhoneLink& link, int& position);
Text NextGroup(const PhoneLink& link, int& position);

// What the user is told about an open result of the serial-port layer;
// empty for kOpenOk.
Text PortErrorText(int code);

// An error result line that says a location is empty: "not found" of
// 3GPP TS 27.007 9.2, verbose or numeric.
bool IsEmptyLocationError(std::string_view line);

// The first line of an answer as QueryLine extracts it.
Text FirstAnswerLine(std::string_view answer);

}  // namespace kavlor
