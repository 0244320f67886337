// The handlers' toolkit: parameters, escapes, hex, error texts, the table.
#include <array>
#include <cstdio>

#include "sim/area.h"

namespace phonesim {
namespace {

// Converts between the text of commands or state lines and the values that handlers work with,
// names error codes, and keeps the table that leads from a command to its handler. Params cuts a
// command's arguments at commas, while SplitWords cuts a state line at blanks; both read quoted
// strings through one routine, which undoes the escapes that EscapeString writes. Readers report
// malformed input through an empty optional or a validity flag, so callers have to check before
// they use the result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

// Returns a view into the caller's characters, so it must not outlive them.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Reads a quoted string at text[pos] == '"'; leaves pos after the closing
// quote. False when it is not closed or an escape is malformed.
bool ReadQuoted(std::string_view text, size_t& pos, std::string& out) {
  ++pos;
  while (pos < text.size()) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\') {
      // Both hex digits must lie inside the text. An escaped quote, \22, gives 2 * 16 + 2 = 34 and
      // is added as a character, so it does not close the string.
      if (pos + 2 >= text.size()) return false;
      int high = HexDigit(text[pos + 1]);
      int low = HexDigit(text[pos + 2]);
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      pos += 3;
      continue;
    }
    out += c;
    ++pos;
  }
  return false;
}

}  // namespace

// Changes a to z alone, whatever the locale, and leaves other bytes as they are. The command table
// passes its names through here for both storing and finding, which makes lookup blind to case.
std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Nine digits at most, leading zeros included, keep the value at or below 999999999, which fits a
// 32-bit int. Signs are refused.
std::optional<int> DecimalWord(std::string_view word) {
  if (word.empty() || word.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Blank arguments give no fields, but a trailing comma adds an empty one: 1,"a,b", gives three
// fields, the second holding a,b. Malformed input clears valid_ and stops, while the fields read
// so far remain, so handlers must ask Valid() before trusting the count.
Params::Params(std::string_view args) {
  if (TrimSpaces(args).empty()) return;
  size_t pos = 0;
  while (true) {
    Field field;
    while (pos < args.size() && IsSpace(args[pos])) ++pos;
    if (pos < args.size() && args[pos] == '"') {
      field.quoted = true;
      if (!ReadQuoted(args, pos, field.text)) {
        valid_ = false;
        return;
      }
      while (pos < args.size() && IsSpace(args[pos])) ++pos;
      // Only a comma or the end may follow a closing quote; "a"b is malformed.
      if (pos < args.size() && args[pos] != ',') {
        valid_ = false;
        return;
      }
    } else {
      size_t end = args.find(',', pos);
      if (end == std::string_view::npos) end = args.size();
      std::string_view raw = TrimSpaces(args.substr(pos, end - pos));
      if (raw.find('"') != std::string_view::npos) {
        valid_ = false;
        return;
      }
      field.text = std::string(raw);
      pos = end;
    }
    fields_.push_back(std::move(field));
    if (pos >= args.size()) return;
    ++pos;  // the comma
  }
}

// An empty quoted string counts as given, an empty unquoted field as omitted.
bool Params::Has(size_t index) const {
  return index < fields_.size() && (fields_[index].quoted || !fields_[index].text.empty());
}

bool Params::IsString(size_t index) const {
  return index < fields_.size() && fields_[index].quoted;
}

std::string Params::Text(size_t index) const {
  return index < fields_.size() ? fields_[index].text : std::string();
}

// A quoted "5" is a string and gives no number. One sign is allowed, so -12 is read as 12 and then
// negated. Eighteen digits always fit int64_t, so the loop cannot overflow.
std::optional<int64_t> Params::Number(size_t index) const {
  if (index >= fields_.size() || fields_[index].quoted) return std::nullopt;
  std::string_view text = fields_[index].text;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// The fallback also replaces a malformed number. To refuse one, pass a value that the caller then
// rejects, as +CUSD does with -1.
int64_t Params::NumberOr(size_t index, int64_t fallback) const {
  return Number(index).value_or(fallback);
}

std::string EscapeString(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the < 0x20 test; as
    // unsigned they stay unescaped.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || byte < 0x20 || byte == 0x7F) {
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "\\%02X", byte);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out;
}

// Line breaks come out as \0D and \0A, so a quoted value cannot break a state-file line in two.
std::string Quoted(std::string_view bytes) {
  return '"' + EscapeString(bytes) + '"';
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// Refuses an odd length or a character that is no hex digit. Empty input succeeds with an empty
// string, so test the optional and not its content.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]);
    int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// A blank line gives an empty list, a malformed quoted string gives nullopt. A quoted "" counts as
// a word, which keeps the word count right when a saved value is empty.
std::optional<std::vector<std::string>> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (true) {
    while (pos < line.size() && IsSpace(line[pos])) ++pos;
    if (pos >= line.size()) return words;
    std::string word;
    if (line[pos] == '"') {
      if (!ReadQuoted(line, pos, word)) return std::nullopt;
    } else {
      while (pos < line.size() && !IsSpace(line[pos])) word += line[pos++];
    }
    words.push_back(std::move(word));
  }
}

// An unlisted code gives an empty view. The texts are literals, so the views stay good for the
// whole run.
std::string_view CmeErrorText(int code) {
  struct Entry {
    int code;
    std::string_view text;
  };
  // TS 27.007 9.2.1.
  static constexpr std::array<Entry, 37> kTexts{{
      {0, "phone failure"},
      {1, "no connection to phone"},
      {2, "phone-adaptor link reserved"},
      {3, "operation not allowed"},
      {4, "operation not supported"},
      {5, "PH-SIM PIN required"},
      {6, "PH-FSIM PIN required"},
      {7, "PH-FSIM PUK required"},
      {10, "SIM not inserted"},
      {11, "SIM PIN required"},
      {12, "SIM PUK required"},
      {13, "SIM failure"},
      {14, "SIM busy"},
      {15, "SIM wrong"},
      {16, "incorrect password"},
      {17, "SIM PIN2 required"},
      {18, "SIM PUK2 required"},
      {20, "memory full"},
      {21, "invalid index"},
      {22, "not found"},
      {23, "memory failure"},
      {24, "text string too long"},
      {25, "invalid characters in text string"},
      {26, "dial string too long"},
      {27, "invalid characters in dial string"},
      {30, "no network service"},
      {31, "network timeout"},
      {32, "network not allowed - emergency calls only"},
      {40, "network personalization PIN required"},
      {41, "network personalization PUK required"},
      {42, "network subset personalization PIN required"},
      {43, "network subset personalization PUK required"},
      {44, "service provider personalization PIN required"},
      {45, "service provider personalization PUK required"},
      {46, "corporate personalization PIN required"},
      {47, "corporate personalization PUK required"},
      {100, "unknown"},
  }};
  for (const Entry& entry : kTexts)
    if (entry.code == code) return entry.text;
  return {};
}

std::string_view CmsErrorText(int code) {
  struct Entry {
    int code;
    std::string_view text;
  };
  // TS 27.005 3.2.5 (the ME and network codes a phone reports).
  static constexpr std::array<Entry, 22> kTexts{{
      {300, "ME failure"},
      {301, "SMS service of ME reserved"},
      {302, "operation not allowed"},
      {303, "operation not supported"},
      {304, "invalid PDU mode parameter"},
      {305, "invalid text mode parameter"},
      {310, "SIM not inserted"},
      {311, "SIM PIN required"},
      {312, "PH-SIM PIN required"},
      {313, "SIM failure"},
      {314, "SIM busy"},
      {315, "SIM wrong"},
      {316, "SIM PUK required"},
      {317, "SIM PIN2 required"},
      {318, "SIM PUK2 required"},
      {320, "memory failure"},
      {321, "invalid memory index"},
      {322, "memory full"},
      {330, "SMSC address unknown"},
      {331, "no network service"},
      {332, "network timeout"},
      {500, "unknown error"},
  }};
  for (const Entry& entry : kTexts)
    if (entry.code == code) return entry.text;
  return {};
}

// The function is called anew for each command, so the answer shows the state at that moment and
// not at registration. Whatever it captures must live as long as the handler.
Handler Answering(std::function<std::string()> line) {
  return [line = std::move(line)](Exchange& x) {
    x.Line(line());
    return Final::Ok();
  };
}

// Form -1 stands for "every form".
void CommandTable::Add(std::string_view name, Handler handler) {
  handlers_[{UpperAscii(name), -1}] = std::move(handler);
}

// Adding the same name and form again replaces the earlier handler.
void CommandTable::Add(std::string_view name, CommandForm form, Handler handler) {
  handlers_[{UpperAscii(name), static_cast<int>(form)}] = std::move(handler);
}

// A handler for the exact form goes before one for every form. ^SCID, stored for the action form
// alone, gives nullptr when queried, whereas +CBC is found for each form.
const Handler* CommandTable::Find(std::string_view name, CommandForm form) const {
  std::string key = UpperAscii(name);
  auto found = handlers_.find({key, static_cast<int>(form)});
  if (found == handlers_.end()) found = handlers_.find({key, -1});
  return found == handlers_.end() ? nullptr : &found->second;
}

}  // namespace phonesim
