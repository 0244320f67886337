// Reads arbitrary bytes as a settings file, in both comment modes. Rewrites
// must settle: the second rewrite reads back to itself. (The first may still
// change: a repeated key's later value joins the first line's comment, and a
// trailing tab before a comment is not kept.)
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  for (const bool noComments : {false, true}) {
    kavlor::SettingsFile file;
    file.Parse(content, noComments);
    for (const auto& section : file.Sections()) {
      for (const auto& entry : section.Entries) {
        file.ReadInteger(section.Name, entry.Name, 0);
        file.ReadBool(section.Name, entry.Name, false);
      }
    }
    kavlor::SettingsFile once;
    once.Parse(file.Render(), noComments);
    const std::string written = once.Render();
    kavlor::SettingsFile again;
    again.Parse(written, noComments);
    if (again.Render() != written) __builtin_trap();
  }
  int32_t value = 0;
  kavlor::SettingsTextToInteger(content, value);
  kavlor::SettingsTextToBool(content);
  return 0;
}
