/*
 * Keeps a settings file in memory as a list of sections with their entries and comments, and turns
 * that list back into text. Open reads the whole file and hands it to Parse, which fills
 * sections_; the read and write methods then look names up through FindSection and FindEntry, and
 * Close writes out Render's text if changed_ was set. Index 0 of sections_ stays the system
 * section, which Render prints without a header. Close also resets the document, so later reads
 * need a new Open or Parse.
 */
#include "storage/settings_file.h"

#include <cerrno>
#include <charconv>

#include "encoding/conversion.h"
#include "storage/atomic_file.h"
#include "storage/utilities.h"

namespace kavlor {
namespace {

constexpr char kCtrlZ = 26;

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Names compare without regard to the case of a..z only.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// The pointer leads into the section's Entries, so it holds only until an entry is added or erased
// there.
SettingsFile::Entry* FindEntry(SettingsFile::Section& section, std::string_view name) {
  if (name.empty()) return nullptr;  // comment lines are never looked up
  for (auto& entry : section.Entries) {
    if (SameName(entry.Name, name)) return &entry;
  }
  return nullptr;
}

}  // namespace

// A second line-end character is swallowed only when it differs from the first. So CR LF is one
// line end, while LF LF is two and gives an empty line. The returned view points into content and
// lives no longer than it does.
std::string_view NextTextLine(std::string_view content, size_t& position) {
  const size_t start = position;
  while (position < content.size() && content[position] != '\r' && content[position] != '\n') {
    ++position;
  }
  const std::string_view line = content.substr(start, position - start);
  if (position < content.size()) {
    const char end = content[position++];
    if (position < content.size() && (content[position] == '\r' || content[position] == '\n') &&
        content[position] != end) {
      ++position;
    }
  }
  return line;
}

// value is written only on success, so a caller's preset survives a text that does not convert.
bool SettingsTextToInteger(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  if (text[0] == '$') {
    const HexLong hex = HexTextToLong(text.substr(1));
    if (hex.errorPosition != 0) return false;
    value = hex.value;
    return true;
  }
  // from_chars accepts a minus sign but no plus, so one plus is removed here; a second one, as in
  // "++5", is refused.
  if (text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return false;
  int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must use up the whole text and fit 32 bits: "12x" stops early and 2147483648 is out
  // of range, so both fail.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = number;
  return true;
}

int SettingsTextToBool(std::string_view text) {
  // The longest word has five letters, so the cut at ten cannot turn a longer text into a match.
  Text word(text.substr(0, 10));
  for (char& c : word) c = AsciiUpper(c);
  if (word == "YES" || word == "ON" || word == "TRUE" || word == "1") return 1;
  if (word == "NO" || word == "OFF" || word == "FALSE" || word == "0") return 0;
  return -1;
}

bool SettingsFileHolds(std::string_view value) {
  if (value.find_first_of(std::string_view(";\r\n\x1a", 4)) != std::string_view::npos) return false;
  return Trim(Text(value)) == value;
}

SettingsFile::SettingsFile() {
  sections_.push_back(Section{kSystemSection, {}, {}});
}

bool SettingsFile::Open(const std::string& path, bool noComments) {
  // The path is kept even when reading fails, because Close writes to it if entries are set
  // afterwards.
  path_ = path;
  std::string content;
  if (const int error = ReadWholeFile(path, content); error != 0) {
    sections_.assign(1, Section{kSystemSection, {}, {}});
    changed_ = false;
    result_ = error;
    return false;
  }
  Parse(content, noComments);
  result_ = 0;
  return true;
}

// The current section is held as an index, not a pointer, because adding a section may move the
// others in memory.
void SettingsFile::Parse(std::string_view content, bool noComments) {
  sections_.assign(1, Section{kSystemSection, {}, {}});
  changed_ = false;
  // Cutting before the lines are split keeps the start of a line that holds the mark: "a=1",
  // Ctrl-Z, "b" still gives a the value 1.
  if (const size_t end = content.find(kCtrlZ); end != std::string_view::npos) {
    content = content.substr(0, end);
  }
  // Index of the current section; none after a broken header.
  int current = 0;
  size_t position = 0;
  while (position < content.size()) {
    // Whole lines are read: a long path must not be cut.
    const Text raw = Trim(Text(NextTextLine(content, position)));
    if (raw.empty()) continue;
    Text line = raw;
    Text comment;
    if (!noComments) {
      // "a=1 ; x" becomes the line "a=1" and the comment "; x". A pure comment line leaves line
      // empty, which is why the branches below test raw[0].
      if (const size_t semicolon = line.find(';'); semicolon != Text::npos) {
        comment = line.substr(semicolon);
        line = TrimRight(line.substr(0, semicolon));
      }
    }
    if (raw[0] == '[') {
      const size_t close = line.find(']');
      if (close == Text::npos) {
        // With -1 the entries and comments that follow are skipped, rather than landing in the
        // section before the broken header.
        current = -1;
        continue;
      }
      // For "[User]" close is 5, so the four characters from index 1 are the name.
      const Text name = Trim(line.substr(1, close - 1));
      current = -1;
      for (size_t i = 0; i < sections_.size(); ++i) {
        if (SameName(sections_[i].Name, name)) {
          current = static_cast<int>(i);
          break;
        }
      }
      if (current < 0) {
        sections_.push_back(Section{name, comment, {}});
        current = static_cast<int>(sections_.size()) - 1;
      }
    } else if (raw[0] == ';') {
      if (current >= 0)
        sections_[static_cast<size_t>(current)].Entries.push_back({{}, {}, comment});
    } else if (const size_t equals = line.find('='); equals != Text::npos && current >= 0) {
      Section& section = sections_[static_cast<size_t>(current)];
      // The first '=' splits the line, so "a=b=c" gives the name "a" and the value "b=c".
      const Text name = Trim(line.substr(0, equals));
      const Text value = Trim(line.substr(equals + 1));
      if (Entry* entry = FindEntry(section, name)) {
        // A repeated name takes the last value but keeps the place and comment of its first entry.
        entry->Value = value;
      } else {
        section.Entries.push_back({name, value, comment});
      }
    }
  }
}

SettingsFile::Section* SettingsFile::FindSection(std::string_view name) {
  for (auto& section : sections_) {
    if (SameName(section.Name, name)) return &section;
  }
  return nullptr;
}

const SettingsFile::Section* SettingsFile::FindSection(std::string_view name) const {
  // The search itself changes nothing, so the const version can share it and still hand out a
  // const pointer.
  return const_cast<SettingsFile*>(this)->FindSection(name);
}

Text SettingsFile::ReadString(std::string_view section, std::string_view key,
                              std::string_view fallback) const {
  if (const Section* found = FindSection(section)) {
    if (const Entry* entry = FindEntry(const_cast<Section&>(*found), key)) return entry->Value;
  }
  return Text(fallback);
}

int32_t SettingsFile::ReadInteger(std::string_view section, std::string_view key,
                                  int32_t fallback) const {
  int32_t value = fallback;
  // The empty fallback makes a missing key look like an empty value; neither converts, so both end
  // in the caller's fallback.
  return SettingsTextToInteger(ReadString(section, key, {}), value) ? value : fallback;
}

bool SettingsFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  const int value = SettingsTextToBool(ReadString(section, key, {}));
  return value < 0 ? fallback : value == 1;
}

// The value is stored as given. It reads back unchanged only if SettingsFileHolds accepts it.
void SettingsFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
  changed_ = true;
  Section* found = FindSection(section);
  if (found == nullptr) {
    sections_.push_back(Section{Text(section), {}, {}});
    found = &sections_.back();
  }
  if (Entry* entry = FindEntry(*found, key)) {
    // Only the value is replaced, so the entry keeps its comment, its position and the first
    // spelling of its name.
    entry->Value = Text(value);
  } else {
    found->Entries.push_back({Text(key), Text(value), {}});
  }
}

void SettingsFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void SettingsFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "yes" : "no");
}

bool SettingsFile::EraseSection(std::string_view section) {
  // Starts at 1 because Render prints section 0 without a header; erasing that one would make the
  // next section lose its own.
  for (size_t i = 1; i < sections_.size(); ++i) {
    if (SameName(sections_[i].Name, section)) {
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
      changed_ = true;
      return true;
    }
  }
  return false;
}

bool SettingsFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* found = FindSection(section);
  if (found == nullptr) return false;
  Entry* entry = FindEntry(*found, key);
  if (entry == nullptr) return false;
  found->Entries.erase(found->Entries.begin() + (entry - found->Entries.data()));
  changed_ = true;
  return true;
}

// The space after a value is written even without a comment; Parse trims it, so "a=1 " reads back
// as "1".
std::string SettingsFile::Render() const {
  std::string out;
  for (size_t i = 0; i < sections_.size(); ++i) {
    const Section& section = sections_[i];
    if (i > 0) out += "[" + section.Name + "] " + section.Comment + "\r\n";
    for (const Entry& entry : section.Entries) {
      if (!entry.Name.empty()) {
        out += entry.Name + "=" + entry.Value + " " + entry.Comment + "\r\n";
      } else if (!entry.Comment.empty()) {  // blank lines are never written
        out += entry.Comment + "\r\n";
      }
    }
  }
  return out;
}

bool SettingsFile::Close() {
  bool written = true;
  if (changed_) {
    AtomicFile file;
    written = file.Create(path_) && file.Write(Render()) && file.Commit();
    // EIO stands in when a step failed without leaving an error number, so a failed rewrite never
    // reports 0.
    result_ = written ? 0 : (file.Error() != 0 ? file.Error() : EIO);
  }
  // This runs after a failed rewrite too: the changes are then gone from memory, and Result()
  // still holds the error.
  sections_.assign(1, Section{kSystemSection, {}, {}});
  changed_ = false;
  return written;
}

}  // namespace kavlor
