#pragma once
// Command areas of the simulated phone.
//
// How to add an area (phonebook, messages, objects, ...):
//  1. Declare its state in sim/<area>.h: a class derived from phonesim::Area
//     that holds the area's part of the phone (memories, stores, slots) as
//     members, so tests can reach it with phone.Get<MyArea>().
//  2. In sim/<area>.cpp implement Register (one CommandTable::Add per command
//     name, e.g. "+CPBR" or "^SBNR"), Seed (the demo and the empty phone),
//     Save/Load (the area's section of the state file) and, where the area
//     has volatile settings (a selected memory, a character set), Reset.
//  3. Define the factory `std::unique_ptr<Area> Make<Name>Area(Phone&)` and
//     list it in sim/areas.cpp (the stubs of the planned areas are listed
//     already; a factory may return nullptr while its area is not built).
// A handler gets an Exchange: the parsed command, the parameter reader, the
// reply lines and the final result in the phone's current ATV/ATQ/AT+CMEE
// mode, and a "> " data prompt whose data arrives after Ctrl-Z. Commands whose
// name starts with "^" are refused with ERROR in the generic profile before
// any handler runs, so handlers need not check the profile for that.
// The simulator shares no code with the client: parse here, never in src/.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace phonesim {

class Phone;

enum class Profile { kMaker, kGeneric };
enum class Charset { kGsm, kIra, kUcs2, kLatin1 };
enum class Seed { kDemo, kEmpty };

// The forms of one command of a command line (ITU-T V.250 5.7).
enum class CommandForm {
  kAction,  // AT+CHUP, ATZ, ATE0, ATD123;
  kSet,     // AT+CPBR=1
  kQuery,   // AT+CREG?
  kTest,    // AT+CPBR=?
};

struct Command {
  std::string Name;  // upper case: "+CPBR", "^SBNR", "E", "D", "&F", "S"
  CommandForm Form = CommandForm::kAction;
  // The text after "=" of a set form; the digits of a basic command ("0" of
  // ATE0); the dial string of ATD; "7=30" or "7?" of ATS7=30 / ATS7?.
  std::string Args;
  std::string Line;  // the whole command line as received, without its CR
};

// The parameters of a set form: fields split at commas outside quotes.
// Quoted strings lose their quotes and have the \xx escapes of TS 27.007
// (a backslash and two hexadecimal digits) decoded.
class Params {
 public:
  explicit Params(std::string_view args);
  // False when a quote is not closed or an escape is not two hex digits.
  bool Valid() const { return valid_; }
  size_t Count() const { return fields_.size(); }
  // The field is there and not empty.
  bool Has(size_t index) const;
  bool IsString(size_t index) const;
  // The decoded field; empty when absent.
  std::string Text(size_t index) const;
  // A decimal field (optional sign); nullopt when absent or not a number.
  std::optional<int64_t> Number(size_t index) const;
  int64_t NumberOr(size_t index, int64_t fallback) const;

 private:
  struct Field {
    std::string text;
    bool quoted = false;
  };
  std::vector<Field> fields_;
  bool valid_ = true;
};

// Escapes for answers and the state file: '"', '\' and control bytes become
// \xx (upper-case hex), other bytes stay as they are.
std::string EscapeString(std::string_view bytes);
// EscapeString in double quotes.
std::string Quoted(std::string_view bytes);
// The text with a..z in upper case.
std::string UpperAscii(std::string_view text);
// A word of 1..9 decimal digits (a state-file value); nullopt otherwise.
std::optional<int> DecimalWord(std::string_view word);
// Upper-case hexadecimal, two digits per byte.
std::string ToHex(std::string_view bytes);
// Hex digits (either case, even count) to bytes; nullopt on anything else.
std::optional<std::string> FromHex(std::string_view hex);
// A state-file line split into words at spaces; a word in double quotes may
// hold spaces and \xx escapes. nullopt when a quote is not closed.
std::optional<std::vector<std::string>> SplitWords(std::string_view line);

// The final result of a command. AwaitData makes the data-prompt kind.
class Final {
 public:
  enum class Kind { kOk, kError, kCme, kCms, kSilent, kData };
  static Final Ok() { return Final(Kind::kOk, 0); }
  static Final Error() { return Final(Kind::kError, 0); }
  // +CME ERROR: <code> (TS 27.007 9.2); plain ERROR while AT+CMEE=0.
  static Final Cme(int code) { return Final(Kind::kCme, code); }
  // +CMS ERROR: <code> (TS 27.005 3.2.5); plain ERROR while AT+CMEE=0.
  static Final Cms(int code) { return Final(Kind::kCms, code); }
  // No final result at all (the phone just stops, as after a reboot).
  static Final Silent() { return Final(Kind::kSilent, 0); }

  Kind GetKind() const { return kind_; }
  int Code() const { return code_; }
  bool IsOk() const { return kind_ == Kind::kOk; }

 private:
  friend class Exchange;
  Final(Kind kind, int code) : kind_(kind), code_(code) {}
  Kind kind_;
  int code_;
};

// Common error codes of TS 27.007 9.2 and TS 27.005 3.2.5.
inline constexpr int kCmeOperationNotAllowed = 3;
inline constexpr int kCmeOperationNotSupported = 4;
inline constexpr int kCmeSimPinRequired = 11;
inline constexpr int kCmeSimPukRequired = 12;
inline constexpr int kCmeIncorrectPassword = 16;
inline constexpr int kCmeMemoryFull = 20;
inline constexpr int kCmeInvalidIndex = 21;
inline constexpr int kCmeNotFound = 22;
inline constexpr int kCmeTextTooLong = 24;
inline constexpr int kCmeInvalidCharacters = 25;
inline constexpr int kCmeDialStringTooLong = 26;
inline constexpr int kCmeUnknown = 100;
inline constexpr int kCmsOperationNotAllowed = 302;
inline constexpr int kCmsOperationNotSupported = 303;
inline constexpr int kCmsInvalidPduParameter = 304;
inline constexpr int kCmsInvalidMemoryIndex = 321;
inline constexpr int kCmsMemoryFull = 322;
inline constexpr int kCmsUnknown = 500;

// The verbose texts of the error codes (AT+CMEE=2); empty for unknown codes.
std::string_view CmeErrorText(int code);
std::string_view CmsErrorText(int code);

class Exchange;
using Handler = std::function<Final(Exchange&)>;
// Called with the bytes between the "> " prompt and Ctrl-Z (leading CR/LF
// dropped: the client may end the command with two carriage returns).
using DataHandler = std::function<Final(Exchange&, std::string_view data)>;

// One command being answered.
class Exchange {
 public:
  Exchange(Phone& phone, const Command& command, std::string& reply)
      : phone_(phone), command_(command), reply_(reply) {}

  const Command& Cmd() const { return command_; }
  Params Parameters() const { return Params(command_.Args); }
  Phone& GetPhone() { return phone_; }
  Profile GetProfile() const;

  // One information line, framed as the current ATV mode wants.
  void Line(std::string_view text);
  // Bytes exactly as given (no framing).
  void Raw(std::string_view bytes);
  // A line sent unsolicited after the final result (a network's answer).
  void After(std::string_view text);
  // The TE character set chosen with AT+CSCS.
  Charset TeCharset() const;
  // Sends the "> " prompt; `next` runs on the data once Ctrl-Z arrives and
  // gives the final result then. Escape cancels (the phone answers OK).
  // Return its result from the handler: `return x.AwaitData(...);`.
  Final AwaitData(DataHandler next);

  // Taken by the phone after the handler returned.
  DataHandler TakeDataHandler() { return std::move(next_); }

 private:
  Phone& phone_;
  const Command& command_;
  std::string& reply_;
  DataHandler next_;
};

// A handler that answers one information line and OK: the ranges of a test
// form, the value of a read form.
Handler Answering(std::function<std::string()> line);

// Handlers by command name; areas add theirs in Register.
class CommandTable {
 public:
  // `name` as in Command::Name ("+CPBR", "^SBNR", "D"); any case.
  // A later Add of the same name (and form) replaces the earlier one.
  void Add(std::string_view name, Handler handler);
  void Add(std::string_view name, CommandForm form, Handler handler);
  // The handler of one form, else of every form; nullptr when none.
  const Handler* Find(std::string_view name, CommandForm form) const;

 private:
  std::map<std::pair<std::string, int>, Handler> handlers_;
};

class Area {
 public:
  virtual ~Area() = default;
  // The section name in the state file: lower case, no spaces.
  virtual std::string_view Name() const = 0;
  virtual void Register(CommandTable& commands) = 0;
  // Fills the area for the demo phone or for a phone with empty memories.
  virtual void SeedState(Seed seed) = 0;
  // The area's lines of the state file (without the [name] header).
  virtual void Save(std::vector<std::string>& lines) const = 0;
  // Replaces the area's state by the lines of its section; false when they
  // are malformed (the phone then refuses the whole file).
  virtual bool Load(const std::vector<std::string>& lines) = 0;
  // ATZ, AT&F and a reboot: volatile settings back to their power-on values;
  // stored data stays.
  virtual void Reset() {}
  // AT&F and a reboot (ATZ too with Switches::AtzResetsMemories): the
  // memories selected for reading and writing back to their power-on ones.
  virtual void ResetMemories() {}
};

// The areas of sim/areas.cpp, in registration order.
std::vector<std::unique_ptr<Area>> CreateAreas(Phone& phone);

}  // namespace phonesim
