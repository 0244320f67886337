#include "dialogs/edit_dialog.h"

#include <QDialog>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <optional>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/edit_contact_dialog.h"
#include "dialogs/field_rules.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/phonebook.h"
#include "shell/gui_link_ui.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/phonebook_entry.h"
#include "texts/message_texts.h"
#include "ui_dl_edit.h"
#include "views/list_window.h"

namespace kavlor {
namespace {

constexpr int kQuestionCaption = 34;
constexpr int kOverwriteQuestion = 39;

// The entries the phone holds in `memory`, so that a new entry written from
// the local list takes no used position unasked: the phone list's when it
// saw the whole memory, else read now. None when the phone cannot tell
// (not connected, the read refused or cut short); nothing is written then.
std::optional<EntryList> PhoneHeldEntries(MainWindow& window, int memory) {
  const AppState& state = window.State();
  const MemoryStatus& status = state.Memories.Status[static_cast<size_t>(memory)];
  EntryList held;
  if (state.PhonePhonebook && status.Read && status.Total > 0 && status.SeenUpTo >= status.Total) {
    for (const PhonebookEntry& entry : *state.PhonePhonebook) {
      if (entry.Memory == memory) held.Insert(entry);
    }
    return held;
  }
  PhoneLink& link = window.Parts().link;
  if (!link.EnsureConnected()) return std::nullopt;
  // Read aside: the phone list and what it says of the memory stay as they are.
  PhoneMemories seen = state.Memories;
  window.ShowBusy();
  const ReadOutcome read = ReadPhonebookMemory(link, held, memory, seen);
  window.HideBusy();
  window.RefreshStatusBar();
  const MemoryStatus& after = seen.Status[static_cast<size_t>(memory)];
  if (ReadSucceeded(read) && after.SeenUpTo >= after.Total) return held;
  window.Parts().linkUi.ShowError(
      Utf8ToCp1250("Nepodařilo se zjistit, které pozice telefon obsadil; položka zůstává jen v "
                   "lokálním seznamu."));
  return std::nullopt;
}

}  // namespace

bool RunEntryDialog(MainWindow& window, const EntryEdit& edit) {
  AppState& state = window.State();
  EntryList* list = state.EntryListOf(edit.List);
  if (!list) return false;
  if (edit.Position && *edit.Position >= list->size()) return false;
  PhonebookEntry entry;
  entry.Memory = kMemorySM;
  entry.Name = edit.Name;
  entry.Number = edit.Number;
  if (edit.Position) entry = (*list)[*edit.Position];
  const PhonebookEntry original = entry;

  QDialog dialog(&window);
  Ui::EditDialog form;
  BuildDialog(dialog, form);
  AcceptTelephoneNumber(form.entryNumber);
  AcceptIndex(form.entryIndex);
  for (int memory : kEntryMemories) {
    form.entryMemory->addItem(ToQString(MessageText(Memory(memory).NameText)), memory);
  }
  form.entryName->setText(ToQString(entry.Name.substr(0, kMaxEntryText)));
  form.entryNumber->setText(ToQString(entry.Number.substr(0, kMaxEntryText)));
  if (edit.Position) form.entryIndex->setText(QString::number(entry.Index));
  form.entryVip->setChecked(entry.Vip);
  const int shown = form.entryMemory->findData(static_cast<int>(entry.Memory));
  form.entryMemory->setCurrentIndex(shown >= 0 ? shown : 1);

  // An index above what a memory holds is told before the dialog closes.
  QObject::disconnect(form.buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(form.buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (TypedIndex(form.entryIndex->text()) == 0) {
      window.Parts().linkUi.ShowError(IndexRangeText());
      form.entryIndex->setFocus();
      return;
    }
    dialog.accept();
  });
  if (dialog.exec() != QDialog::Accepted) return false;

  const std::optional<int> typed = TypedIndex(form.entryIndex->text());
  const int memory = form.entryMemory->currentData().toInt();
  const bool phoneList = edit.List == ItemList::PhonePhonebook;
  // Written from the local list: the phone's positions are taken too.
  const bool toPhone = edit.WriteToPhone && !phoneList;
  const std::optional<EntryList> phoneHeld =
      toPhone ? PhoneHeldEntries(window, memory) : std::nullopt;
  EntryList taken = *list;
  if (phoneHeld) taken.InsertAll({phoneHeld->begin(), phoneHeld->end()});
  // Without a typed index the first free one; the entry's own place counts as free.
  int index = typed ? *typed : taken.FirstFreeIndex(memory);
  if (!typed && edit.Position && memory == original.Memory) {
    index = std::min(index, static_cast<int>(original.Index));
  }
  const bool moved = !edit.Position || index != original.Index || memory != original.Memory;
  int other = moved ? list->FindEntry(memory, index) : -1;
  if (edit.Position && other == static_cast<int>(*edit.Position)) other = -1;
  const bool phoneOther = moved && phoneHeld && phoneHeld->FindEntry(memory, index) >= 0;
  if ((other >= 0 || phoneOther) &&
      window.AskUser(MessageText(kQuestionCaption), MessageText(kOverwriteQuestion)) != kButtonOk) {
    return false;
  }
  entry.Name = ToText(form.entryName->text()).substr(0, kMaxEntryText);
  entry.Number = ToText(form.entryNumber->text()).substr(0, kMaxEntryText);
  entry.Memory = static_cast<uint8_t>(memory);
  entry.Index = static_cast<int16_t>(index);
  entry.Vip = form.entryVip->isChecked();
  entry.Changed = true;

  // The phone list shows what the phone holds: it changes only after the
  // phone took the entry, and the old copy leaves it only once the phone
  // deleted it. The local list keeps what was typed whatever the phone says.
  bool written = false;
  bool oldGone = true;
  auto write = [&] {
    PhoneLink& link = window.Parts().link;
    if (!link.EnsureConnected()) return;
    window.ShowBusy();
    written = WriteOneEntry(link, entry);
    if (written && edit.Position && moved) {
      oldGone = DeleteOneEntry(link, original.Memory, original.Index);
    }
    window.HideBusy();
    window.RefreshStatusBar();
  };
  if (edit.WriteToPhone && phoneList) {
    write();
    if (!written) return false;  // the write told why
    if (edit.Position && moved && oldGone) {
      DropEmptiedEntry(*list, state.Memories, original.Memory, original.Index);
    }
    PutTakenEntry(*list, state.Memories, entry);
  } else {
    std::optional<size_t> position = edit.Position;
    if (other >= 0) {
      list->Remove(static_cast<size_t>(other));
      if (position && static_cast<size_t>(other) < *position) --*position;
    }
    if (position) list->Remove(*position);
    list->Insert(entry);
  }
  if (edit.Position && entry.Number != original.Number) {
    CarryNumberToContacts(window, original.Number, entry.Number, entry.Vip);
  }
  if (edit.List == ItemList::LocalPhonebook && state.Local) {
    state.Local->Counts = state.Local->Entries.CountByMemory();
  }
  state.ClearSelection();
  window.List()->Refresh();
  window.RepaintChildren();
  if (toPhone && phoneHeld) {
    write();
    // The phone list, when it shows the memory read, learns of what the
    // phone took in its place.
    if (written && state.PhonePhonebook &&
        state.Memories.Status[static_cast<size_t>(memory)].Read) {
      PutTakenEntry(*state.PhonePhonebook, state.Memories, entry);
      window.List()->Refresh();
    }
  }
  return true;
}

}  // namespace kavlor
