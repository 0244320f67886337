#pragma once
// The settings file: an in-memory document of sections and name=value lines,
// read whole on Open and written back whole on Close when anything changed.
// Its reading and writing rules are part of the file format: a ';' starts a
// comment that is kept and written back after one space; names compare
// without regard to ASCII case and keep their first spelling; a repeated
// section merges into the first; lines after a broken header are dropped up
// to the next valid one; Ctrl-Z ends the file; blank lines are not kept.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/text.h"

namespace kavlor {

// Name of the section that holds the lines before the first header.
inline constexpr const char* kSystemSection = "$System_section$";

class SettingsFile {
 public:
  struct Entry {
    Text Name;  // empty: a comment line
    Text Value;
    Text Comment;  // with its leading ';'
  };
  struct Section {
    Text Name;
    Text Comment;
    std::vector<Entry> Entries;
  };

  SettingsFile();

  // Reads the file; false (and a non-zero Result()) when it could not be
  // read, leaving only the system section. noComments switches the comment
  // split at ';' off.
  bool Open(const std::string& path, bool noComments = false);
  // The same reading from memory (also for tests and the fuzzer).
  void Parse(std::string_view content, bool noComments = false);

  // The entry's value (an empty value stays empty); else `fallback`.
  Text ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // Decimal, or '$' and upper-case hexadecimal; `fallback` when empty or
  // not a number.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
  // yes/on/true/1 and no/off/false/0 in any ASCII case; else `fallback`.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

  // Each write sets the changed flag, also when the value stays the same.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  // False when there was no such section (the system section is never erased).
  bool EraseSection(std::string_view section);
  bool DeleteKey(std::string_view section, std::string_view key);

  // Rewrites the file (atomically) when anything changed and releases the
  // document; false when the rewrite failed (the old file stays whole).
  bool Close();

  // The document in the file's form, lines ended by CR LF.
  std::string Render() const;
  bool Changed() const { return changed_; }
  // 0, or the error of the last open or rewrite.
  int Result() const { return result_; }
  const std::vector<Section>& Sections() const { return sections_; }

 private:
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;

  std::string path_;
  std::vector<Section> sections_;
  bool changed_ = false;
  int result_ = 0;
};

// The next line of a text file and the position after its end; lines end
// with CR, LF, CR LF or LF CR. Whole lines: nothing is cut.
std::string_view NextTextLine(std::string_view content, size_t& position);

// Value texts shared with other readers of such files.
// '$' + hexadecimal or a signed 32-bit decimal; false when it does not convert.
bool SettingsTextToInteger(std::string_view text, int32_t& value);
// 1 true, 0 false, -1 neither.
int SettingsTextToBool(std::string_view text);
// Whether a value reads back as written: a ';' starts a comment, line ends
// and Ctrl-Z end the line or the file, and outer blanks are trimmed.
bool SettingsFileHolds(std::string_view value);

}  // namespace kavlor
