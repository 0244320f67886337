#pragma once
// The simulated phone without its transport: bytes in, bytes out. Command
// line assembly, the basic commands, dispatch to the areas, the state file.
// Not thread-safe: PtyPhone guards it with its lock.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/area.h"
#include "sim/charsets.h"

namespace phonesim {

class Replay;

// Realism and fault switches; PtyPhone applies the transport ones (latency,
// rate, garbage, stall, stream), the phone the others.
struct Switches {
  // --- realism ---
  int LatencyMs = 0;  // from a command's CR to the first byte of its answer
  // The line rate the phone powers on at and stores (baud / 10 bytes a
  // second, both ways); a client at another rate is not understood, nor
  // understands. 0: no limit, a client at any rate is heard.
  int Baud = 0;
  int CellChangeMs = 0;  // the phone moves to the next cell this often; 0: never
  // --- faults ---
  bool NoAnswer = false;     // cable pulled: lines are recorded, nothing is executed or sent
  int SilentAfter = -1;      // after this many command lines the phone acts as NoAnswer; -1: never
  size_t GarbageBytes = 0;   // line noise sent before each answer
  std::string ErrorFor;      // a command line starting with this (any case) answers ERROR ...
  int ErrorForCme = 0;       // ... or +CME ERROR: <this code> in the AT+CMEE mode, when not 0
  bool DropPrompt = false;   // data commands take their data without sending "> "
  std::string RebootOn;      // a command line starting with this reboots the phone unanswered
  int StallAfterBytes = -1;  // each answer stops after this many bytes ...
  int StallMs = 0;           // ... for this long; 0: until StallAfterBytes is set back to -1
  bool EndlessStream = false;  // commands are answered by lines without end, while set
  // Answer bytes of a command interrupted before this client came: they go
  // out once, after the next command line arrives and before its answer.
  std::string Leftover;
  bool AtzResetsMemories = false;  // ATZ selects the power-on memories again, as some phones do
  bool NotFoundForEmpty = false;   // an empty phonebook position or object slot: +CME ERROR: 22
  bool UssdBeforeOk = false;       // the network's +CUSD answer comes before the OK, not after
  bool RangesRefused = false;      // AT+CPBR=<first>,<last> answers ERROR, as older phones do
  bool HalfRanges = false;         // ... answers OK after the first half of its entries
  bool NoConcatenation = false;    // a line of more than one extended command answers ERROR
  int CommandsPerLine = 0;  // a line's commands after this many are left out, still OK; 0: all
  bool Ucs2NamesMangled = false;  // a name written in UCS2 keeps only the low byte of each unit
  // --- line damage: what a bad cable, a confused phone or a second program
  // on the port puts on the line ---
  std::string
      NoiseBefore;  // a line of noise before the answer of a command line starting with this
  std::string StaleBefore;  // a whole answer of another command before the answer of ...
  int DamageTimes = 1;      // how many answers NoiseBefore and StaleBefore damage; 0: every one
  enum class EchoDamage { kNone, kDoubled, kLowerCase, kOther };
  // Every command line is echoed, whatever ATE says: twice, in lower case,
  // or as the line received before it.
  EchoDamage EchoFault = EchoDamage::kNone;
  bool LfOnly = false;              // lines end with LF alone
  bool UnsolicitedBetween = false;  // an unsolicited result code before every answer
  bool UnsolicitedInside = false;   // ... after the first line of every answer of several lines
  // --- the line rate (AT+IPR) ---
  bool IprRefused = false;       // AT+IPR in every form answers ERROR
  bool FixedRate = false;        // AT+IPR takes the stored rate alone, as older phones do
  bool AtzRestoresRate = false;  // ATZ goes back to the stored rate; otherwise the rate is kept
  int RatePauseMs = 0;           // after AT+IPR's OK the phone hears nothing for this long
};

// AT+IPR's setting: the stored rate (Switches::Baud), autobauding, or a rate.
constexpr int kStoredRate = -1;
constexpr int kAutobauding = 0;

// The phone's own settings and registration (area "phone").
struct CoreState {
  // Volatile: back to these on ATZ, AT&F and power-on.
  bool Echo = true;
  bool Verbose = true;
  bool Quiet = false;
  int Cmee = 0;
  int CregMode = 0;
  Charset TeCharset = Charset::kGsm;  // AT+CSCS
  bool ClipReports = false;           // AT+CLIP=1
  std::map<int, int> SRegisters{{3, 13}, {4, 10}, {5, 8}};
  // Stored.
  int Functionality = 1;  // AT+CFUN: 0 minimum, 1 full, 4 radio off
  int Registration = 1;   // TS 27.007 +CREG <stat>: 1 registered, home network
  int Lac = 0x2AF8;
  int Cell = 0x0D57;

  // The volatile settings back to their power-on values.
  void ResetSettings();
};

// What the phone sends, in order.
struct Emission {
  enum class Kind { kEcho, kAnswer, kUnsolicited };
  Kind What;
  std::string Bytes;
  bool StartsStream = false;  // an answer to be replaced by an endless stream
  // The line rate setting (kStoredRate, kAutobauding or a rate) that holds
  // once this answer has gone out; nullopt: the rate stays.
  std::optional<int> RateAfter{};
};

class Phone {
 public:
  Phone(Profile profile, Seed seed);
  ~Phone();
  Phone(const Phone&) = delete;
  Phone& operator=(const Phone&) = delete;

  Profile GetProfile() const { return profile_; }
  CoreState& Core() { return core_; }
  Switches& GetSwitches() { return switches_; }
  const Switches& GetSwitches() const { return switches_; }

  // An area by its class; nullptr when that area is not built in.
  template <class T>
  T* Get() {
    for (auto& area : areas_)
      if (auto* found = dynamic_cast<T*>(area.get())) return found;
    return nullptr;
  }

  // The command handlers: tests and in-process users may add their own.
  CommandTable& Table() { return table_; }
  // Adds an area beside those of sim/areas.cpp (a test's own, say).
  void AddArea(std::unique_ptr<Area> area, Seed seed);

  // Bytes from the client.
  void Receive(std::string_view bytes);
  // What the phone has to send since the last call.
  std::vector<Emission> TakeOutput();

  // Command lines received, in order, without their CR (with NoAnswer too).
  const std::vector<std::string>& Commands() const { return commands_; }
  // Lines the phone did not know (answered ERROR, or ignored without "AT").
  const std::vector<std::string>& UnknownCommands() const { return unknown_; }
  void ClearCommands();
  // Every command line received since power-on (ClearCommands keeps it).
  size_t LinesReceived() const { return linesReceived_; }

  // Power-on: volatile settings lost, echo back on, a half-received line and
  // pending data dropped.
  void Reboot();
  // The phone moves to a cell; reported unsolicited after AT+CREG=1/2.
  void SetCell(int lac, int cell);
  void SetRegistration(int status);
  // The next cell of the demo network (for Switches::CellChangeMs).
  void NextCell();
  // "<lac>","<ci>" of the current cell, as +CREG reports them.
  std::string LocationText() const;
  // Sends an unsolicited line ("RING", "+CMTI: \"SM\",3") now.
  void SendUnsolicited(std::string_view line);

  // Runs a command line as if a client had sent it and returns its answer
  // instead of sending it (not recorded; a data prompt is cancelled).
  std::string AnswerOf(const std::string& line);

  // Answers from a recorded trace instead of the command interpreter.
  bool LoadReplay(const std::string& path, std::string& error);

  bool SaveState(const std::string& path, std::string& error) const;
  bool LoadState(const std::string& path, std::string& error);

  // A line for the log (set by PtyPhone; empty: no log).
  std::function<void(std::string_view)> Log;

 private:
  friend class Exchange;
  bool Silent() const;
  void Echo(char c);
  void FlushEcho();
  // ATZ (memories kept unless the switch says otherwise), AT&F and power-on.
  void ResetSettings(bool memories);
  void ReceiveCommandByte(char c);
  void ReceiveDataByte(char c);
  void ReceiveReplayByte(char c);
  void ExecuteLine(const std::string& received, bool overflow);
  void ExecuteCommands(const std::string& line, std::string& reply);
  Final Dispatch(const Command& command, std::string& reply);
  void AppendFinal(const Final& result, std::string& reply) const;
  void Answer(std::string reply);
  void EchoLine(const std::string& line);
  void DamageAnswer(const std::string& line, std::string& reply);
  void Unknown(const std::string& line);
  // <stat>[,<lac>,<ci>] of +CREG in the current mode.
  std::string RegistrationText() const;
  void ReportRegistration();
  void RegisterCore(CommandTable& table);
  void RegisterRate(CommandTable& table);
  void ChangeRate(int setting);
  bool Matches(const std::string& line, const std::string& prefix) const;

  Profile profile_;
  CoreState core_;
  Switches switches_;
  std::vector<std::unique_ptr<Area>> areas_;
  CommandTable table_;
  std::vector<Emission> output_;
  std::vector<std::string> after_;  // lines for after the final result (Exchange::After)
  std::vector<std::string> commands_;
  std::vector<std::string> unknown_;
  std::string echo_;
  std::string line_;
  std::string replayInput_;
  bool lineOverflow_ = false;
  bool dataMode_ = false;
  std::string data_;
  DataHandler dataHandler_;
  Command dataCommand_;
  size_t cellIndex_ = 0;
  size_t linesReceived_ = 0;
  std::unique_ptr<Replay> replay_;
  // Line damage: answers damaged so far, the line received before the
  // current one, the next unsolicited code to send.
  int noiseDone_ = 0;
  int staleDone_ = 0;
  std::string previousLine_;
  size_t nextUnsolicited_ = 0;
  int rate_ = kStoredRate;
  std::optional<int> rateAfter_;  // for the answer being built
};

}  // namespace phonesim
