/*
 * Turns a view and the presence of a selection into the items of a pop-up menu. Line constants
 * pair a command with its word, a table lists the lines of each view in display order, and
 * ListContextMenuItems copies one list, fetching the texts and working out which items are
 * enabled. No command runs here; the caller shows the items and may disable more of them.
 */
#include "views/context_menu.h"

#include <map>

#include "texts/message_texts.h"

namespace kavlor {
namespace {

// A line without a command is a separator; its `word` is then not read, so the default there has
// no meaning.
struct MenuLine {
  std::optional<Command> command;  // none for a separator
  ListMenuWord word = ListMenuWord::Call;
  bool onSelection = false;
};

const MenuLine kSeparator{};
const MenuLine kCall{Command::Dial, ListMenuWord::Call, true};
const MenuLine kNew{Command::NewItem, ListMenuWord::NewItem};
const MenuLine kEdit{Command::EditItem, ListMenuWord::EditItem, true};
const MenuLine kDelete{Command::DeleteItem, ListMenuWord::DeleteItem, true};
const MenuLine kLocalToPhone{Command::LocalToPhone, ListMenuWord::LocalToPhone};
const MenuLine kPhoneToLocal{Command::PhoneToLocal, ListMenuWord::PhoneToLocal};
const MenuLine kSendPhonebook{Command::SendPhonebook, ListMenuWord::SendPhonebook};
const MenuLine kSendSms{Command::ComposeSms, ListMenuWord::SendSms};
const MenuLine kDeleteDialled{Command::DeleteDialled, ListMenuWord::DeleteDialled};
const MenuLine kSendOperators{Command::SendOperators, ListMenuWord::SendOperators};
const MenuLine kSendCalendar{Command::SendCalendar, ListMenuWord::SendCalendar};
// The three export lines carry the same command and differ only in their words.
const MenuLine kExportList{Command::Export, ListMenuWord::ExportList};
const MenuLine kExportMessages{Command::Export, ListMenuWord::ExportMessages};
const MenuLine kExportCalendar{Command::Export, ListMenuWord::ExportCalendar};

using Lines = std::vector<MenuLine>;

// Call lists are cleared as a whole, not entry by entry; operators are not
// called; the information view has no menu.
const Lines& LinesOf(ViewKind view) {
  // Built on the first call and kept from then on, so the returned reference stays valid; kNone is
  // static for the same reason.
  static const std::map<ViewKind, Lines> kLines = [] {
    const Lines phonebook = {kCall,          kSeparator, kNew,          kEdit,
                             kDelete,        kSeparator, kLocalToPhone, kPhoneToLocal,
                             kSendPhonebook, kSendSms,   kExportList};
    return std::map<ViewKind, Lines>{
        {ViewKind::LocalPhonebook, phonebook},
        {ViewKind::PhonePhonebook, phonebook},
        {ViewKind::CallLists,
         {kCall, kSeparator, kNew, kEdit, kSeparator, kDeleteDialled, kSendSms, kExportList}},
        {ViewKind::Messages,
         {kCall, kSeparator, kNew, kEdit, kDelete, kSeparator, kSendSms, kExportMessages}},
        {ViewKind::Networks, {kNew, kEdit, kDelete, kSeparator, kSendOperators, kExportList}},
        {ViewKind::Appointments,
         {kCall, kSeparator, kNew, kEdit, kDelete, kSeparator, kSendCalendar, kExportCalendar}},
    };
  }();
  static const Lines kNone;
  auto found = kLines.find(view);
  return found == kLines.end() ? kNone : found->second;
}

}  // namespace

std::vector<ContextMenuItem> ListContextMenuItems(ViewKind view, bool hasSelection) {
  std::vector<ContextMenuItem> items;
  for (const MenuLine& line : LinesOf(view)) {
    if (!line.command) {
      items.push_back({});
      continue;
    }
    // Without a selection Dial, EditItem and DeleteItem come out disabled while NewItem stays
    // enabled; with one, every command is enabled.
    items.push_back({line.command, ListMenuText(line.word), hasSelection || !line.onSelection});
  }
  return items;
}

}  // namespace kavlor
