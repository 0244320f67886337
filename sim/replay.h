#pragma once
// Replaying a recorded exchange as a phone. The record has one line per
// chunk: "> " and the bytes the client sent, "< " and the bytes it received,
// with \r, \n, \x1A (any \xHH) and \\ as escapes; other lines are ignored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace phonesim {

// The escapes of a record line, both ways.
std::string TraceEscape(std::string_view bytes);
std::optional<std::string> TraceUnescape(std::string_view text);

// What the client sent up to one CR, Ctrl-Z or Escape, in the form in which
// units are compared: leading CR/LF and the final CR dropped.
std::string NormaliseUnit(std::string_view unit);

class Replay {
 public:
  bool Load(const std::string& path, std::string& error);
  // Loads the record from text (for tests and Load).
  bool Parse(std::string_view text, std::string& error);
  // The recorded reply to a unit the client sent: the next recorded unit
  // equal to it from where the replay stands, else the first from the start.
  // "****" in a recorded unit (a masked PIN or password) matches any text
  // up to the recorded byte that follows it. nullopt when never recorded.
  std::optional<std::string> AnswerTo(std::string_view unit);

 private:
  struct Step {
    std::string sent;   // normalised unit
    std::string reply;  // every byte received after it, up to the next unit
  };
  std::vector<Step> steps_;
  size_t next_ = 0;
};

}  // namespace phonesim
