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

// The answer ended with the final result "OK".
inline bool AnswerEndsOk(const PhoneLink& link) {
  return link.PhoneReady && std::string_view(link.Tail).ends_with("OK\r\n");
}

// Sets the link's response time-out for one operation and puts the old
// value back when it ends.
class TimeoutScope {
 public:
  TimeoutScope(PhoneLink& link, int centis) : link_(link), saved_(link.ResponseTimeout) {
    link.ResponseTimeout = centis;
  }
  ~TimeoutScope() { link_.ResponseTimeout = saved_; }
  TimeoutScope(const TimeoutScope&) = delete;
  TimeoutScope& operator=(const TimeoutScope&) = delete;

 private:
  PhoneLink& link_;
  int saved_;
};

}  // namespace kavlor
