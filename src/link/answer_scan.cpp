#include "link/answer_scan.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace kavlor {
namespace {

constexpr size_t kTailLength = 30;

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Upper(s[i]) != Upper(prefix[i])) return false;
  }
  return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "+CPBR:" of "+CPBR: 1,...", "^SBNR:" of "^SBNR: ..."; empty for a line
// without a result prefix.
std::string_view PrefixOf(std::string_view line) {
  if (line.empty() || (line[0] != '+' && line[0] != '^')) return {};
  size_t i = 1;
  while (i < line.size() && IsNameChar(line[i])) ++i;
  if (i == 1 || i >= line.size() || line[i] != ':') return {};
  return line.substr(0, i + 1);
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

// A line of NULs and spaces only: line noise that says nothing.
bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (c != 0 && c != ' ') return false;
  }
  return true;
}

// The value of an information line: after its prefix and spaces, without
// quotes.
std::string_view ValueOf(std::string_view line) {
  line.remove_prefix(PrefixOf(line).size());
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
    line = line.substr(1, line.size() - 2);
  }
  return line;
}

bool DigitsBetween(std::string_view value, size_t least, size_t most) {
  if (value.size() < least || value.size() > most) return false;
  for (char c : value) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The number a field starts with; nullopt when it starts with none.
std::optional<int32_t> LeadingNumber(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  size_t digits = 0;
  while (digits < field.size() && digits < 9 && IsDigit(field[digits])) ++digits;
  if (digits == 0) return std::nullopt;
  return TextToInt(field.substr(0, digits));
}

// The last comma-separated field of a line as a number (the length of a
// PDU header, the part count of an object header).
std::optional<int32_t> LastNumber(std::string_view line) {
  const size_t comma = line.rfind(',');
  std::string_view field = comma == std::string_view::npos ? ValueOf(line) : line.substr(comma + 1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  const std::optional<int32_t> number = LeadingNumber(field);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  return number && IsDigit(field.back()) ? number : std::nullopt;
}

// One command of a command line: "+CPBR" and its form.
enum class Form : uint8_t { Action, Query, Test, Set };
struct Parsed {
  std::string name;  // "+CPBR", "^SMGL"; empty for a basic command
  Form form = Form::Action;
  std::string_view args;
};

// The extended commands of a line ("AT+CPBS=\"SM\";+CPBR=1,50"); a basic
// command ends the list (ATD takes the rest of the line, ";" included).
template <class Visit>
void ForEachCommand(std::string_view line, Visit visit) {
  if (!StartsWithNoCase(line, "AT")) return;
  std::string_view rest = line.substr(2);
  while (!rest.empty() && (rest[0] == '+' || rest[0] == '^')) {
    Parsed command;
    size_t i = 1;
    while (i < rest.size() && IsNameChar(rest[i])) ++i;
    for (size_t k = 0; k < i; ++k) command.name += Upper(rest[k]);
    rest.remove_prefix(i);
    if (StartsWith(rest, "=?")) {
      command.form = Form::Test;
      rest.remove_prefix(2);
    } else if (StartsWith(rest, "?")) {
      command.form = Form::Query;
      rest.remove_prefix(1);
    } else if (StartsWith(rest, "=")) {
      command.form = Form::Set;
      rest.remove_prefix(1);
      size_t end = 0;
      bool quoted = false;
      while (end < rest.size() && (quoted || rest[end] != ';')) {
        if (rest[end] == '"') quoted = !quoted;
        ++end;
      }
      command.args = rest.substr(0, end);
      rest.remove_prefix(end);
    }
    visit(command);
    if (!StartsWith(rest, ";")) return;
    rest.remove_prefix(1);
  }
}

struct ShapeRow {
  const char* name;
  Form form;
  bool required;
  uint8_t bare;  // AnswerScan::Bare
  bool ranged;
};

}  // namespace

bool IsUnsolicited(std::string_view line, std::string_view command) {
  const std::string_view prefix = PrefixOf(line);
  if (prefix == "+CREG:" || prefix == "+CGREG:") {
    // The query's own answer carries the mode first: <n>,<stat>[,<lac>,<ci>];
    // the report has <stat>[,<lac>,<ci>] (3GPP TS 27.007 7.2, 10.1.20).
    const std::string query = "AT" + std::string(prefix.substr(0, prefix.size() - 1)) + "?";
    if (!StartsWithNoCase(command, query)) return true;
    const int fields = CountFields(line);
    return fields == 1 || fields == 3;
  }
  if (prefix == "+CUSD:") return !StartsWithNoCase(command, "AT+CUSD");
  if (prefix == "+CLIP:") return !StartsWithNoCase(command, "AT+CLIP?");
  // 3GPP TS 27.007 and 27.005 reports, the maker's indications and those
  // of other modem families.
  static constexpr std::array<std::string_view, 25> kReports = {
      "+CRING:", "+CMTI:", "+CDSI:", "+CDS:",      "+CMT:",    "+CBM:",    "+CCWA:",
      "+CBMI:",  "+CIEV:", "+CSSI:", "+CSSU:",     "+CGEV:",   "+CTZV:",   "+CTZE:",
      "+CCCM:",  "^SBC:",  "^SCKS:", "^SIND:",     "^SCTM_A:", "^SCTM_B:", "^SLCC:",
      "^RSSI:",  "^MODE:", "^BOOT:", "^DSFLOWRPT:"};
  for (std::string_view report : kReports) {
    if (!EqualNoCase(prefix, report)) continue;
    // A query of the same name (AT+CCWA=1,2) is answered in that form.
    const std::string_view name = report.substr(0, report.size() - 1);
    const std::string_view asked = command.substr(std::min<size_t>(2, command.size()));
    return !(StartsWithNoCase(asked, name) &&
             (asked.size() == name.size() || !IsNameChar(asked[name.size()])));
  }
  return line == "RING" || line == "^SYSSTART";
}

bool IsCommandEcho(std::string_view line) {
  if (!StartsWithNoCase(line, "AT")) return false;
  std::string_view rest = line.substr(2);
  if (rest.empty() || rest[0] == '+' || rest[0] == '^' || rest[0] == '&') return true;
  const char letter = Upper(rest[0]);
  if (letter < 'A' || letter > 'Z') return false;
  rest.remove_prefix(1);
  for (char c : rest) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

AnswerScan::AnswerScan(std::string_view command, std::string_view terminator)
    : terminator_(terminator) {
  while (!command.empty() && IsLineEnd(command.back())) command.remove_suffix(1);
  command_ = std::string(command.substr(0, command.find('\r')));
  // What each read must answer. Reads not listed here, and everything
  // that writes, keep to the general rules: their own prefix, no foreign
  // line.
  static constexpr ShapeRow kShapes[] = {
      {"+CGMI", Form::Action, true, static_cast<uint8_t>(Bare::Value), false},
      {"+CGMM", Form::Action, true, static_cast<uint8_t>(Bare::Value), false},
      {"+CGMR", Form::Action, true, static_cast<uint8_t>(Bare::Value), false},
      {"+CGSN", Form::Action, true, static_cast<uint8_t>(Bare::Serial), false},
      {"+CIMI", Form::Action, true, static_cast<uint8_t>(Bare::Digits), false},
      {"^SCID", Form::Action, true, static_cast<uint8_t>(Bare::None), false},
      {"+CBC", Form::Action, true, static_cast<uint8_t>(Bare::None), false},
      {"+CSQ", Form::Action, true, static_cast<uint8_t>(Bare::None), false},
      {"+CREG", Form::Query, true, static_cast<uint8_t>(Bare::None), false},
      {"+COPS", Form::Query, true, static_cast<uint8_t>(Bare::None), false},
      {"+COPS", Form::Test, true, static_cast<uint8_t>(Bare::None), false},
      {"+COPN", Form::Action, false, static_cast<uint8_t>(Bare::None), false},
      {"+CSCA", Form::Query, true, static_cast<uint8_t>(Bare::None), false},
      {"+CPIN", Form::Query, true, static_cast<uint8_t>(Bare::None), false},
      {"+CCLK", Form::Query, true, static_cast<uint8_t>(Bare::None), false},
      {"+CPBS", Form::Query, true, static_cast<uint8_t>(Bare::None), false},
      {"+CPBS", Form::Test, true, static_cast<uint8_t>(Bare::None), false},
      {"+CPBS", Form::Set, false, static_cast<uint8_t>(Bare::None), false},
      {"+CPBR", Form::Test, true, static_cast<uint8_t>(Bare::None), false},
      {"+CPBR", Form::Set, false, static_cast<uint8_t>(Bare::None), true},
      {"+CPMS", Form::Query, true, static_cast<uint8_t>(Bare::None), false},
      {"+CPMS", Form::Test, true, static_cast<uint8_t>(Bare::None), false},
      {"+CPMS", Form::Set, false, static_cast<uint8_t>(Bare::None), false},
      {"+CMGL", Form::Set, false, static_cast<uint8_t>(Bare::Data), false},
      {"^SMGL", Form::Set, false, static_cast<uint8_t>(Bare::Data), false},
      {"+CMGR", Form::Set, false, static_cast<uint8_t>(Bare::Data), false},
      {"^SPLR", Form::Test, true, static_cast<uint8_t>(Bare::None), false},
      {"^SPLR", Form::Set, false, static_cast<uint8_t>(Bare::None), true},
      {"^SBNR", Form::Test, true, static_cast<uint8_t>(Bare::None), false},
      {"^SBNR", Form::Set, false, static_cast<uint8_t>(Bare::Data), false},
  };
  int commands = 0;
  int listed = 0;
  ForEachCommand(command_, [&](const Parsed& parsed) {
    ++commands;
    prefixes_ += parsed.name + ":";
    // A maker's phone may list its messages in either form.
    if (parsed.name == "^SMGL") prefixes_ += "+CMGL:";
    if (parsed.name == "+CMGL") prefixes_ += "^SMGL:";
    for (const ShapeRow& row : kShapes) {
      if (parsed.name != row.name || parsed.form != row.form) continue;
      ++listed;
      if (commands > 1) {
        // A line of several reads: their prefixes, the most lenient lines.
        if (bare_ != static_cast<Bare>(row.bare)) bare_ = Bare::Any;
        required_ = false;
        ranged_ = false;
        break;
      }
      bare_ = static_cast<Bare>(row.bare);
      required_ = row.required;
      if (row.ranged) {
        const size_t comma = parsed.args.find(',');
        const std::optional<int32_t> first = LeadingNumber(parsed.args);
        const std::optional<int32_t> last =
            comma == std::string_view::npos ? first : LeadingNumber(parsed.args.substr(comma + 1));
        ranged_ = first && last;
        low_ = first.value_or(0);
        high_ = last.value_or(0);
      }
      break;
    }
  });
  if (listed != commands) {
    bare_ = Bare::Any;
    required_ = false;
    ranged_ = false;
  }
  repeatable_ = commands > 0 && listed == commands;
}

bool AnswerScan::OwnPrefix(std::string_view prefix) const {
  for (size_t at = 0; at < prefixes_.size();) {
    const size_t end = prefixes_.find(':', at) + 1;
    if (EqualNoCase(prefix, std::string_view(prefixes_).substr(at, end - at))) return true;
    at = end;
  }
  return false;
}

void AnswerScan::Distrust(const char* why) {
  if (!doubt_) doubt_ = why;
}

void AnswerScan::Scan(std::string_view answer) {
  while (true) {
    size_t start = scanned_;
    while (start < answer.size() && IsLineEnd(answer[start])) ++start;
    if (start > scanned_) {
      // Line ends that came after their line, in the next piece, go with it.
      if (!lastDropped_) kept_.append(answer.substr(scanned_, start - scanned_));
      scanned_ = start;
      searched_ = std::max(searched_, start);
    }
    size_t end = std::max(searched_, start);
    while (end < answer.size() && !IsLineEnd(answer[end])) ++end;
    searched_ = end;
    if (end >= answer.size()) return;  // the line has not ended yet
    size_t next = end;
    while (next < answer.size() && IsLineEnd(answer[next])) ++next;
    lastDropped_ = !ScanLine(answer.substr(start, end - start));
    if (!lastDropped_) kept_.append(answer.substr(start, next - start));
    scanned_ = next;
    searched_ = next;
  }
}

bool AnswerScan::ScanLine(std::string_view line) {
  if (foreign_) {
    // Another command's answer runs until its final result, or until our
    // own echo shows that it had none.
    if (EqualNoCase(line, command_)) {
      foreign_ = false;
    } else if (FinalResult(line) != AnswerEnd::Incomplete) {
      foreign_ = false;
    }
    return false;
  }
  if (EqualNoCase(line, command_)) return false;  // our echo, once or more
  if (IsCommandEcho(line)) {
    foreign_ = true;
    return false;
  }
  if (IsUnsolicited(line, command_)) {
    const std::string_view prefix = PrefixOf(line);
    reportData_ = prefix == "+CDS:" || prefix == "+CMT:" || prefix == "+CBM:";
    return false;
  }
  const bool report = std::exchange(reportData_, false);
  if (IsBlank(line)) return true;
  const AnswerEnd final = FinalResult(line);
  if (final != AnswerEnd::Incomplete) {
    last_.end = final;
    last_.errorLine = final == AnswerEnd::Error ? Text(line) : Text();
    afterFinal_ = true;
    return true;
  }
  const std::string_view prefix = PrefixOf(line);
  if (!prefix.empty() && !OwnPrefix(prefix)) {
    Distrust("a line of another command");
    return false;
  }
  if (prefix.empty() && report) return false;  // the PDU of an unsolicited report
  last_ = {};
  // Lines after a final result belong to a later answer; only reads are
  // judged so (a USSD answer, say, may follow its OK).
  if (afterFinal_ && repeatable_) Distrust("a final result before the answer's lines");
  if (prefix.empty()) {
    BareLine(line);
  } else {
    OwnLine(line);
  }
  return true;
}

void AnswerScan::OwnLine(std::string_view line) {
  if (dataDue_) Distrust("a header without its data line");
  dataDue_ = false;
  ++infoLines_;
  switch (bare_) {
    case Bare::Value:
    case Bare::Serial:
    case Bare::Digits:
      // The value may come with the command's prefix, as AT+CGMI: does.
      --infoLines_;
      BareLine(line);
      return;
    case Bare::Data: {
      const std::optional<int32_t> count = LastNumber(line);
      if (!count || *count < 0) {
        Distrust("a header without its length");
      } else if (StartsWithNoCase(line, "^SBNR:")) {
        // ^SBNR: "bmp",2,<part>,<parts>: an empty slot has no parts.
        dataDue_ = *count > 0;
        dataLength_ = -1;
      } else {
        dataDue_ = true;
        dataLength_ = *count;
      }
      break;
    }
    default:
      break;
  }
  if (ranged_) {
    const std::optional<int32_t> index = LeadingNumber(ValueOf(line));
    if (!index || *index < low_ || *index > high_) Distrust("a position that was not asked for");
  }
}

void AnswerScan::BareLine(std::string_view line) {
  ++infoLines_;
  switch (bare_) {
    case Bare::Any:
      return;
    case Bare::None:
      Distrust("a line without a prefix");
      return;
    case Bare::Value:
      if (infoLines_ > 1) Distrust("more than one value");
      return;
    case Bare::Serial:
      // An IMEI of 15 digits, with or without its check digit or software
      // version (3GPP TS 23.003 6.2).
      if (infoLines_ > 1 || !DigitsBetween(ValueOf(line), 14, 17)) Distrust("no serial number");
      return;
    case Bare::Digits:
      if (infoLines_ > 1 || !DigitsBetween(ValueOf(line), 5, 15)) Distrust("no subscriber number");
      return;
    case Bare::Data: {
      --infoLines_;
      if (!dataDue_) {
        Distrust("a data line without its header");
        return;
      }
      dataDue_ = false;
      for (char c : line) {
        if (!IsHexDigit(c)) {
          Distrust("a data line that is not hexadecimal");
          return;
        }
      }
      if (dataLength_ < 0) return;
      // A PDU line holds the service centre address (its length octet
      // first) and then the <length> octets of the header (3GPP TS 27.005
      // 3.4.2); some phones leave the address out.
      const size_t octets = line.size() / 2;
      size_t centre = 0;
      const auto nibble = [](char c) {
        return static_cast<size_t>(IsDigit(c) ? c - '0' : Upper(c) - 'A' + 10);
      };
      if (line.size() >= 2) centre = 1 + nibble(line[0]) * 16 + nibble(line[1]);
      const auto length = static_cast<size_t>(dataLength_);
      if (line.size() % 2 != 0 || (octets != length + centre && octets != length))
        Distrust("a PDU of another length than its header says");
      return;
    }
  }
}

AnswerVerdict AnswerScan::Verdict(std::string_view answer) const {
  AnswerVerdict verdict;
  if (!answer.empty() && answer.back() == '\n') verdict = last_;
  if (verdict.end == AnswerEnd::Incomplete && !terminator_.empty()) {
    const std::string_view tail =
        answer.substr(answer.size() > kTailLength ? answer.size() - kTailLength : 0);
    if (tail.find(terminator_) != std::string_view::npos) verdict.end = AnswerEnd::Terminator;
  }
  return verdict;
}

std::string AnswerScan::Kept(std::string_view answer) const {
  return kept_ + std::string(answer.substr(std::min(scanned_, answer.size())));
}

bool AnswerScan::Trusted() const {
  return Doubt() == nullptr;
}

const char* AnswerScan::Doubt() const {
  if (doubt_) return doubt_;
  if (required_ && infoLines_ == 0) return "no line of the command";
  if (dataDue_) return "a header without its data line";
  return nullptr;
}

AnswerVerdict JudgeAnswer(std::string_view answer, std::string_view command,
                          std::string_view terminator) {
  AnswerScan scan(command, terminator);
  scan.Scan(answer);
  return scan.Verdict(answer);
}

std::string RemoveUnsolicited(std::string_view answer, std::string_view command) {
  AnswerScan scan(command, {});
  scan.Scan(answer);
  return scan.Kept(answer);
}

}  // namespace kavlor
