// Judges arbitrary bytes as the answer of a command: the first line is the
// command, the rest the answer. Read in pieces (their sizes from the first
// byte) it must come to the same verdict, trust and kept bytes as read at
// once, and keep no byte that did not arrive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/answer_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t newline = input.find('\n');
  const std::string_view command = input.substr(0, newline);
  const std::string answer(newline == std::string_view::npos ? "" : input.substr(newline + 1));

  kavlor::AnswerScan whole(command, "> ");
  whole.Scan(answer);
  kavlor::AnswerScan pieces(command, "> ");
  for (size_t at = 0; at < answer.size(); at += piece)
    pieces.Scan(std::string_view(answer).substr(0, at + piece));
  pieces.Scan(answer);

  const kavlor::AnswerVerdict a = whole.Verdict(answer);
  const kavlor::AnswerVerdict b = pieces.Verdict(answer);
  if (a.end != b.end || a.errorLine != b.errorLine) __builtin_trap();
  if (whole.Trusted() != pieces.Trusted()) __builtin_trap();
  const std::string kept = whole.Kept(answer);
  if (kept != pieces.Kept(answer) || kept.size() > answer.size()) __builtin_trap();
  kavlor::IsUnsolicited(answer, command);
  kavlor::IsCommandEcho(answer);
  return 0;
}
