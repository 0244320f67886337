#pragma once
// How the services judge an answer of the link.
#include <string_view>

#include "link/phone_link.h"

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

}  // namespace kavlor
