#pragma once
// How the services judge an answer of the link.
#include <string_view>

#include "link/phone_link.h"
#include "link/read_result.h"

namespace kavlor {

// The whole answer of the last exchange contains "OK". False when no phone is
// ready, since then nothing was sent and the answer is an old one.
inline bool AnswerHasOk(const PhoneLink& link) {
  return link.PhoneReady && link.Answer().find("OK") != std::string_view::npos;
}

// The answer ended with the final result "OK" (a line end after it: CR LF,
// or LF alone).
inline bool AnswerEndsOk(const PhoneLink& link) {
  const std::string_view tail = link.Tail;
  return link.PhoneReady && (tail.ends_with("\nOK\r\n") || tail.ends_with("\nOK\n") ||
                             tail == "OK\r\n" || tail == "OK\n");
}

// A write whose answer was not its own (another command's answer came
// first) may or may not have been done, and is never sent again: what the
// phone holds now, read back, settles it. Otherwise its own answer says.
template <class OwnAnswer, class ReadBack>
bool SettleWrite(const PhoneLink& link, OwnAnswer&& ownAnswer, ReadBack&& readBack) {
  return link.Outcome() == ReadOutcome::Untrusted ? readBack() : ownAnswer();
}

}  // namespace kavlor
