#pragma once
// What a read from the phone came to. A caller that would replace a list or a
// file with what was read needs to tell an empty memory from one the phone
// refused or never answered for; a count or an empty text cannot say that.
//
//   ReadOutcome outcome = ReadPhonebookMemory(link, list, kMemorySM, memories);
//   if (!ReadSucceeded(outcome)) ...          // refused, stopped or not answered
//   outcome = Combine(outcome, ReadAllSmsParts(link, messages));
//   Text battery = ReadBattery(link);         // a value read: link.Outcome()
//   if (link.Outcome() == ReadOutcome::Refused) ...   // of the command just sent
#include <cstdint>

namespace kavlor {

enum class ReadOutcome : uint8_t {
  Done,         // answered, with data
  Empty,        // answered: the phone holds nothing there
  Refused,      // answered with an error, or with something that is not what was asked
  Untrusted,    // answered, twice, with what cannot be the command's answer; for a
                // write: whether the phone did it is unknown
  Stopped,      // the user stopped it (Escape, Ctrl-C) before it ended
  NotAnswered,  // no answer: a time-out, a cut answer, or no phone ready
};

// A read that ended as the phone holds it: done or empty.
constexpr bool ReadSucceeded(ReadOutcome outcome) {
  return outcome == ReadOutcome::Done || outcome == ReadOutcome::Empty;
}

// The outcome of a read made of several reads: a failure wins over success
// (not answered over stopped over untrusted over refused), done over empty.
constexpr ReadOutcome Combine(ReadOutcome a, ReadOutcome b) {
  auto rank = [](ReadOutcome o) {
    switch (o) {
      case ReadOutcome::Empty:
        return 0;
      case ReadOutcome::Done:
        return 1;
      case ReadOutcome::Refused:
        return 2;
      case ReadOutcome::Untrusted:
        return 3;
      case ReadOutcome::Stopped:
        return 4;
      case ReadOutcome::NotAnswered:
        return 5;
    }
    return 5;
  };
  return rank(a) >= rank(b) ? a : b;
}

// The outcome of a read that succeeded: done when it found anything.
constexpr ReadOutcome Found(bool any) {
  return any ? ReadOutcome::Done : ReadOutcome::Empty;
}

// "done", "empty", "refused", "untrusted", "stopped", "not answered": for
// reports and JSON.
constexpr const char* ReadOutcomeName(ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::Done:
      return "done";
    case ReadOutcome::Empty:
      return "empty";
    case ReadOutcome::Refused:
      return "refused";
    case ReadOutcome::Untrusted:
      return "untrusted";
    case ReadOutcome::Stopped:
      return "stopped";
    case ReadOutcome::NotAnswered:
      return "not answered";
  }
  return "not answered";
}

}  // namespace kavlor
