/*
 * Turns a recorded text trace into a list of sent units with the bytes that came back, then
 * answers a live client from that list. Parse unescapes each line, cuts the sent bytes into units
 * and adds received bytes to the latest complete unit. AnswerTo searches that list from a cursor
 * that moves past each match, so a repeated command gets its successive replies. Recorded units
 * are stored normalised, so a live unit has to go through NormaliseUnit before it is looked up.
 */
#include "sim/replay.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "sim/area.h"

namespace phonesim {
namespace {

// LF is no end: in "AT\r\nATI\r" it opens the second unit, and NormaliseUnit drops it there.
bool IsUnitEnd(char c) {
  return c == '\r' || c == 26 || c == 27;
}

// A recorded unit with "****" matches a received unit with any text in its
// place (up to the next comma or the end).
bool UnitMatches(std::string_view recorded, std::string_view received) {
  static constexpr std::string_view kMask = "****";
  size_t r = 0;
  size_t s = 0;
  while (r < recorded.size()) {
    if (recorded.substr(r, kMask.size()) == kMask) {
      r += kMask.size();
      // The mask stands for everything up to the recorded byte after it.
      bool last = r >= recorded.size();
      while (s < received.size() && (last || received[s] != recorded[r])) ++s;
      // Only the recorded index has passed the mask; the byte after it is compared in the next
      // round, which also fails if the received text ran out first.
      continue;
    }
    if (s >= received.size() || recorded[r] != received[s]) return false;
    ++r;
    ++s;
  }
  return s == received.size();
}

}  // namespace

std::string TraceEscape(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    // Where char is signed, bytes from 0x80 would be negative and print with more than two hex
    // digits.
    auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char buffer[5];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> TraceUnescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      case 'x': {
        auto byte = FromHex(text.substr(i + 1, 2));
        if (!byte || byte->size() != 1) return std::nullopt;
        out += *byte;
        // Steps to the second hex digit; the loop's own increment then leaves the escape.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string NormaliseUnit(std::string_view unit) {
  while (!unit.empty() && (unit.front() == '\r' || unit.front() == '\n')) unit.remove_prefix(1);
  if (!unit.empty() && unit.back() == '\r') unit.remove_suffix(1);
  return std::string(unit);
}

bool Replay::Load(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the trace " + path;
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  return Parse(text.str(), error);
}

bool Replay::Parse(std::string_view text, std::string& error) {
  steps_.clear();
  next_ = 0;
  std::string pending;  // sent bytes not yet ended by CR, Ctrl-Z or Escape
  int lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() < 2 || (line[0] != '>' && line[0] != '<') || line[1] != ' ') continue;
    std::optional<std::string> bytes = TraceUnescape(line.substr(2));
    if (!bytes) {
      error = "bad escape in line " + std::to_string(lineNumber) + " of the trace";
      return false;
    }
    if (line[0] == '<') {
      // Bytes received before the first complete unit belong to no command and are dropped.
      if (!steps_.empty()) steps_.back().reply += *bytes;
      continue;
    }
    for (char c : *bytes) {
      pending += c;
      if (!IsUnitEnd(c)) continue;
      std::string unit = NormaliseUnit(pending);
      pending.clear();
      if (!unit.empty()) steps_.push_back({std::move(unit), {}});
    }
  }
  if (steps_.empty()) {
    error = "the trace holds no command";
    return false;
  }
  return true;
}

std::optional<std::string> Replay::AnswerTo(std::string_view unit) {
  // The second pass starts at 0 again. A command recorded at steps 0 and 3 is answered from 0,
  // then 3, then 0. Without a match the cursor stays where it was.
  for (size_t pass = 0; pass < 2; ++pass) {
    for (size_t i = pass == 0 ? next_ : 0; i < steps_.size(); ++i) {
      if (UnitMatches(steps_[i].sent, unit)) {
        next_ = i + 1;
        return steps_[i].reply;
      }
    }
  }
  return std::nullopt;
}

}  // namespace phonesim
