// The command tables of resources/tables and the list's pop-up menus
// against the main window's command table: every number they name is a
// command the program handles, or one it leaves out on purpose. Also the
// pop-up menu of each view, in order.
#include <gtest/gtest.h>

#include <set>

#include "controls/toolbar.h"
#include "frame_fixture.h"
#include "shell/menu_tables.h"
#include "unit/texts/named_case.h"
#include "views/context_menu.h"

namespace kavlor {
namespace {

// Entries of the tables that the program does not handle, each for a
// reason; a command listed here must not have a handler either.
const std::set<Command> kNotHere = {};

// Appends the commands of a menu tree to the list, depth first and in menu order. Only nodes of
// kind Item contribute a command, but the children of every node are visited, so items in nested
// submenus are found too. Nothing is cleared first and duplicates stay.
void CollectMenu(const std::vector<MenuNode>& nodes, std::vector<Command>& into) {
  for (const MenuNode& node : nodes) {
    if (node.kind == MenuNode::Kind::Item) into.push_back(node.command);
    CollectMenu(node.children, into);
  }
}

// Pairs each command with the name of the table it came from, so that a failure says which table
// to look in. The menu, the shortcuts, the toolbar and the pop-up menus all go into one list,
// which is then held against the window's command table.
TEST_F(FrameTest, EveryTableNumberIsAHandledCommand) {
  std::vector<std::pair<const char*, Command>> named;
  std::optional<std::vector<MenuNode>> menu = ReadMenu("MenuCommands");
  ASSERT_TRUE(menu);
  std::vector<Command> items;
  CollectMenu(*menu, items);
  for (Command command : items) named.emplace_back("MenuCommands", command);
  std::optional<std::vector<Accelerator>> keys = ReadAccelerators("ShortCuts");
  ASSERT_TRUE(keys);
  for (const Accelerator& key : *keys) named.emplace_back("ShortCuts", key.command);
  ASSERT_TRUE(window->ToolBarWidget()->Created());
  for (const ToolItem& item : window->ToolBarWidget()->Items()) {
    if (!item.separator) named.emplace_back("Toolbar_1", item.command);
  }
  // DeviceInfo is left out because its pop-up menu is empty, as the last case below expects.
  for (ViewKind view : {ViewKind::LocalPhonebook, ViewKind::PhonePhonebook, ViewKind::CallLists,
                        ViewKind::Messages, ViewKind::Networks, ViewKind::Appointments}) {
    for (const ContextMenuItem& item : ListContextMenuItems(view, true)) {
      if (item.command) named.emplace_back("pop-up menu", *item.command);
    }
  }
  // An empty list would let the loop below pass without checking anything, so a plausible number
  // of entries is required first.
  ASSERT_GT(named.size(), 100u);
  for (const auto& [table, command] : named) {
    // Exactly one of the two must hold: the command has a handler, or it is listed in kNotHere. A
    // missing handler fails, and so does a handler for a listed command. While kNotHere is empty,
    // every command needs a handler.
    EXPECT_NE(window->Commands().Has(command), kNotHere.contains(command))
        << table << ": " << NumberOf(command);
  }
}

struct PopupCase {
  const char* name;
  ViewKind view;
  std::vector<std::optional<Command>> commands;  // none for a separator
  const char* exportText;                        // the export item's, which differs by view
};

class PopupMenuTest : public testing::TestWithParam<PopupCase> {};

// Both rounds compare with the same command list, so a missing selection may grey items but must
// not remove or reorder them.
TEST_P(PopupMenuTest, ItemsInOrderAndGreyedWithoutASelection) {
  for (bool hasSelection : {false, true}) {
    std::vector<std::optional<Command>> commands;
    for (const ContextMenuItem& item : ListContextMenuItems(GetParam().view, hasSelection)) {
      commands.push_back(item.command);
      // A separator is recorded as an empty command and then skipped, since the checks below read
      // the command's value.
      if (item.IsSeparator()) {
        EXPECT_TRUE(item.text.empty());
        continue;
      }
      EXPECT_FALSE(item.text.empty());
      // Only these three act on the selected entry. Others, such as ComposeSms and Export, must be
      // enabled in both rounds.
      const bool needsSelection = item.command == Command::Dial ||
                                  item.command == Command::EditItem ||
                                  item.command == Command::DeleteItem;
      EXPECT_EQ(item.enabled, hasSelection || !needsSelection)
          << NumberOf(*item.command) << " with selection " << hasSelection;
      if (item.command == Command::Export) {
        EXPECT_EQ(item.text, GetParam().exportText);
      }
    }
    EXPECT_EQ(commands, GetParam().commands);
  }
}

// Lets the expected lists below read like the menu, with an empty optional wherever a separator
// stands.
constexpr std::nullopt_t kSeparator = std::nullopt;

// The call lists offer DeleteDialled in place of DeleteItem, and the networks have no Dial and so
// no separator at the top. DeviceInfo expects an empty list, so its item loop never runs and its
// export text is not compared. Item texts are in code page 1250, hence the byte escapes: \xE1 is á
// and \xF8 is ř, which makes the calendar's text "Exportovat kalendář ...". A new menu item must
// be added here at its exact position.
INSTANTIATE_TEST_SUITE_P(
    Views, PopupMenuTest,
    testing::Values(
        PopupCase{"LocalPhonebook",
                  ViewKind::LocalPhonebook,
                  {Command::Dial, kSeparator, Command::NewItem, Command::EditItem,
                   Command::DeleteItem, kSeparator, Command::LocalToPhone, Command::PhoneToLocal,
                   Command::SendPhonebook, Command::ComposeSms, Command::Export},
                  "Exportovat seznam ..."},
        PopupCase{"PhonePhonebook",
                  ViewKind::PhonePhonebook,
                  {Command::Dial, kSeparator, Command::NewItem, Command::EditItem,
                   Command::DeleteItem, kSeparator, Command::LocalToPhone, Command::PhoneToLocal,
                   Command::SendPhonebook, Command::ComposeSms, Command::Export},
                  "Exportovat seznam ..."},
        PopupCase{"CallListsWithoutDelete",
                  ViewKind::CallLists,
                  {Command::Dial, kSeparator, Command::NewItem, Command::EditItem, kSeparator,
                   Command::DeleteDialled, Command::ComposeSms, Command::Export},
                  "Exportovat seznam ..."},
        PopupCase{"Messages",
                  ViewKind::Messages,
                  {Command::Dial, kSeparator, Command::NewItem, Command::EditItem,
                   Command::DeleteItem, kSeparator, Command::ComposeSms, Command::Export},
                  "Exportovat zpr\xE1vy ..."},
        PopupCase{"NetworksWithoutCall",
                  ViewKind::Networks,
                  {Command::NewItem, Command::EditItem, Command::DeleteItem, kSeparator,
                   Command::SendOperators, Command::Export},
                  "Exportovat seznam ..."},
        PopupCase{"Calendar",
                  ViewKind::Appointments,
                  {Command::Dial, kSeparator, Command::NewItem, Command::EditItem,
                   Command::DeleteItem, kSeparator, Command::SendCalendar, Command::Export},
                  "Exportovat kalend\xE1\xF8 ..."},
        PopupCase{"DeviceInfoHasNone", ViewKind::DeviceInfo, {}, ""}),
    CaseName());

}  // namespace
}  // namespace kavlor
