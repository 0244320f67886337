#pragma once
// The menu "MenuCommands" and the accelerators "ShortCuts", read from their
// tables in resources/tables.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/command.h"
#include "encoding/text.h"

namespace kavlor {

struct MenuNode {
  enum class Kind { Popup, Item, Separator };
  Kind kind = Kind::Item;
  Command command{};               // items only
  Text text;                       // exactly as the item shows it, "\t" included
  std::vector<MenuNode> children;  // popups only
};

// The menu's top-level popups; nothing when the table is missing or broken.
std::optional<std::vector<MenuNode>> ReadMenu(std::string_view resource);
// The table's text (UTF-8): lines `menu "TEXT"` ... `end`, `item ID "TEXT"`
// and `separator`; in TEXT, \t, \" and \\ stand for a tab, a quote and a
// backslash; '#' starts a comment line.
std::optional<std::vector<MenuNode>> ParseMenu(std::string_view utf8);

struct Accelerator {
  Command command{};
  std::string key;  // a key sequence in Qt's portable form ("Ctrl+C", "PgDown")
};

std::optional<std::vector<Accelerator>> ReadAccelerators(std::string_view resource);
// Lines `ID KEY`; '#' starts a comment line.
std::optional<std::vector<Accelerator>> ParseAccelerators(std::string_view text);

}  // namespace kavlor
