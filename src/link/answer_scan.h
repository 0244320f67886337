#pragma once
// Reading an answer as it arrives, line by line, and judging whether it is
// the answer of the command that was sent.
//
//   AnswerScan scan(command, terminator);
//   while (...) { answer += chunk; scan.Scan(answer); if (scan.Verdict(answer).end != ...) break; }
//   answer = scan.Kept(answer);      // without echoes, unsolicited codes and foreign lines
//   if (!scan.Trusted()) ...         // another command's answer, noise, a line missing
//
// Every line is scanned once, so a long answer costs time in its length.
// What an answer may hold follows from the command (3GPP TS 27.007 and
// 27.005 forms): the information lines of an extended command carry its
// prefix ("+CPBR:" for AT+CPBR), some commands answer an unprefixed value
// (AT+CGSN, AT+CGMI) or a data line after each header (the PDU after
// "+CMGL:", the hexadecimal part after "^SBNR:"), and some must answer a
// line at all (AT+CPBS=?). Unsolicited result codes are set aside wherever
// they arrive; the echo of the command (in any case, once or more) is no
// data; another command's echo starts an answer that is not ours.
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding/text.h"

namespace kavlor {

// How an answer ends, judged on its last whole line that is not an
// unsolicited result code of another command.
enum class AnswerEnd { Incomplete, Ok, Error, Terminator };
struct AnswerVerdict {
  AnswerEnd end = AnswerEnd::Incomplete;
  Text errorLine;  // the final error line, for AnswerEnd::Error
};

class AnswerScan {
 public:
  AnswerScan(std::string_view command, std::string_view terminator);

  // `answer` is all that arrived so far; only what was added since the last
  // call is scanned.
  void Scan(std::string_view answer);
  AnswerVerdict Verdict(std::string_view answer) const;
  // The answer without the echoes, the unsolicited codes and another
  // command's answer; a last line without its line end (a prompt) stays.
  std::string Kept(std::string_view answer) const;
  // The answer fits its command (judged once it ended with OK).
  bool Trusted() const;
  // Why it does not, for the trace; empty when it does.
  const char* Doubt() const;
  // The command may be sent once more when its answer was not trusted: it
  // reads, and reading twice changes nothing on the phone.
  bool Repeatable() const { return repeatable_; }

 private:
  enum class Bare : uint8_t { Any, None, Value, Serial, Digits, Data };
  // Judges one whole line; true when it stays in the answer.
  bool ScanLine(std::string_view line);
  void OwnLine(std::string_view line);
  void BareLine(std::string_view line);
  void Distrust(const char* why);
  bool OwnPrefix(std::string_view prefix) const;

  std::string command_;   // the command line without its line ends
  std::string prefixes_;  // the information-line prefixes it may answer, each ended by ':'
  std::string terminator_;
  Bare bare_ = Bare::Any;
  bool required_ = false;  // at least one information line
  bool ranged_ = false;    // each line's first field lies in low_..high_
  bool repeatable_ = false;
  int32_t low_ = 0;
  int32_t high_ = 0;

  size_t scanned_ = 0;   // the start of the first line not scanned yet
  size_t searched_ = 0;  // how far a line end was looked for
  std::string kept_;
  bool lastDropped_ = false;  // the last line scanned is not kept
  AnswerVerdict last_;        // of the last line that counts
  bool foreign_ = false;      // inside another command's answer
  bool afterFinal_ = false;   // a final result was seen
  bool dataDue_ = false;      // a header waits for its data line
  bool reportData_ = false;   // an unsolicited report's data line follows (+CDS, +CMT)
  int32_t dataLength_ = -1;   // the PDU length its header gave; -1: any
  int infoLines_ = 0;
  const char* doubt_ = nullptr;
};

// True for a line that the phone sends unasked (registration and cell
// reports, RING, caller id, new-message and USSD reports, other modems'
// indications), unless it is the answer to `command` itself.
bool IsUnsolicited(std::string_view line, std::string_view command);

// JudgeAnswer and RemoveUnsolicited on a whole answer at once.
AnswerVerdict JudgeAnswer(std::string_view answer, std::string_view command,
                          std::string_view terminator);
std::string RemoveUnsolicited(std::string_view answer, std::string_view command);

// The echo of a command line: "AT", "AT" and an extended command ("AT+CGMI",
// "AT^SMGL=4", "AT&F"), or a basic command with its digits ("ATZ", "ATE0").
bool IsCommandEcho(std::string_view line);

}  // namespace kavlor
