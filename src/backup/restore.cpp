// Restoring the phone from a backup: compare, write only the differences,
// read back and compare again.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <system_error>

#include "backup/backup.h"
#include "encoding/phone_text.h"
#include "link/phone_link.h"
#include "services/cards_calendar.h"
#include "services/objects.h"
#include "services/phonebook.h"
#include "services/security.h"
#include "storage/atomic_file.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "storage/vcalendar.h"
#include "storage/vcard.h"

namespace kavlor {
namespace {

// The phonebook kind writes these memories; AD belongs to the cards.
constexpr int kWritableMemories[] = {kMemoryFD, kMemorySM, kMemoryME, kMemoryON};

// Makes one line of a text for a label. The three dots come on top of the length: 45 characters
// cut at 40 give 43.
Text Shortened(Text text, size_t length) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  if (text.size() > length) text = text.substr(0, length) + "...";
  return text;
}

// The form "<code> <index>" is relied on elsewhere: WritePhonebook picks entries by the prefix and
// reads the index from the rest, and the card functions cut three characters for "AD ".
Text EntryKey(const PhonebookEntry& e) {
  return Text(MemoryCode(e.Memory)) + " " + IntToText(e.Index);
}
Text EntryLabel(const PhonebookEntry& e) {
  return e.Name + (e.Vip ? " !" : "") + "  " + e.Number;
}

// Compares two keyed sets of items: the backup's and the phone's.
template <class Item>
void DiffMaps(KindDiff& diff, const std::map<Text, Item>& backup, const std::map<Text, Item>& phone,
              const std::function<bool(const Item&, const Item&)>& equal,
              const std::function<Text(const Item&)>& label) {
  // The backup is the goal and the phone is what changes: with keys 1 and 2 in the backup and 2
  // and 3 on the phone, 1 is added, 2 is compared and 3 is deleted.
  for (const auto& [key, item] : backup) {
    auto found = phone.find(key);
    if (found == phone.end()) {
      diff.Put(DiffOp::Add, key, label(item));
    } else if (!equal(item, found->second)) {
      diff.Put(DiffOp::Change, key, label(item));
    }
  }
  // What is to be deleted exists on the phone alone, so its label comes from the phone's item.
  for (const auto& [key, item] : phone) {
    if (!backup.contains(key)) diff.Put(DiffOp::Delete, key, label(item));
  }
}

// The entries of the memories the backup holds, AD (the cards) aside.
std::map<Text, PhonebookEntry> MemoryEntries(const EntryList& list, MemorySet memories) {
  std::map<Text, PhonebookEntry> entries;
  for (const PhonebookEntry& e : list) {
    // Both sides are filtered by the backup's memories. Without that, entries of a memory the
    // backup does not hold would look like ones to delete.
    if (e.Memory != kMemoryAD && MemoryInSet(memories, e.Memory)) entries.emplace(EntryKey(e), e);
  }
  return entries;
}

// Points into data.CardObjects, so it holds as long as that vector is not changed. Null means that
// the backup has the card from the contacts table alone.
const SlotObject* CardObject(const PhoneBackup& data, int slot) {
  auto found = std::find_if(data.CardObjects.begin(), data.CardObjects.end(),
                            [&](const SlotObject& card) { return card.Slot == slot; });
  return found == data.CardObjects.end() ? nullptr : &*found;
}

std::map<Text, Contact> CardsByIndex(const ContactList& cards) {
  std::map<Text, Contact> map;
  // The same key as EntryKey gives an AD entry; WriteCardRecords matches one against the other. Of
  // two cards with one index the first stays.
  for (const Contact& c : cards) map.emplace("AD " + IntToText(c.Index), c);
  return map;
}

std::string CardText(const Contact& c) {
  std::string text;
  WriteVCard(c, text);
  return text;
}

// The text each entry goes to the phone as.
std::map<Text, std::string> CalendarTexts(const CalendarList& calendar) {
  // The writer is handed a copy, so the caller's list stays as it is while the loop runs over it.
  CalendarList copy = calendar;
  std::map<Text, std::string> texts;
  for (const CalendarEntry& entry : calendar) {
    std::string text;
    WriteVCalendar(entry.Index, text, copy);
    texts.emplace(IntToText(entry.Index), text);
  }
  return texts;
}

std::map<Text, SlotObject> BySlot(const std::vector<SlotObject>& objects) {
  std::map<Text, SlotObject> map;
  for (const SlotObject& o : objects) map.emplace(IntToText(o.Slot), o);
  return map;
}

std::map<Text, NetworkEntry> ByPosition(const NetworkList& list) {
  std::map<Text, NetworkEntry> map;
  // The Status field serves as the place in the list here, so two lists are compared place by
  // place and a changed order shows as changes.
  for (const NetworkEntry& e : list) map.emplace(IntToText(e.Status), e);
  return map;
}

// Names a place, not a message: when the backup and the phone hold different messages at the same
// index, one diff has an Add and a Delete with the same key.
Text MessageKey(const ReceivedMessage& m) {
  return Text(SmsMemoryCode(m.Memory)) + " " + IntToText(m.Index);
}
Text MessageLabel(const ReceivedMessage& m) {
  return Text(MessageStatusName(m.Status)) + "  " + m.Address + "  " + Shortened(m.Body, 40);
}

// Stored parts match by memory and PDU; a match in another status changes.
struct SmsMatch {
  // Pointers into the two lists given to MatchMessages, which have to outlive the match. Add and
  // Change point into the backup, Delete into the phone's list.
  std::vector<const ReceivedMessage*> Add, Change, Delete;
  // Runs in step with Change: the same position in both gives the two sides of one pair.
  std::vector<const ReceivedMessage*> ChangedOnPhone;  // the phone's part of each change
};
SmsMatch MatchMessages(const SmsList& backup, const SmsList& phone) {
  SmsMatch match;
  std::vector<bool> used(phone.Size(), false);
  std::vector<const ReceivedMessage*> unmatched;
  // A part of the phone that is already paired is passed over, so equal messages pair one to one:
  // two copies in the backup and one on the phone give one pair and one Add.
  auto find = [&](const ReceivedMessage& m, bool sameStatus) -> int {
    for (size_t i = 0; i < phone.Size(); ++i) {
      const ReceivedMessage& p = phone[i];
      if (!used[i] && p.Memory == m.Memory && p.Pdu == m.Pdu &&
          (!sameStatus || p.Status == m.Status))
        return static_cast<int>(i);
    }
    return -1;
  };
  // Exact matches are taken first. If the backup holds a message both unread and read and the
  // phone has the read one, a single pass could spend the phone's part on the unread copy and then
  // store the read one again.
  for (const ReceivedMessage& m : backup) {
    const int same = find(m, true);
    if (same >= 0) {
      used[static_cast<size_t>(same)] = true;
    } else {
      unmatched.push_back(&m);
    }
  }
  for (const ReceivedMessage* m : unmatched) {
    const int other = find(*m, false);
    if (other >= 0) {
      used[static_cast<size_t>(other)] = true;
      match.Change.push_back(m);
      match.ChangedOnPhone.push_back(&phone[static_cast<size_t>(other)]);
    } else {
      match.Add.push_back(m);
    }
  }
  // What no part of the backup has claimed is on the phone alone.
  for (size_t i = 0; i < phone.Size(); ++i) {
    if (!used[i]) match.Delete.push_back(&phone[i]);
  }
  return match;
}

// Runs a write; when it fails because the phone waits for a code, asks for
// it and tries again (the send command's retry).
bool WithCodeRetry(PhoneLink& link, BackupObserver& observer, const std::function<bool()>& write) {
  // The write may run more than once, so what it captures has to be fit for another run.
  return WriteWithCode(link, write, [&](int state) { return observer.EnterCode(link, state); });
}

// Writes one kind's differences; the keys of items whose write failed.
class KindRestorer {
 public:
  // Keeps references to the link, the session and the observer, so these have to outlive the
  // restorer.
  KindRestorer(PhoneLink& link, RestoreSession& session, BackupObserver& observer)
      : link_(link), session_(session), observer_(observer), objects_(link) {}

  std::set<Text> Write(BackupKind kind) {
    // Emptied for each kind, as keys of different kinds can be equal: "3" is a calendar entry as
    // well as a logo slot.
    failed_.clear();
    const KindDiff& diff = session_.Diffs[static_cast<size_t>(kind)];
    switch (kind) {
      case BackupKind::Phonebook:
        WritePhonebook(diff);
        break;
      case BackupKind::Cards:
        WriteCards(diff);
        break;
      case BackupKind::Sms:
        WriteMessages();
        break;
      case BackupKind::Calendar:
        WriteCalendar(diff);
        break;
      case BackupKind::Logos:
        WriteSlots(kObjectBmp, diff, session_.Backup.Logos);
        break;
      case BackupKind::Melodies:
        WriteSlots(kObjectMid, diff, session_.Backup.Melodies);
        break;
      case BackupKind::Operators:
        WriteOperators(diff);
        break;
      // DiffKind finds no differences for these two, so there is nothing to write.
      case BackupKind::Calls:
      case BackupKind::Info:
        break;
    }
    return failed_;
  }

 private:
  // For writers that report one result for many items. Marking too many does no harm to the
  // report: ApplyRestore looks at these keys just for items that still differ after the read-back.
  void FailAll(const KindDiff& diff, const std::function<bool(const DiffItem&)>& which) {
    for (const DiffItem& item : diff.Items) {
      if (which(item)) failed_.insert(item.Key);
    }
  }

  void WritePhonebook(const KindDiff& diff) {
    for (int memory : kWritableMemories) {
      // The space belongs to the prefix, so that a code cannot match the beginning of a longer
      // one.
      const Text prefix = Text(MemoryCode(memory)) + " ";
      std::set<Text> writes;
      std::vector<int> deletes;
      for (const DiffItem& item : diff.Items) {
        if (!item.Key.starts_with(prefix)) continue;
        if (item.Op == DiffOp::Delete) {
          deletes.push_back(TextToInt(item.Key.substr(prefix.size())).value_or(0));
        } else {
          writes.insert(item.Key);
        }
      }
      // A memory without differences is not touched.
      if (writes.empty() && deletes.empty()) continue;
      EntryList list(EntryOrder::ByMemory);
      for (PhonebookEntry e : session_.Backup.Phonebook) {
        if (e.Memory != memory) continue;
        // The unchanged entries go into the list too: they show the writer which positions are
        // still taken, while OnlyChanged keeps them from being sent.
        e.Changed = writes.contains(EntryKey(e));
        list.Insert(std::move(e));
      }
      // A count of entries, not the highest position in use.
      int used = 0;
      for (const PhonebookEntry& e : session_.Phone.Phonebook) used += e.Memory == memory ? 1 : 0;
      // The phone was read whole: its positions without an entry of the
      // backup may go. The writer empties those up to the used count.
      PhoneMemories memories;
      MemoryStatus& status = memories.Status[static_cast<size_t>(memory)];
      status.Read = true;
      status.SeenUpTo = kMaxPhoneIndex;
      PhonebookWriteOptions options;
      options.OnlyChanged = true;
      options.DeleteUnseen = true;
      bool ok = WithCodeRetry(link_, observer_, [&] {
        return WritePhonebookMemory(link_, list, memory, options, memories).Ok;
      });
      // Positions above the count are left for this loop. With entries at 1, 2 and 9 the count is
      // 3, so deleting 2 is the writer's work and 9 is deleted here.
      for (int index : deletes) {
        if (index > used && !DeleteOneEntry(link_, memory, index)) ok = false;
      }
      // The result covers the whole memory, so its items are marked together.
      if (!ok) FailAll(diff, [&](const DiffItem& item) { return item.Key.starts_with(prefix); });
      // With a silent phone the other memories would fail too; ApplyRestore sees the same flag and
      // ends the restore.
      if (link_.TimeoutSeen) return;
    }
  }

  void WriteCards(const KindDiff& diff) {
    // A card of the backup's card files goes back as the bytes it was read
    // as; one of the contacts table alone is made from its record.
    KindDiff fromRecords;
    for (const DiffItem& item : diff.Items) {
      // Skips "AD " and reads the slot.
      const int slot = TextToInt(item.Key.substr(3)).value_or(0);
      const SlotObject* card = CardObject(session_.Backup, slot);
      // Deletions wait for WriteCardRecords along with the cards that have no bytes of their own.
      if (item.Op == DiffOp::Delete || card == nullptr) {
        fromRecords.Items.push_back(item);
      } else if (WithCodeRetry(link_, observer_, [&] {
                   return objects_.WriteObject(kObjectVcf, slot, card->Bytes) > 0;
                 })) {
        continue;
      } else {
        failed_.insert(item.Key);
      }
      // Leaves before the records are tried. Items not reached are not marked as failed, but
      // ApplyRestore compares nothing after a timeout.
      if (link_.TimeoutSeen) return;
    }
    WriteCardRecords(fromRecords);
  }

  void WriteCardRecords(const KindDiff& diff) {
    // The writer builds each card from its record in a contacts table: a
    // table of the backup's cards, made for the restore.
    // A private folder of its own: a name in the shared temporary folder
    // could be taken by a link to somebody's file.
    const std::string folder = MakeTemporaryFolder("kavlor-restore-");
    // Nothing has been sent from the records yet, so the items given here count as failed,
    // deletions included.
    if (folder.empty()) {
      FailAll(diff, [](const DiffItem&) { return true; });
      return;
    }
    // Removes the folder on every way out. Declared before the table's objects, it is destroyed
    // after them, so the folder goes last.
    const struct Removed {
      std::string folder;
      ~Removed() { RemoveOwnFolder(folder); }
    } removed{folder};
    const std::string table = folder + "KARTY.DBF";
    ContactList cards = OpenContactList(table, true);
    for (Contact c : session_.Backup.Cards) {
      // The number belongs to the table the card was read from and means nothing in the new one.
      c.RecordNo = -1;
      cards.Insert(std::move(c));
    }
    // No cards is not an error: a restore may consist of deletions alone, and then there is no
    // table to save.
    if (cards.Error() != 0 || (!cards.empty() && !SaveContacts(cards))) {
      FailAll(diff, [](const DiffItem&) { return true; });
      return;
    }
    ContactFileIndex records = BuildContactFileIndex(table);
    EntryList list(EntryOrder::ByMemory);
    ContactsToEntries(cards, list);
    bool anyWrite = false;
    for (size_t i = 0; i < list.size(); ++i) {
      // The list holds the backup's cards in full, also those WriteCards has already sent as
      // bytes; the mark limits the writing to the items of this diff.
      const bool write =
          std::any_of(diff.Items.begin(), diff.Items.end(), [&](const DiffItem& item) {
            return item.Op != DiffOp::Delete && item.Key == EntryKey(list[i]);
          });
      list.At(i).Changed = write;
      anyWrite = anyWrite || write;
    }
    // With deletions alone the writer is not started.
    if (anyWrite) {
      PhoneMemories memories;
      const bool ok = WithCodeRetry(link_, observer_, [&] {
        const CardsWritten written =
            WriteCardsMemory(objects_, list, true, records, std::nullopt, memories);
        // A skipped card counts against the run just as a failed one does.
        return written.Failed == 0 && written.Skipped.empty();
      });
      if (!ok) {
        // Which cards did not go: those still marked.
        for (const PhonebookEntry& e : list) {
          if (e.Changed) failed_.insert(EntryKey(e));
        }
      }
    }
    // Deletions are sent one by one, whether or not the writing before them succeeded.
    for (const DiffItem& item : diff.Items) {
      if (item.Op != DiffOp::Delete) continue;
      if (!DeleteCard(objects_, TextToInt(item.Key.substr(3)).value_or(0)))
        failed_.insert(item.Key);
    }
  }

  void WriteMessages() {
    // Matched anew because the diff keeps just keys and labels, while storing needs the PDU and
    // the status. DiffKind uses the same function, so what was shown is what is written.
    const SmsMatch match = MatchMessages(session_.Backup.Messages, session_.Phone.Messages);
    // Deleting comes first, so that places are free before anything is stored.
    for (const ReceivedMessage* m : match.Delete) {
      if (!DeleteSms(link_, m->Memory, m->Index)) failed_.insert(MessageKey(*m));
    }
    std::vector<const ReceivedMessage*> stores = match.Add;
    for (size_t i = 0; i < match.Change.size(); ++i) {
      const ReceivedMessage* old = match.ChangedOnPhone[i];
      // A change is a deletion followed by a store. If the deletion fails the backup's part is not
      // stored, or the phone would hold the message twice.
      if (DeleteSms(link_, old->Memory, old->Index)) {
        stores.push_back(match.Change[i]);
      } else {
        failed_.insert(MessageKey(*match.Change[i]));
      }
    }
    // In the order of their indexes, so that an empty phone gives each part
    // the index it had.
    std::sort(stores.begin(), stores.end(), [](const ReceivedMessage* a, const ReceivedMessage* b) {
      // By memory first, then by index within it.
      return std::tie(a->Memory, a->Index) < std::tie(b->Memory, b->Index);
    });
    for (const ReceivedMessage* m : stores) {
      if (link_.TimeoutSeen) return;
      if (!StoreSmsPdu(link_, m->Memory, m->Status, m->Pdu)) failed_.insert(MessageKey(*m));
    }
  }

  void WriteCalendar(const KindDiff& diff) {
    // A copy: the session's backup has to stay unmarked and whole, as the read-back is compared
    // with it.
    std::optional<CalendarList> list = session_.Backup.Calendar;
    std::set<Text> writes;
    for (const DiffItem& item : diff.Items) {
      if (item.Op != DiffOp::Delete) writes.insert(item.Key);
    }
    std::vector<CalendarEntry> entries(list->begin(), list->end());
    // The mark comes from the diff alone; entries that are equal stay in the list without it.
    for (CalendarEntry& e : entries) e.Changed = writes.contains(IntToText(e.Index));
    list->Clear();
    for (CalendarEntry& e : entries) list->Insert(std::move(e));
    // Only the phone's own entries may be emptied; objects the program
    // cannot read stay.
    for (const CalendarEntry& e : session_.Phone.Calendar) list->PhoneSlots.insert(e.Index);
    list->ForeignSlots = session_.Phone.Calendar.ForeignSlots;
    const CalendarWritten written = WriteAllCalendar(objects_, list);
    // The writer tells how many failed but not which, so the whole kind is marked.
    if (written.Failed > 0) FailAll(diff, [](const DiffItem&) { return true; });
  }

  void WriteSlots(int type, const KindDiff& diff, const std::vector<SlotObject>& objects) {
    const std::map<Text, SlotObject> bySlot = BySlot(objects);
    for (const DiffItem& item : diff.Items) {
      const int slot = TextToInt(item.Key).value_or(0);
      bool ok = false;
      if (item.Op == DiffOp::Delete) {
        // Empty content deletes the object. A byte count says nothing about success then, so the
        // link's last answer decides.
        objects_.WriteObject(type, slot, {});
        ok = link_.LastOk;
      } else {
        // The key is sure to be there: an Add or a Change comes from the backup's own slots.
        std::string bytes = bySlot.at(item.Key).Bytes;
        // A melody goes as the melody window sends it: cleaned, or not at all.
        if (type == kObjectMid) bytes = CleanMelodyCopy(bytes);
        // A melody that is empty after cleaning is not sent and counts as failed.
        ok = !bytes.empty() && objects_.WriteObject(type, slot, bytes) > 0;
      }
      if (!ok) failed_.insert(item.Key);
      // A stop takes effect between two objects. Slots not reached are not marked as failed, so
      // ApplyRestore counts them as unequal rather than refused.
      if (link_.TimeoutSeen || observer_.StopRequested()) return;
    }
  }

  void WriteOperators(const KindDiff& diff) {
    NetworkLists lists;
    // The backup's list is handed over whole, not just its differences, which is why one answer
    // stands for the items together.
    lists.Preferred = session_.Backup.Operators;
    WritePreferredOperators(link_, lists);
    if (!link_.LastOk) FailAll(diff, [](const DiffItem&) { return true; });
  }

  PhoneLink& link_;
  RestoreSession& session_;
  BackupObserver& observer_;
  PhoneObjects objects_;
  std::set<Text> failed_;
};

// A plain phone's listing (AT+CMGL) marks the unread messages it lists as
// read, the read-back's too: they are stored unread once more. The parts
// that could not be are returned.
std::vector<DiffItem> StoreUnreadAgain(PhoneLink& link, const SmsList& listed) {
  std::vector<DiffItem> lost;
  for (const ReceivedMessage& m : listed) {
    // Status 0 is unread; the others lose nothing by being listed.
    if (m.Status != 0) continue;
    // The store is tried after a successful deletion alone, so that no second copy comes to be.
    if (!DeleteSms(link, m.Memory, m.Index) || !StoreSmsPdu(link, m.Memory, m.Status, m.Pdu)) {
      lost.push_back({DiffOp::Change, MessageKey(m), MessageLabel(m)});
    }
  }
  return lost;
}

}  // namespace

// Keeps the three counters in step with Items. WriteCards fills a diff without it, which works
// because Items is the one part read there.
void KindDiff::Put(DiffOp op, Text key, Text label) {
  (op == DiffOp::Add ? Add : op == DiffOp::Change ? Change : Delete) += 1;
  Items.push_back({op, std::move(key), std::move(label)});
}

bool RestoreSession::NothingToDo() const {
  return std::all_of(Diffs.begin(), Diffs.end(), [](const KindDiff& d) { return d.Empty(); });
}

bool RestoreReport::Ok() const {
  // These cases veto the result by themselves: the counts of the kinds may be zero simply because
  // nothing was compared.
  if (UndoFailed || Stopped || PhoneSilent) return false;
  return std::all_of(Kinds.begin(), Kinds.end(),
                     [](const KindOutcome& k) { return k.Refused == 0 && k.Unequal == 0; });
}

// Used twice: to plan the restore and, on the phone as read back, to check it. An empty diff means
// that the phone matches the backup.
KindDiff DiffKind(BackupKind kind, const PhoneBackup& backup, const PhoneBackup& phone) {
  KindDiff diff;
  switch (kind) {
    case BackupKind::Phonebook:
      // The phone chooses the number type itself: it is not compared.
      DiffMaps<PhonebookEntry>(
          diff, MemoryEntries(backup.Phonebook, backup.PhonebookMemories),
          MemoryEntries(phone.Phonebook, backup.PhonebookMemories),
          [](const PhonebookEntry& a, const PhonebookEntry& b) {
            // Names are compared in the form in which they go to the phone, so a difference that
            // this form does not carry is not written again and again.
            return TextForPhone(a.Name, a.PhoneName) == TextForPhone(b.Name, b.PhoneName) &&
                   a.Number == b.Number && a.Vip == b.Vip;
          },
          EntryLabel);
      break;
    case BackupKind::Cards:
      DiffMaps<Contact>(
          diff, CardsByIndex(backup.Cards), CardsByIndex(phone.Cards),
          [&](const Contact& a, const Contact& b) {
            // Follows the choice WriteCards makes: bytes against bytes where the backup has the
            // card's object, otherwise the card texts built from both records.
            return CardObject(backup, a.Index) != nullptr
                       ? CardBytes(backup, a) == CardBytes(phone, b)
                       : CardText(a) == CardText(b);
          },
          [](const Contact& c) {
            // Turned into a phonebook entry so that a card's label looks like that of the other
            // memories.
            EntryList entry;
            ContactList one;
            one.Insert(c);
            ContactsToEntries(one, entry);
            return EntryLabel(entry[0]);
          });
      break;
    case BackupKind::Sms: {
      const SmsMatch match = MatchMessages(backup.Messages, phone.Messages);
      for (const ReceivedMessage* m : match.Add)
        diff.Put(DiffOp::Add, MessageKey(*m), MessageLabel(*m));
      for (const ReceivedMessage* m : match.Change)
        diff.Put(DiffOp::Change, MessageKey(*m), MessageLabel(*m));
      for (const ReceivedMessage* m : match.Delete)
        diff.Put(DiffOp::Delete, MessageKey(*m), MessageLabel(*m));
      break;
    }
    case BackupKind::Calendar: {
      const auto backupTexts = CalendarTexts(backup.Calendar);
      const auto phoneTexts = CalendarTexts(phone.Calendar);
      std::map<Text, Text> labels;
      // The backup comes second and overwrites, so added and changed entries show the backup's
      // text; deleted ones are left with the phone's.
      for (const CalendarList* list : {&phone.Calendar, &backup.Calendar}) {
        for (const CalendarEntry& e : *list) {
          labels[IntToText(e.Index)] = StampDisplay(e.Start) + "  " + Shortened(e.Description, 40);
        }
      }
      DiffMaps<std::string>(
          diff, backupTexts, phoneTexts,
          [](const std::string& a, const std::string& b) { return a == b; },
          [](const std::string&) { return Text(); });
      // Filled in afterwards, because DiffMaps sees just the texts and not the entries.
      for (DiffItem& item : diff.Items) item.Label = labels[item.Key];
      break;
    }
    case BackupKind::Logos:
    case BackupKind::Melodies: {
      const bool logos = kind == BackupKind::Logos;
      DiffMaps<SlotObject>(
          diff, BySlot(logos ? backup.Logos : backup.Melodies),
          BySlot(logos ? phone.Logos : phone.Melodies),
          [](const SlotObject& a, const SlotObject& b) { return a.Bytes == b.Bytes; },
          [](const SlotObject& o) {
            return IntToText(static_cast<int32_t>(o.Bytes.size())) + " B";
          });
      break;
    }
    case BackupKind::Operators:
      DiffMaps<NetworkEntry>(
          diff, ByPosition(backup.Operators), ByPosition(phone.Operators),
          [](const NetworkEntry& a, const NetworkEntry& b) { return a.Code == b.Code; },
          [](const NetworkEntry& e) { return IntToText(e.Code) + "  " + e.Name; });
      break;
    case BackupKind::Calls:
    case BackupKind::Info:
      break;
  }
  return diff;
}

std::optional<RestoreSession> PrepareRestore(PhoneLink& link, KindSet kinds,
                                             const BackupPlace& place, BackupObserver& observer,
                                             const Settings& settings, std::string& error,
                                             BackupProof* proof) {
  kinds &= RestorableKinds();
  // The cards come with the phonebook's contacts table as well as with the
  // vCard files; either restores memory AD.
  const KindSet cardKinds = KindBit(BackupKind::Phonebook) | KindBit(BackupKind::Cards);
  // Asking for either one brings in both, so the contacts table is loaded even when just the cards
  // are wanted.
  if ((kinds & cardKinds) != 0) kinds |= cardKinds;
  BackupProof own;
  // From the caller's proof only this flag goes in; the rest is filled afresh.
  if (proof) own.AcceptChanged = proof->AcceptChanged;
  std::optional<PhoneBackup> backup = LoadBackup(place, kinds, error, &own);
  // Copied before the failure return, so that the caller has the proof also when the backup was
  // not loaded, and before it is moved into the session.
  if (proof) *proof = own;
  if (!backup) return std::nullopt;
  RestoreSession session;
  session.Proof = std::move(own);
  const bool cardsHeld = HasKind(backup->Kinds, BackupKind::Cards) ||
                         (HasKind(backup->Kinds, BackupKind::Phonebook) &&
                          MemoryInSet(backup->PhonebookMemories, kMemoryAD));
  // Cards are taken out here and put back below by what the backup really holds: one with a
  // phonebook that includes AD but without card files still restores the cards.
  session.Kinds = kinds & backup->Kinds & static_cast<KindSet>(~KindBit(BackupKind::Cards));
  if ((kinds & cardKinds) != 0 && cardsHeld) session.Kinds |= KindBit(BackupKind::Cards);
  // Moved last: the kinds above are worked out from the backup while it is still in place.
  session.Backup = std::move(*backup);
  ReadPhone(link, session.Kinds, session.Phone, session.PhoneRead, observer, settings);
  for (int k = 0; k < kBackupKindCount; ++k) {
    const BackupKind kind = KindAt(k);
    if (!HasKind(session.Kinds, kind)) continue;
    // From a partial read, entries that were merely not read would look missing. The kind is
    // dropped with an empty diff, so ApplyRestore passes it by.
    if (session.PhoneRead.Kinds[static_cast<size_t>(k)].State != KindState::Complete) {
      session.Kinds &= static_cast<KindSet>(~KindBit(kind));
      continue;
    }
    session.Diffs[static_cast<size_t>(k)] = DiffKind(kind, session.Backup, session.Phone);
  }
  return session;
}

std::string UndoFolder(const BackupPlace& place, const DateTime& now) {
  // The slash at the end is needed because file names are appended directly: "/b/" and "x" give
  // "/b/x_pred_obnovou_<stamp>/".
  return place.Folder + place.FileBase + "_pred_obnovou_" + StampFormat(now) + "/";
}

RestoreReport ApplyRestore(PhoneLink& link, RestoreSession& session, const BackupPlace& undoPlace,
                           BackupObserver& observer, const Settings& settings,
                           const DateTimeSource& now) {
  RestoreReport report;
  // Leaves before the undo folder is made, so a restore without differences writes nothing to
  // disk.
  if (session.NothingToDo()) return report;
  // The phone as it was, so that this restore can itself be undone.
  report.Undo = session.PhoneRead;
  // Keeps the states and counts of the phone's read, while the files are to be those of the undo
  // folder.
  report.Undo.Files.clear();
  report.Undo.Folder = undoPlace.Folder;
  // The undo folder is the program's own: never another's or one reached
  // through a link.
  if (const int cause = MakeOwnFolder(undoPlace.Folder); cause != 0) {
    report.Undo.FailedFile = undoPlace.Folder;
    report.Undo.FailedError = cause;
    report.UndoFailed = true;
    return report;
  }
  // The undo backup has to be complete before the first write; if it fails, the phone has not been
  // changed yet.
  if (!WriteBackup(session.Phone, report.Undo, undoPlace, now)) {
    report.UndoFailed = true;
    return report;
  }
  KindRestorer restorer(link, session, observer);
  std::array<std::set<Text>, kBackupKindCount> failed;
  KindSet written = 0;
  for (int k = 0; k < kBackupKindCount; ++k) {
    const BackupKind kind = KindAt(k);
    if (session.Diffs[static_cast<size_t>(k)].Empty()) continue;
    observer.Progress({kind, 0, 0, Text(), 0, 1});
    // Cleared so that the flag tells about this kind and not about an earlier read or write.
    link.TimeoutSeen = false;
    failed[static_cast<size_t>(k)] = restorer.Write(kind);
    // Counted as written even if items failed, so that the read-back shows what state the kind is
    // really in.
    written |= KindBit(kind);
    if (link.TimeoutSeen) report.PhoneSilent = true;
    if (observer.StopRequested()) report.Stopped = true;
    // Both cases end the writing, but a stop still goes on to the read-back below.
    if (report.PhoneSilent || report.Stopped) break;
  }
  // Without an answering phone there is nothing to compare, so the kinds get no counts.
  if (report.PhoneSilent) return report;
  // Read back what was written and compare it with the backup.
  PhoneBackup after;
  BackupReport afterRead;
  ReadPhone(link, written, after, afterRead, observer, settings);
  if (afterRead.PhoneSilent) report.PhoneSilent = true;
  std::vector<DiffItem> lost;
  // Has to follow the read-back, since that listing is what marks the messages; after.Messages
  // still holds them as they were listed.
  if (HasKind(written, BackupKind::Sms) && ListingMarksRead(link)) {
    lost = StoreUnreadAgain(link, after.Messages);
  }
  for (int k = 0; k < kBackupKindCount; ++k) {
    const BackupKind kind = KindAt(k);
    if (!HasKind(written, kind)) continue;
    KindOutcome& outcome = report.Kinds[static_cast<size_t>(k)];
    const KindDiff& asked = session.Diffs[static_cast<size_t>(k)];
    const bool readBack = afterRead.Kinds[static_cast<size_t>(k)].State == KindState::Complete;
    // If the kind could not be read back in full, everything asked for counts as left over, as
    // nothing proves that it arrived.
    const KindDiff left = readBack ? DiffKind(kind, session.Backup, after) : asked;
    // A remaining difference is refused if its write failed, and unequal if the write seemed to
    // succeed but the phone holds something else.
    for (const DiffItem& item : left.Items) {
      (failed[static_cast<size_t>(k)].contains(item.Key) ? outcome.Refused : outcome.Unequal) += 1;
      outcome.Left.push_back(item);
    }
    if (kind == BackupKind::Sms) {
      // Added on top of the differences: these parts may have matched the backup when they were
      // read back.
      outcome.Refused += static_cast<int>(lost.size());
      outcome.Left.insert(outcome.Left.end(), lost.begin(), lost.end());
    }
    // Ten asked and two left give 8. The lost unread parts need not be among those asked, so one
    // asked and three left would give -2, which is held at 0.
    outcome.Written =
        std::max(0, static_cast<int>(asked.Items.size()) - static_cast<int>(outcome.Left.size()));
  }
  return report;
}

}  // namespace kavlor
