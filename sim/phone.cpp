/*
 * Takes the bytes a client sends and turns them into a queue of emissions that TakeOutput hands
 * over. Receive passes each byte to the replay, to the data being collected or to the command
 * line; a finished line goes through ExecuteLine, ExecuteCommands and Dispatch to a handler from
 * table_, and Answer queues the reply. A handler that wants data switches the phone to data mode,
 * and the bytes up to Ctrl-Z then go to its second step. Handlers share the settings in core_,
 * while switches_ bends the behaviour to imitate faulty phones. Pending echo is flushed before
 * other output is queued, which keeps the order of the line.
 */
#include "sim/phone.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "sim/command_line.h"
#include "sim/replay.h"

namespace phonesim {
namespace {

constexpr char kCtrlZ = 26;
constexpr char kEscape = 27;
// Longer lines are refused with ERROR, as a phone's line buffer overflows.
constexpr size_t kMaxLine = 4096;
// Data after a prompt beyond this is dropped (a PDU or an object part is far
// smaller).
constexpr size_t kMaxData = 1 << 20;

// Changes ASCII letters only and does not depend on the locale; other bytes pass unchanged.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Cells of the demo network that Switches::CellChangeMs walks through.
struct CellId {
  int lac;
  int cell;
};
// The first two cells share an area, so that step changes the cell alone, while the step from the
// second to the third changes both values.
constexpr std::array<CellId, 4> kDemoCells{{
    {0x2AF8, 0x0D57},
    {0x2AF8, 0x0D58},
    {0x2AF9, 0x1F02},
    {0x2AF9, 0x1F03},
}};

// At least four digits: UMTS and LTE cells have 28-bit identities.
std::string Hex4(int value) {
  // The mask leaves 28 bits, at most seven hexadecimal digits, so the text fits the buffer with
  // its end mark. 0x0D57 gives "0D57", and 0x1234567 gives all seven digits.
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFFFFF);
  return buffer;
}

// Status 1 is the home network and 5 is roaming (TS 27.007); location is reported in these two
// alone.
bool Registered(int status) {
  return status == 1 || status == 5;
}

// A V.250 switch of one digit: "" means 0.
std::optional<int> SwitchValue(const Command& command, int max) {
  if (command.Form != CommandForm::kAction) return std::nullopt;
  if (command.Args.empty()) return 0;
  // With max 1, "1" is taken and "2" is refused, as is anything longer than one character.
  if (command.Args.size() != 1 || command.Args[0] - '0' > max) return std::nullopt;
  return command.Args[0] - '0';
}

// A decimal number 0..255 of at most three digits; "" is 0.
std::optional<int> ByteValue(std::string_view digits) {
  // Three digits reach 999 at most, so the sum cannot overflow before the check against 255: "255"
  // is taken, "256" is not.
  if (digits.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 255) return std::nullopt;
  return value;
}

// The set form of a 0..max mode ("AT+CMEE=", "AT+CMEE=2"); omitted means 0.
std::optional<int> ModeValue(const Command& command, int max) {
  // Forms other than the set form are read as an empty parameter list, so a bare AT+CMEE gives the
  // same result as "AT+CMEE=". The caller has dealt with the query and test forms before this.
  Params params(command.Form == CommandForm::kSet ? std::string_view(command.Args)
                                                  : std::string_view());
  if (!params.Valid() || params.Count() > 1) return std::nullopt;
  if (!params.Has(0)) return 0;
  std::optional<int64_t> mode = params.Number(0);
  if (!mode || *mode < 0 || *mode > max) return std::nullopt;
  return static_cast<int>(*mode);
}

}  // namespace

Profile Exchange::GetProfile() const {
  return phone_.GetProfile();
}

void Exchange::Line(std::string_view text) {
  // The leading CR LF is written once, before the first line of a verbose reply; later lines
  // follow directly on the CR LF of the one before. AppendFinal puts its own CR LF in front of the
  // result.
  if (phone_.core_.Verbose && reply_.empty()) reply_ += "\r\n";
  reply_ += text;
  reply_ += "\r\n";
}

// Adds the bytes without any framing, for answers that are not made of text lines.
void Exchange::Raw(std::string_view bytes) {
  reply_ += bytes;
}

void Exchange::After(std::string_view text) {
  // The text waits in after_ until Answer has queued the reply, and then goes out as an
  // unsolicited line behind the final result.
  phone_.after_.emplace_back(text);
}

Charset Exchange::TeCharset() const {
  return phone_.core_.TeCharset;
}

Final Exchange::AwaitData(DataHandler next) {
  // The handler must return this result: its kind tells Dispatch to take next_ out of the
  // Exchange, which ends with the call. With another result the data step is lost.
  next_ = std::move(next);
  return Final(Final::Kind::kData, 0);
}

Phone::Phone(Profile profile, Seed seed) : profile_(profile) {
  RegisterCore(table_);
  for (auto& area : CreateAreas(*this)) AddArea(std::move(area), seed);
}

// Handlers may capture a pointer to their area, as those of NetworksArea do. Moving the unique_ptr
// into areas_ leaves the area at its address, so such pointers stay good while the phone holds it.
void Phone::AddArea(std::unique_ptr<Area> area, Seed seed) {
  area->Register(table_);
  area->SeedState(seed);
  areas_.push_back(std::move(area));
}

Phone::~Phone() = default;

void Phone::RegisterCore(CommandTable& table) {
  // Makes the handler for a switch from a pointer to the CoreState member, so E, V and Q share
  // one. The setting already holds for the final result of the same line: ATQ1 gets no OK, and
  // ATV0 is answered with "0".
  auto onOff = [this](bool CoreState::*setting) {
    return [this, setting](Exchange& x) {
      std::optional<int> value = SwitchValue(x.Cmd(), 1);
      if (!value) return Final::Error();
      core_.*setting = *value == 1;
      return Final::Ok();
    };
  };
  table.Add("E", onOff(&CoreState::Echo));
  table.Add("V", onOff(&CoreState::Verbose));
  table.Add("Q", onOff(&CoreState::Quiet));
  auto reset = [this](bool factory) {
    return [this, factory](Exchange& x) {
      if (!SwitchValue(x.Cmd(), 0)) return Final::Error();
      // AT&F resets the memories too, ATZ only if the switch asks for it. The stored line rate
      // comes back with ATZ alone, and only under its own switch.
      ResetSettings(factory || switches_.AtzResetsMemories);
      if (!factory && switches_.AtzRestoresRate) ChangeRate(kStoredRate);
      return Final::Ok();
    };
  };
  table.Add("Z", reset(false));
  table.Add("&F", reset(true));
  // Circuit, DTR and flow-control options of other clients' set-up strings
  // have no meaning on this line; they are accepted.
  for (const char* name : {"&C", "&D", "&K", "&W", "X"})
    table.Add(name,
              [](Exchange& x) { return SwitchValue(x.Cmd(), 9) ? Final::Ok() : Final::Error(); });
  // ATSn=v, ATSn? (V.250 6.2): registers are kept, with no effect.
  table.Add("S", [this](Exchange& x) {
    std::string_view args = x.Cmd().Args;
    // The text "7=30" splits at 1 into register 7 and value 30; "7?" then prints 030. An empty
    // number on either side counts as 0.
    size_t mark = args.find_first_of("=?");
    std::optional<int> reg = ByteValue(args.substr(0, mark));
    if (!reg) return Final::Error();
    if (args[mark] == '?') {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "%03d", core_.SRegisters[*reg]);
      x.Line(buffer);
      return Final::Ok();
    }
    std::optional<int> value = ByteValue(args.substr(mark + 1));
    if (!value) return Final::Error();
    core_.SRegisters[*reg] = *value;
    return Final::Ok();
  });

  // A mode 0..2 of the phone: AT+X=<n>, AT+X? and AT+X=? (TS 27.007 5.1).
  auto mode = [this](std::string name, int CoreState::*setting,
                     std::function<std::string()> query) {
    // The handler serves several forms by itself. The query text comes from a function, because
    // +CREG answers more than the mode number.
    return [this, name = std::move(name), setting, query = std::move(query)](Exchange& x) {
      switch (x.Cmd().Form) {
        case CommandForm::kQuery:
          x.Line(name + ": " + query());
          return Final::Ok();
        case CommandForm::kTest:
          x.Line(name + ": (0-2)");
          return Final::Ok();
        default:
          break;
      }
      std::optional<int> value = ModeValue(x.Cmd(), 2);
      if (!value) return Final::Cme(kCmeOperationNotSupported);
      core_.*setting = *value;
      return Final::Ok();
    };
  };
  // AT+CMEE=<n>: error reports plain (0), numeric (1) or verbose (2).
  table.Add("+CMEE",
            mode("+CMEE", &CoreState::Cmee, [this] { return std::to_string(core_.Cmee); }));
  // AT+CREG=<n> (TS 27.007 7.2): 1 reports registration changes, 2 also
  // cell changes, unsolicited; the query answers <n>,<stat>[,<lac>,<ci>].
  table.Add("+CREG", mode("+CREG", &CoreState::CregMode, [this] {
              // In mode 2, at home on the first demo cell, the query answers +CREG:
              // 2,1,"2AF8","0D57".
              return std::to_string(core_.CregMode) + "," + RegistrationText();
            }));

  // AT+CSCS="<chset>" (TS 27.007 5.5): the character set of texts in
  // commands and answers; the profile's sets are listed by AT+CSCS=?.
  table.Add("+CSCS", CommandForm::kTest, Answering([this] {
              std::string list;
              for (Charset charset : CharsetsOf(profile_))
                list += (list.empty() ? "" : ",") + Quoted(CharsetName(charset));
              return "+CSCS: (" + list + ")";
            }));
  table.Add("+CSCS", CommandForm::kQuery,
            Answering([this] { return "+CSCS: " + Quoted(CharsetName(core_.TeCharset)); }));
  table.Add("+CSCS", CommandForm::kSet, [this](Exchange& x) {
    const std::vector<Charset> offered = CharsetsOf(profile_);
    Params params(x.Cmd().Args);
    // A name may be known to CharsetNamed and still not be offered by this profile, so the set is
    // looked up in the offered list as well. The same list makes the AT+CSCS=? answer.
    std::optional<Charset> charset = CharsetNamed(params.Text(0));
    if (!params.Valid() || params.Count() != 1 || !charset ||
        std::find(offered.begin(), offered.end(), *charset) == offered.end())
      return Final::Cme(kCmeOperationNotSupported);
    core_.TeCharset = *charset;
    return Final::Ok();
  });
  // AT+CFUN=<fun>[,<rst>] (TS 27.007 8.2): full (1), minimum (0) or radio
  // off (4); the phone is off the network but for full functionality.
  table.Add("+CFUN", CommandForm::kTest, Answering([] { return "+CFUN: (0,1,4),(0-1)"; }));
  table.Add("+CFUN", CommandForm::kQuery,
            Answering([this] { return "+CFUN: " + std::to_string(core_.Functionality); }));
  table.Add("+CFUN", CommandForm::kSet, [this](Exchange& x) {
    Params params(x.Cmd().Args);
    const std::optional<int64_t> fun = params.Number(0);
    const int64_t rst = params.NumberOr(1, 0);
    if (!params.Valid() || params.Count() > 2 || !fun || (*fun != 0 && *fun != 1 && *fun != 4) ||
        (rst != 0 && rst != 1))
      return Final::Cme(kCmeOperationNotSupported);
    // The reset comes before the new functionality. It keeps Functionality and Registration, so
    // the comparison below still sees the old state, but it puts CregMode back to its default,
    // which decides whether the change is reported.
    if (rst == 1) ResetSettings(true);
    // Setting the value already in force does not touch the registration. A change from 1 to 4
    // with AT+CREG=1 active queues +CREG: 0 at once, ahead of this command's OK.
    if (*fun != core_.Functionality) {
      core_.Functionality = static_cast<int>(*fun);
      SetRegistration(*fun == 1 ? 1 : 0);  // home network again, or none without radio
    }
    return Final::Ok();
  });

  RegisterRate(table);

  // AT^SMGL=?: the message list without marking as read, maker profile only
  // (the generic profile refuses every ^S command before this). The message
  // area may register the whole command; this keeps the test form answered.
  table.Add("^SMGL", CommandForm::kTest, [](Exchange& x) {
    x.Line("^SMGL: (0-4)");
    return Final::Ok();
  });
}

// AT+IPR (V.250 6.2.10): the line rate. The test form lists the rates the
// phone finds by itself, then those it takes only when told; the new rate
// holds once the OK has gone out at the old one.
void Phone::RegisterRate(CommandTable& table) {
  struct Rates {
    std::vector<int> detected;  // 0 (autobauding) first
    std::vector<int> fixedOnly;
  };
  // Worked out anew for each command, as the switches may change in between. The test and set
  // forms share it, so the rates listed are the rates taken.
  auto offered = [this]() -> Rates {
    // A fixed-rate phone offers one rate, 19200 if Baud is not positive. Its test answer is then
    // +IPR: (19200),() with an empty second list.
    if (switches_.FixedRate) return {{switches_.Baud > 0 ? switches_.Baud : 19200}, {}};
    if (profile_ == Profile::kGeneric)
      return {{0, 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200},
              {230400, 460800, 921600}};
    return {{0, 2400, 4800, 9600, 19200, 38400, 57600, 115200}, {230400, 460800}};
  };
  auto list = [](const std::vector<int>& rates) {
    std::string text;
    for (int rate : rates) text += (text.empty() ? "" : ",") + std::to_string(rate);
    return "(" + text + ")";
  };
  table.Add("+IPR", CommandForm::kTest, [this, offered, list](Exchange& x) {
    if (switches_.IprRefused) return Final::Error();
    Rates rates = offered();
    x.Line("+IPR: " + list(rates.detected) + "," + list(rates.fixedOnly));
    return Final::Ok();
  });
  table.Add("+IPR", CommandForm::kQuery, [this](Exchange& x) {
    if (switches_.IprRefused) return Final::Error();
    // Until a rate has been set, the configured Baud is shown, and a negative Baud shows as 0,
    // autobauding.
    x.Line("+IPR: " + std::to_string(rate_ == kStoredRate ? std::max(switches_.Baud, 0) : rate_));
    return Final::Ok();
  });
  table.Add("+IPR", CommandForm::kSet, [this, offered](Exchange& x) {
    if (switches_.IprRefused) return Final::Error();
    Params params(x.Cmd().Args);
    std::optional<int64_t> rate = params.Number(0);
    Rates rates = offered();
    // Dereferences rate, so it may be called only after the check for a missing number; the order
    // of the condition below sees to that.
    auto in = [&](const std::vector<int>& from) {
      return std::find(from.begin(), from.end(), *rate) != from.end();
    };
    if (!params.Valid() || params.Count() != 1 || !rate ||
        !(in(rates.detected) || in(rates.fixedOnly)))
      return Final::Error();
    ChangeRate(static_cast<int>(*rate));
    return Final::Ok();
  });
}

void Phone::ChangeRate(int setting) {
  // rateAfter_ waits for Answer, which attaches it to the reply. Going from the stored rate to the
  // stored rate changes nothing, so such an ATZ carries no rate change.
  if (setting == kStoredRate && rate_ == kStoredRate) return;
  rate_ = setting;
  rateAfter_ = setting;
}

// linesReceived_ is kept, so SilentAfter goes on counting across this call.
void Phone::ClearCommands() {
  commands_.clear();
  unknown_.clear();
}

// A negative SilentAfter turns the limit off, and 0 silences the phone from the start.
bool Phone::Silent() const {
  return switches_.NoAnswer || (switches_.SilentAfter >= 0 &&
                                linesReceived_ >= static_cast<size_t>(switches_.SilentAfter));
}

void Phone::Receive(std::string_view bytes) {
  for (char c : bytes) {
    // The mode is looked at for each byte, as one call may hold a command, its CR and the data
    // after it, and the CR can switch to data mode in the middle.
    if (replay_)
      ReceiveReplayByte(c);
    else if (dataMode_)
      ReceiveDataByte(c);
    else
      ReceiveCommandByte(c);
  }
  FlushEcho();
}

void Phone::Echo(char c) {
  if (core_.Echo && !Silent()) echo_ += c;
}

// Turns the echo gathered so far into one emission. It is cleared after the move because a
// moved-from string has no specified content.
void Phone::FlushEcho() {
  if (echo_.empty()) return;
  output_.push_back({Emission::Kind::kEcho, std::move(echo_)});
  echo_.clear();
}

// Builds the command line byte by byte and runs it at CR. The control check compares unsigned
// values; with a signed char, bytes from 0x80 up would be negative and be dropped as controls.
void Phone::ReceiveCommandByte(char c) {
  // V.250 5.2.1: control characters other than the line's end and
  // backspace are ignored (a NUL before the CR, Ctrl-Z and Escape outside
  // data).
  if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != 8) return;
  // With an echo fault set, the echo is made from the whole line by EchoLine instead.
  if (switches_.EchoFault == Switches::EchoDamage::kNone) Echo(c);
  if (c == '\r') {
    if (line_.empty() && !lineOverflow_) return;  // a second CR, or CR LF CR
    EchoLine(line_);
    // The line and its overflow flag are taken and cleared before the line runs, so the next one
    // starts empty whatever the command does.
    std::string line = std::move(line_);
    bool overflow = lineOverflow_;
    line_.clear();
    lineOverflow_ = false;
    ExecuteLine(line, overflow);
  } else if (c == '\n') {
    // LF after CR is harmless, and has no place inside a line
  } else if (c == 8 || c == 127) {
    // Backspace on an empty line does nothing. It does not clear lineOverflow_ either, so a line
    // that was once too long stays refused.
    if (!line_.empty()) line_.pop_back();
  } else if (line_.size() < kMaxLine) {
    line_ += c;
  } else {
    // The excess is dropped, and the flag makes ExecuteLine answer ERROR rather than run the first
    // 4096 characters as a command.
    lineOverflow_ = true;
  }
}

void Phone::EchoLine(const std::string& line) {
  using Damage = Switches::EchoDamage;
  const Damage damage = switches_.EchoFault;
  // The line is remembered even without a fault, so that kOther has an earlier line to show if it
  // is switched on later.
  std::string previous = std::exchange(previousLine_, line);
  if (damage == Damage::kNone || Silent()) return;
  FlushEcho();
  std::string echo = line + "\r";
  // For the line "AT" kDoubled sends AT CR AT CR. kOther sends the line before this one, and the
  // true echo when there is none yet.
  if (damage == Damage::kDoubled) echo += echo;
  if (damage == Damage::kLowerCase)
    std::transform(echo.begin(), echo.end(), echo.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  if (damage == Damage::kOther && !previous.empty()) echo = previous + "\r";
  output_.push_back({Emission::Kind::kEcho, std::move(echo)});
}

void Phone::ReceiveDataByte(char c) {
  if (c == kCtrlZ) {
    // Data mode ends before the second step runs, and the handler is moved out of the member, so
    // the bytes after Ctrl-Z are read as commands again.
    dataMode_ = false;
    std::string reply;
    // The Exchange of the first step is gone, so a new one is made from the kept command, which
    // lets the data step read its parameters.
    Exchange exchange(*this, dataCommand_, reply);
    DataHandler next = std::move(dataHandler_);
    Final result = next(exchange, data_);
    if (Log) Log("> data " + TraceEscape(data_) + "\\x1A");
    data_.clear();
    // A second prompt from one data step is not supported: it ends the command.
    AppendFinal(result.GetKind() == Final::Kind::kData ? Final::Error() : result, reply);
    Answer(std::move(reply));
    return;
  }
  if (c == kEscape) {
    // TS 27.005 3.5.1: Escape cancels the command; nothing is stored or sent.
    dataMode_ = false;
    // The second step is dropped without being run, along with whatever it captured.
    dataHandler_ = nullptr;
    if (Log) Log("> data cancelled");
    data_.clear();
    std::string reply;
    AppendFinal(Final::Ok(), reply);
    Answer(std::move(reply));
    return;
  }
  Echo(c);
  // Line ends before the first data byte are skipped, such as the LF of a client that ends its
  // command with CR LF. Once there is data they belong to it.
  if ((c == '\r' || c == '\n') && data_.empty()) return;
  if (data_.size() < kMaxData) data_ += c;
}

// Gathers bytes up to CR, Ctrl-Z or Escape and looks the unit up in the recording. Nothing is
// echoed here and core_ is not consulted, so the client gets the recorded reply as AnswerTo
// returns it.
void Phone::ReceiveReplayByte(char c) {
  replayInput_ += c;
  if (c != '\r' && c != kCtrlZ && c != kEscape) return;
  std::string unit = NormaliseUnit(replayInput_);
  replayInput_.clear();
  if (unit.empty()) return;
  // Data units are looked up like commands but are not put in commands_ or counted as lines.
  bool isData = unit.back() == kCtrlZ || unit.back() == kEscape;
  if (!isData) {
    commands_.push_back(unit);
    ++linesReceived_;
  }
  if (Log) Log("> " + TraceEscape(unit));
  if (Silent()) return;
  std::optional<std::string> reply = replay_->AnswerTo(unit);
  // A unit without a recorded reply is noted as unknown and gets ERROR, so the client does not
  // wait for an answer.
  if (!reply) {
    Unknown(unit);
    reply = "\r\nERROR\r\n";
  }
  Answer(std::move(*reply));
}

bool Phone::Matches(const std::string& line, const std::string& prefix) const {
  // An empty prefix matches nothing; otherwise a switch left unset would act on every line.
  if (prefix.empty() || line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Upper(line[i]) != Upper(prefix[i])) return false;
  return true;
}

void Phone::ExecuteLine(const std::string& received, bool overflow) {
  // Read before the count goes up: with SilentAfter 2 the first two lines are answered here and
  // the third is not. Silent lines are still counted, logged and kept in commands_.
  bool silent = Silent();
  ++linesReceived_;
  commands_.push_back(received);
  if (Log) Log("> " + TraceEscape(received));
  if (silent) return;
  FlushEcho();
  // V.250 5.2.1: a line starts at "AT"; bytes before it are noise.
  size_t start = std::string::npos;
  // Writing the bound as i + 1 avoids a wrap of the unsigned size on an empty line. For
  // "xxAT+CREG?" the start is 2.
  for (size_t i = 0; i + 1 < received.size(); ++i)
    if (Upper(received[i]) == 'A' && Upper(received[i + 1]) == 'T') {
      start = i;
      break;
    }
  if (start == std::string::npos) {
    Unknown(received);  // a phone ignores a line that is not a command
    return;
  }
  std::string line = received.substr(start);
  // The leftover goes out once, ahead of the answer to the first command line after it was set,
  // with no framing added.
  if (!switches_.Leftover.empty()) {
    output_.push_back({Emission::Kind::kUnsolicited, std::move(switches_.Leftover)});
    switches_.Leftover.clear();
  }
  // A reboot gives no answer, and it also throws away output that is still queued.
  if (Matches(line, switches_.RebootOn)) {
    if (Log) Log("! reboot");
    Reboot();
    return;
  }
  // An overlong line or one matching ErrorFor is answered without being run, so it changes no
  // settings. ErrorForCme picks the extended error, and 0 gives plain ERROR.
  std::string reply;
  if (overflow)
    AppendFinal(Final::Error(), reply);
  else if (Matches(line, switches_.ErrorFor))
    AppendFinal(switches_.ErrorForCme ? Final::Cme(switches_.ErrorForCme) : Final::Error(), reply);
  else
    ExecuteCommands(line, reply);
  DamageAnswer(line, reply);
  Answer(std::move(reply));
}

void Phone::DamageAnswer(const std::string& line, std::string& reply) {
  // Tells whether a fault applies to this line and counts it if so. Each fault has its own
  // counter, and a DamageTimes of 0 or less sets no limit.
  const auto due = [&](const std::string& prefix, int& done) {
    if (!Matches(line, prefix) || (switches_.DamageTimes > 0 && done >= switches_.DamageTimes))
      return false;
    ++done;
    return true;
  };
  if (due(switches_.StaleBefore, staleDone_))
    reply.insert(0, "\r\n+CPBR: 99,\"+19999999\",145,\"CIZI\"\r\n\r\nOK\r\n");
  if (due(switches_.NoiseBefore, noiseDone_)) reply.insert(0, "\r\n\x7f#@!~^%\r\n");
  static constexpr std::string_view kCodes[] = {"RING",
                                                "+CMTI: \"SM\",3",
                                                "+CREG: 1,\"2AF8\",\"0D57\"",
                                                "+CLIP: \"+420603123456\",145",
                                                "+CRING: VOICE",
                                                "+CGREG: 1",
                                                "^SCTM_B: 1"};
  const auto code = [&] {
    return "\r\n" + std::string(kCodes[nextUnsolicited_++ % std::size(kCodes)]) + "\r\n";
  };
  // The code is drawn now but inserted last. Drawing it first keeps the codes in kCodes order on
  // the line, and inserting it last keeps it out of the search below.
  const std::string before = switches_.UnsolicitedBetween ? code() : std::string();
  if (switches_.UnsolicitedInside && core_.Verbose) {
    // After the first line of an answer that has more than its final result.
    const size_t first = reply.find("\r\n", 2);
    if (first != std::string::npos && reply.find("\r\n", first + 2) != std::string::npos)
      reply.insert(first + 2, code());
  }
  reply.insert(0, before);
}

void Phone::ExecuteCommands(const std::string& line, std::string& reply) {
  std::vector<Command> commands;
  // The whole line is split before any command runs, so a line that cannot be split has no effect.
  if (!SplitCommandLine(line, commands)) {
    Unknown(line);
    AppendFinal(Final::Error(), reply);
    return;
  }
  // Counts the extended commands alone: ATE0+CMEE=1 has one and passes, AT+CMEE=1;+CREG=1 has two
  // and gets ERROR with neither run.
  if (switches_.NoConcatenation &&
      std::count_if(commands.begin(), commands.end(), [](const Command& command) {
        return command.Name[0] == '+' || command.Name[0] == '^';
      }) > 1) {
    AppendFinal(Final::Error(), reply);
    return;
  }
  if (switches_.CommandsPerLine > 0 &&
      commands.size() > static_cast<size_t>(switches_.CommandsPerLine))
    commands.resize(static_cast<size_t>(switches_.CommandsPerLine));
  // Runs the commands in order, their lines gathering in one reply. The first that fails ends the
  // line with its error; the effects and lines of those before it remain.
  for (const Command& command : commands) {
    Final result = Dispatch(command, reply);
    if (result.GetKind() == Final::Kind::kData) {
      // The rest of the line, if any, is lost, as the data follows now.
      dataMode_ = true;
      data_.clear();
      // Copied, as the list of commands ends with this call while the data arrives later.
      dataCommand_ = command;
      // Without the prompt the phone is in data mode all the same and treats what follows as data.
      if (!switches_.DropPrompt) reply += "\r\n> ";
      return;
    }
    if (!result.IsOk()) {
      AppendFinal(result, reply);
      return;
    }
  }
  // One result stands for the whole line, and a line without commands gets a plain OK.
  AppendFinal(Final::Ok(), reply);
}

Final Phone::Dispatch(const Command& command, std::string& reply) {
  // The generic modem has none of the maker's ^S commands.
  if (profile_ == Profile::kGeneric && command.Name[0] == '^') return Final::Error();
  const Handler* handler = table_.Find(command.Name, command.Form);
  if (!handler) {
    Unknown(command.Line);
    return Final::Error();
  }
  Exchange exchange(*this, command, reply);
  Final result = (*handler)(exchange);
  // The second step is taken out while the Exchange that holds it still exists.
  if (result.GetKind() == Final::Kind::kData) dataHandler_ = exchange.TakeDataHandler();
  return result;
}

// Adds the final result in the form set by Q, V and +CMEE. Quiet drops the result but not the
// information lines already in the reply.
void Phone::AppendFinal(const Final& result, std::string& reply) const {
  if (core_.Quiet || result.GetKind() == Final::Kind::kSilent) return;
  std::string text = "ERROR";
  int number = 4;  // V.250 numeric result codes: 0 OK, 4 ERROR
  // With Cmee 0 the plain ERROR and its code 4 stand. Otherwise the number is used, or in mode 2
  // the text where there is one. The -1 marks that no V.250 code fits, so even after ATV0 the text
  // goes out.
  auto extended = [&](std::string_view prefix, std::string_view verbose) {
    if (core_.Cmee == 0) return;
    text =
        std::string(prefix) + (core_.Cmee == 2 && !verbose.empty() ? std::string(verbose)
                                                                   : std::to_string(result.Code()));
    number = -1;
  };
  switch (result.GetKind()) {
    case Final::Kind::kOk:
      text = "OK";
      number = 0;
      break;
    case Final::Kind::kCme:
      extended("+CME ERROR: ", CmeErrorText(result.Code()));
      break;
    case Final::Kind::kCms:
      extended("+CMS ERROR: ", CmsErrorText(result.Code()));
      break;
    default:
      break;
  }
  if (core_.Verbose)
    reply += "\r\n" + text + "\r\n";
  else
    reply += (number >= 0 ? std::to_string(number) : text) + "\r";
}

void Phone::Answer(std::string reply) {
  FlushEcho();
  if (Log) Log("< " + TraceEscape(reply));
  // Taken and emptied in one step, so the rate change travels with one reply and not with the
  // next.
  std::optional<int> rateAfter = std::exchange(rateAfter_, std::nullopt);
  // An empty reply is still queued if it carries a rate change, as after AT+IPR in quiet mode; the
  // new rate would be lost otherwise.
  if (!reply.empty() || switches_.EndlessStream || rateAfter)
    output_.push_back(
        {Emission::Kind::kAnswer, std::move(reply), switches_.EndlessStream, rateAfter});
  std::vector<std::string> after;
  after.swap(after_);
  for (const std::string& line : after) SendUnsolicited(line);
}

// Runs a line that starts at "AT" and returns the reply instead of queueing it. The line is not
// counted or recorded, and the faults of ExecuteLine do not apply. Changes to settings remain, but
// the rate is put back and a data prompt is abandoned.
std::string Phone::AnswerOf(const std::string& line) {
  std::string reply;
  const int rate = rate_;
  ExecuteCommands(line, reply);
  rate_ = rate;  // an answer only: the line keeps its rate
  rateAfter_.reset();
  dataMode_ = false;
  dataHandler_ = nullptr;
  for (const std::string& text : after_) reply += "\r\n" + text + "\r\n";
  after_.clear();
  return reply;
}

void Phone::Unknown(const std::string& line) {
  unknown_.push_back(line);
  if (Log) Log("!!! UNKNOWN COMMAND: " + TraceEscape(line));
}

std::vector<Emission> Phone::TakeOutput() {
  FlushEcho();
  std::vector<Emission> output;
  output.swap(output_);
  return output;
}

// Starts from defaults and carries over the radio state, as a settings reset does not move the
// phone or drop it from the network. A new member is reset too unless it is copied here.
void CoreState::ResetSettings() {
  CoreState fresh;
  fresh.Registration = Registration;
  fresh.Functionality = Functionality;
  fresh.Lac = Lac;
  fresh.Cell = Cell;
  *this = std::move(fresh);
}

// Areas reset their volatile settings in both cases, for networks the +COPS format and the +CGREG
// mode; their memories are reset on request.
void Phone::ResetSettings(bool memories) {
  core_.ResetSettings();
  for (auto& area : areas_) {
    area->Reset();
    if (memories) area->ResetMemories();
  }
}

void Phone::Reboot() {
  ResetSettings(true);
  // Set directly instead of through ChangeRate, since no answer follows that could carry the
  // change.
  rate_ = kStoredRate;
  rateAfter_.reset();
  after_.clear();
  line_.clear();
  lineOverflow_ = false;
  dataMode_ = false;
  data_.clear();
  dataHandler_ = nullptr;
  echo_.clear();
  output_.clear();
}

// Quiet mode does not hold these lines back, but a silent phone sends none. Echo goes first so
// that bytes already received are echoed ahead of the line.
void Phone::SendUnsolicited(std::string_view line) {
  if (Silent()) return;
  FlushEcho();
  std::string bytes = core_.Verbose ? "\r\n" : "";
  bytes += line;
  bytes += "\r\n";
  if (Log) Log("< " + TraceEscape(bytes));
  output_.push_back({Emission::Kind::kUnsolicited, std::move(bytes)});
}

// Serves both the query, which puts the mode in front, and the unsolicited report, which starts
// with the status.
std::string Phone::RegistrationText() const {
  std::string text = std::to_string(core_.Registration);
  if (core_.CregMode == 2 && Registered(core_.Registration)) text += "," + LocationText();
  return text;
}

std::string Phone::LocationText() const {
  return "\"" + Hex4(core_.Lac) + "\",\"" + Hex4(core_.Cell) + "\"";
}

void Phone::ReportRegistration() {
  SendUnsolicited("+CREG: " + RegistrationText());
}

// The new cell is stored even when it is not reported, so a later query shows it. Mode 1 reports
// registration changes but not cells.
void Phone::SetCell(int lac, int cell) {
  if (lac == core_.Lac && cell == core_.Cell) return;
  core_.Lac = lac;
  core_.Cell = cell;
  if (core_.CregMode == 2 && Registered(core_.Registration)) ReportRegistration();
}

void Phone::SetRegistration(int status) {
  if (status == core_.Registration) return;
  core_.Registration = status;
  if (core_.CregMode != 0) ReportRegistration();
}

void Phone::NextCell() {
  // The remainder wraps from the last cell to the first: (3 + 1) % 4 is 0.
  cellIndex_ = (cellIndex_ + 1) % kDemoCells.size();
  SetCell(kDemoCells[cellIndex_].lac, kDemoCells[cellIndex_].cell);
}

bool Phone::LoadReplay(const std::string& path, std::string& error) {
  auto replay = std::make_unique<Replay>();
  // A file that fails to load leaves the present replay, or normal operation, in place. After
  // success Receive gives every byte to the recording.
  if (!replay->Load(path, error)) return false;
  replay_ = std::move(replay);
  return true;
}

}  // namespace phonesim
