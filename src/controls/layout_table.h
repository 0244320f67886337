#pragma once
// The bars' layout resources ("Toolbar_1", "StatusBar_1" in
// resources/tables): an entry count, then two numbers per entry.
#include <optional>
#include <string_view>
#include <vector>

namespace kavlor {

struct LayoutEntry {
  int first = 0;
  int second = 0;
  bool operator==(const LayoutEntry&) const = default;
};

// Nothing when the resource is missing or not a whole table of 16-bit words.
std::optional<std::vector<LayoutEntry>> ReadLayoutTable(std::string_view name);
// The same from the resource's text; '#' starts a comment.
std::optional<std::vector<LayoutEntry>> ParseLayoutTable(std::string_view text);

}  // namespace kavlor
