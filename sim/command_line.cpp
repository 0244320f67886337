/*
 * Turns one received line into a list of commands by walking a single position over the text after
 * "AT". SplitCommandLine looks at the character there and hands over to ReadExtended for "+" or
 * "^", or to ReadBasic for a letter or "&". Both fill in the Command and move the shared position
 * past what they consumed, and a false from either ends the whole split. Names come out in upper
 * case, while arguments keep the case they were sent in.
 */
#include "sim/command_line.h"

namespace phonesim {
namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsLetter(char c) {
  return (Upper(c) >= 'A' && Upper(c) <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// An extended command's name: "+" or "^" and letters, digits and the few
// marks TS 27.007 allows ("!%-./:_").
bool IsNameChar(char c) {
  return IsLetter(c) || IsDigit(c) || c == '!' || c == '%' || c == '-' || c == '.' || c == '/' ||
         c == ':' || c == '_';
}

// The end of an extended command's arguments: the next ";" outside quotes.
size_t ArgumentsEnd(std::string_view body, size_t pos) {
  // An unclosed quote keeps this set to the end, so later semicolons stay part of the arguments.
  bool quoted = false;
  for (; pos < body.size(); ++pos) {
    if (body[pos] == '"') quoted = !quoted;
    if (body[pos] == ';' && !quoted) return pos;
  }
  return pos;
}

bool ReadExtended(std::string_view body, size_t& pos, Command& command) {
  command.Name += body[pos++];
  while (pos < body.size() && IsNameChar(body[pos])) command.Name += Upper(body[pos++]);
  if (command.Name.size() < 2) return false;
  // "=?" has to be tried before "=", or a test command would be read as a set command with the
  // argument "?".
  if (body.substr(pos, 2) == "=?") {
    command.Form = CommandForm::kTest;
    pos += 2;
  } else if (pos < body.size() && body[pos] == '?') {
    command.Form = CommandForm::kQuery;
    ++pos;
  } else if (pos < body.size() && body[pos] == '=') {
    command.Form = CommandForm::kSet;
    size_t end = ArgumentsEnd(body, ++pos);
    command.Args = std::string(body.substr(pos, end - pos));
    pos = end;
  }
  // Only ";" or the end of the line may follow, so "+CMGF?1" is refused.
  if (pos < body.size() && body[pos] != ';') return false;
  if (pos < body.size()) ++pos;
  return true;
}

bool ReadBasic(std::string_view body, size_t& pos, Command& command) {
  if (body[pos] == '&') {
    command.Name += body[pos++];
    if (pos >= body.size() || !IsLetter(body[pos])) return false;
  }
  char letter = Upper(body[pos++]);
  command.Name += letter;
  if (letter == 'D') {  // the dial string runs to the end of the line
    command.Args = std::string(body.substr(pos));
    pos = body.size();
    return true;
  }
  // The operator stays in Args: "S7=30" gives Name "S" with Args "7=30", and "S7?" gives Args
  // "7?".
  if (letter == 'S') {  // S-registers: S7=30, S7?
    while (pos < body.size() && IsDigit(body[pos])) command.Args += body[pos++];
    if (command.Args.empty() || pos >= body.size()) return false;
    if (body[pos] == '?') {
      command.Form = CommandForm::kQuery;
      command.Args += body[pos++];
      return true;
    }
    if (body[pos] != '=') return false;
    command.Form = CommandForm::kSet;
    command.Args += body[pos++];
    while (pos < body.size() && IsDigit(body[pos])) command.Args += body[pos++];
    return true;
  }
  while (pos < body.size() && IsDigit(body[pos])) command.Args += body[pos++];
  if (pos < body.size() && body[pos] == '?') {
    command.Form = CommandForm::kQuery;
    ++pos;
  }
  // Basic commands need no separator: in "E0V1" the digits of E end at "V", which the next round
  // reads.
  return true;
}

}  // namespace

bool SplitCommandLine(std::string_view line, std::vector<Command>& commands) {
  commands.clear();
  if (line.size() < 2 || Upper(line[0]) != 'A' || Upper(line[1]) != 'T') return false;
  std::string_view body = line.substr(2);
  size_t pos = 0;
  while (pos < body.size()) {
    char c = body[pos];
    if (c == ' ' || c == ';') {  // V.250 ignores spaces; a lone ";" separates
      ++pos;
      continue;
    }
    Command command;
    command.Line = std::string(line);
    bool read = false;
    if (c == '+' || c == '^')
      read = ReadExtended(body, pos, command);
    else if (IsLetter(c) || c == '&')
      read = ReadBasic(body, pos, command);
    // Commands read before the malformed one stay in the list, so the result counts only when true
    // is returned.
    if (!read) return false;
    commands.push_back(std::move(command));
  }
  return true;
}

}  // namespace phonesim
