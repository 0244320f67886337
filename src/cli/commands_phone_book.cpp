// kavlor phonebook read | write | delete: the phone's phonebook memories and
// the local phonebook file format.
#include <iomanip>
#include <ostream>
#include <sstream>

#include "cli/cli.h"
#include "cli/commands_phone.h"
#include "cli/file_rows.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/phonebook.h"
#include "services/security.h"
#include "storage/atomic_file.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "storage/vcard.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

// Decides which of Read's two lists a memory goes to, and with it the order in which its entries
// are shown.
bool IsCallList(int memory) {
  for (int m : kCallListMemories) {
    if (m == memory) return true;
  }
  return false;
}

// A memory code of the phonebook commands (not AD, whose business cards are
// objects); -1 otherwise.
int PhonebookMemory(const std::string& code) {
  // The code is taken in either letter case, so "sm" works as "SM". AD is turned into -1 here,
  // which leaves callers a single test for a negative result.
  const int memory = MemoryOfCode(UpperCaseAscii(code));
  return memory == kMemoryAD ? -1 : memory;
}

// "ON,ME,SM"; nullopt when a code is not one of them.
std::optional<std::vector<int>> ParseMemories(const std::string& list) {
  std::vector<int> memories;
  std::stringstream in(list);
  std::string code;
  // One unknown code refuses the whole list, so a typing error does not end as a shorter listing.
  // Order and repeats are kept: "SM,ME,SM" gives three memories and SM is read twice. A comma at
  // the end adds nothing: "ON," is the same as "ON".
  while (std::getline(in, code, ',')) {
    const int memory = PhonebookMemory(code);
    if (memory < 0) return std::nullopt;
    memories.push_back(memory);
  }
  if (memories.empty()) return std::nullopt;
  return memories;
}

std::string MemoryText(int memory) {
  return std::string(MemoryCode(memory));
}

// Writes only the entries: the caller opens and closes the JSON array, so that Read can put two
// lists into one. In plain text the writer is not used.
void PrintEntries(Context& context, JsonWriter& json, const EntryList& list) {
  for (const PhonebookEntry& e : list) {
    if (context.Options().json) {
      json.BeginObject()
          .Key("memory")
          .Value(MemoryCode(e.Memory))
          .Key("index")
          .Value(static_cast<int>(e.Index))
          .Key("name")
          .Value(Utf8ForDisplay(e.Name, e.PhoneName))
          .Key("number")
          .Value(Cp1250ToUtf8(e.Number))
          .Key("type")
          .Value(static_cast<int>(e.NumberType))
          .Key("vip")
          .Value(e.Vip)
          .EndObject();
    } else {
      // setw holds for one field only, but left and right stay in force, so right is restored
      // after the number; otherwise the index of the next row would be set to the left.
      context.Out() << MemoryCode(e.Memory) << std::setw(5) << e.Index << "  " << std::left
                    << std::setw(18) << Cp1250ToUtf8(e.Number) << std::right << ' '
                    << Utf8ForDisplay(e.Name, e.PhoneName) << (e.Vip ? "  (VIP)" : "") << '\n';
    }
  }
}

bool IsVcardFile(const std::string& path, const std::string& content) {
  const std::string upper = UpperCaseAscii(path);
  // Either sign is enough: the file's name or its first 11 characters, the length of
  // "BEGIN:VCARD". Shorter content, even none, is simply compared as it is.
  return upper.ends_with(".VCF") || UpperCaseAscii(content.substr(0, 11)) == "BEGIN:VCARD";
}

// The cards of a vCard file as entries of the memory, at positions 1, 2, ...
// in the file's order: the name and the first of the cell, home and work
// numbers.
void EntriesFromVcards(const std::string& content, int memory, EntryList& entries) {
  ContactList contacts;
  int index = 0;
  for (const std::string& block : VobjectBlocks(content)) {
    // The position moves on only when the card gave a contact, so one that gives none leaves no
    // gap: of three cards with the second passed over, the first gets 1 and the third 2.
    if (ContactFromVCard(contacts, index + 1, ReadVCard(block))) ++index;
  }
  EntryList cards(EntryOrder::ByMemory);
  ContactsToEntries(contacts, cards);
  // Works on a copy: the memory is changed before the entry goes into the target list, so no entry
  // is altered inside a list that is kept in order by memory.
  for (PhonebookEntry entry : cards) {
    entry.Memory = memory;
    // 145 is the type of address of an international number, 129 that of an unknown kind: a number
    // that starts "+420" gets 145, "112" gets 129.
    entry.NumberType = entry.Number.starts_with('+') ? 145 : 129;
    entries.Insert(entry);
  }
}

// Every entry as a vCard 2.1 card (FN and N the entry's name, TEL;CELL its
// number, CATEGORIES VIP for a VIP entry).
std::string RenderVcards(const EntryList& phonebook, const EntryList& calls) {
  // The cards carry neither memory nor position, so an import has to number them anew, as
  // EntriesFromVcards does. The text is in code page 1250: Read converts it to UTF-8 for standard
  // output and writes it to a file as it is.
  std::string file;
  for (const EntryList* list : {&phonebook, &calls}) {
    for (const PhonebookEntry& entry : *list) {
      Contact contact;
      contact.DisplayName = entry.Name;
      contact.Name = entry.Name;
      contact.TelCell = entry.Number;
      if (entry.Vip) contact.Category = "VIP";
      WriteVCard(contact, file, VcardFor::OtherPrograms);
    }
  }
  return file;
}

// Used in messages only. What is accepted is decided by PhonebookMemory, so this text must be kept
// in step with it.
constexpr const char* kMemoryNames = "ON, ME, FD, SM, MC, RC, DC, LD";

// Checks the options, gets the link, reads each memory into one of two lists and then makes the
// output. A memory that fails does not throw away the others: `complete` turns false, what was
// read is still given out, and the exit code tells that something is missing.
int Read(Context& context, std::vector<std::string>& args) {
  const std::string memoryList = TakeValue(args, "--memory");
  const std::string output = TakeValue(args, "--output");
  const std::string format = TakeValue(args, "--format");
  if (const int usage = Leftovers(context, args)) return usage;
  if (!format.empty() && format != "csv" && format != "vcard") {
    return context.Usage("neznámý formát " + format + " (csv nebo vcard)");
  }
  const Settings& settings = context.Settings();
  std::vector<int> memories = PhonebookViewMemories(settings.NoLoadON, settings.NoLoadFD);
  if (!memoryList.empty()) {
    auto parsed = ParseMemories(memoryList);
    if (!parsed) {
      return context.Usage("neznámá paměť v " + memoryList + " (paměti: " + kMemoryNames + ")");
    }
    memories = *parsed;
  }
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  PhoneMemories book;
  book.SupportedMemories = QuerySupportedMemories(*link);
  // The query returns only the set of memories, so the link's outcome tells how it went. It is
  // taken right after the query, while it still speaks of that.
  if (!ReadDone(context, *link, link->Outcome(), "Seznam pamětí")) return kExitFailed;
  // The two lists of the program: phonebooks by memory, calls by index.
  EntryList phonebook(EntryOrder::ByMemoryCzech);
  EntryList calls(EntryOrder::ByMemoryIndex);
  bool complete = true;
  for (int memory : memories) {
    if (!MemoryInSet(book.SupportedMemories, memory)) {
      // A memory chosen by the settings is passed over silently when the phone lacks it. One the
      // user named counts as a failure, though the others are still read.
      if (!memoryList.empty()) {
        context.Err() << "Telefon nemá paměť " << MemoryText(memory) << ".\n";
        context.Fail("not_supported", "Telefon nemá paměť " + MemoryText(memory));
        complete = false;
      }
      continue;
    }
    const ReadOutcome read =
        ReadPhonebookMemory(*link, IsCallList(memory) ? calls : phonebook, memory, book,
                            ConnectionRangeBlock(*link));
    const MemoryStatus& status = book.Status[static_cast<size_t>(memory)];
    if (!ReadDone(context, *link, read, "Paměť " + MemoryText(memory))) {
      complete = false;
      // A silent phone answers no later memory either.
      if (read == ReadOutcome::NotAnswered || read == ReadOutcome::Stopped) break;
    } else if (status.SeenUpTo < status.Total) {
      // The read itself ended well but did not reach the end: SeenUpTo = 100 with Total = 250
      // leaves positions 101 to 250 unknown, so the listing counts as incomplete.
      context.Err() << "Paměť " << MemoryText(memory) << " nebyla načtena celá (pozice 1.."
                    << status.SeenUpTo << " z " << status.Total << ").\n";
      complete = false;
    }
  }
  // Cards on standard output leave no room for JSON, so the two options exclude each other here.
  // With --output they go together: the cards go to the file and the JSON array to standard
  // output.
  if (format == "vcard" && output.empty()) {
    if (context.Options().json) return context.Usage("--format vcard se s --json nekombinuje");
    context.Out() << Cp1250ToUtf8(RenderVcards(phonebook, calls));
    return complete ? kExitOk : kExitFailed;
  }
  if (!output.empty()) {
    const std::string bytes = format == "vcard"
                                  ? RenderVcards(phonebook, calls)
                                  : RenderLocalPhonebook(phonebook, NameForm::ForSpreadsheets) +
                                        RenderLocalPhonebook(calls, NameForm::ForSpreadsheets);
    if (!WriteFileAtomically(output, bytes)) {
      return context.Fail("file", Cp1250ToUtf8(MessageText(33)) + ": " + output);
    }
    if (!context.Options().json) {
      context.Out() << "Uloženo položek: " << phonebook.size() + calls.size() << " (" << output
                    << ")\n";
      return complete ? kExitOk : kExitFailed;
    }
  }
  // The writer is made in both modes because PrintEntries takes it by reference; without --json
  // nothing is written through it.
  JsonWriter json(context.Out());
  if (context.Options().json) json.BeginArray();
  PrintEntries(context, json, phonebook);
  PrintEntries(context, json, calls);
  if (context.Options().json) json.EndArray().Finish();
  return complete ? kExitOk : kExitFailed;
}

// What the phone holds in one memory, and its used count.
struct PhoneContent {
  EntryList entries{EntryOrder::ByMemoryIndex};
  int used = 0;
  int total = 0;  // the memory's size
  // Starts as a failure, so a content that was not read cannot pass for an empty memory.
  ReadOutcome outcome = ReadOutcome::NotAnswered;
};

// The entries are handed back whatever the outcome, so the caller must look at the outcome before
// it takes a missing entry for one the phone does not hold.
PhoneContent ReadMemory(PhoneLink& link, int memory) {
  PhoneMemories scratch;
  PhoneContent content;
  content.outcome =
      ReadPhonebookMemory(link, content.entries, memory, scratch, ConnectionRangeBlock(link));
  content.used = scratch.Status[static_cast<size_t>(memory)].Used;
  content.total = scratch.Status[static_cast<size_t>(memory)].Total;
  return content;
}

bool SameEntry(const PhonebookEntry& a, const PhonebookEntry& b) {
  // Names are compared in the form TextForPhone gives, not as they are stored. The number type is
  // not compared, and neither is the position: the callers have already paired the two entries by
  // memory and index.
  return TextForPhone(a.Name, a.PhoneName) == TextForPhone(b.Name, b.PhoneName) &&
         a.Number == b.Number && a.Vip == b.Vip;
}

// Entries of the memory that differ from what the phone holds are marked
// changed.
void MarkChanged(const EntryList& phone, EntryList& entries, int memory) {
  // The mark is set both ways, so an entry equal to the phone's loses a mark it had. Entries of
  // other memories keep theirs. With --only-changed, CheckNames relies on these marks.
  for (size_t i = 0; i < entries.size(); ++i) {
    PhonebookEntry& entry = entries.At(i);
    if (entry.Memory != memory) continue;
    const int at = phone.FindEntry(memory, entry.Index);
    entry.Changed = at < 0 || !SameEntry(phone[static_cast<size_t>(at)], entry);
  }
}

struct PlanItem {
  char op;  // '+' added, '~' changed, '-' deleted, '!' no place for it
  PhonebookEntry entry;
};

// What a write of the file's entries does to the memory: entries it adds
// or changes, and the phone's entries it deletes (with --mirror: no entry
// of the file at their index, within the range and, sending only changes,
// within the used count). `kept` counts those it leaves without --mirror,
// `unplaced` the entries the memory has no place for, which the write
// leaves out.
struct WritePlan {
  std::vector<PlanItem> items;
  int added = 0, changed = 0, deleted = 0, kept = 0, unplaced = 0;
  int total = 0;
};

// Both ends belong to the range: 5-10 takes 5 and 10 but not 11. Without --range any index passes.
bool InRange(const PhonebookWriteOptions& options, int index) {
  return !options.RangeOn || (options.IndexMin <= index && index <= options.IndexMax);
}

// Only compares; nothing is sent. The first loop goes over the file's entries, the second over the
// phone's. With the phone holding 1 and 2, and the file 2 under another name and 3, the plan is
// '~' for 2 and '+' for 3; entry 1 is counted as kept, or gets '-' with --mirror.
WritePlan PlanWrite(const PhoneContent& phone, const EntryList& entries, int memory,
                    const PhonebookWriteOptions& options) {
  WritePlan plan;
  plan.total = phone.total;
  std::vector<bool> unplaceable(entries.size(), false);
  for (const size_t at : UnplaceableEntries(entries, memory, phone.total, options)) {
    unplaceable[at] = true;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const PhonebookEntry& entry = entries[i];
    if (entry.Memory != memory || !InRange(options, entry.Index)) continue;
    if (unplaceable[i]) {
      plan.items.push_back({'!', entry});
      ++plan.unplaced;
      continue;
    }
    const int at = phone.entries.FindEntry(memory, entry.Index);
    // An entry equal to the phone's gets no item, with or without --only-changed: the plan tells
    // what would differ afterwards, not what would be sent.
    if (at >= 0 && SameEntry(phone.entries[static_cast<size_t>(at)], entry)) continue;
    plan.items.push_back({at < 0 ? '+' : '~', entry});
    ++(at < 0 ? plan.added : plan.changed);
  }
  for (const PhonebookEntry& entry : phone.entries) {
    // With --only-changed, entries above the used count are left out of both counts: with used = 3
    // and phone entries at 1, 2 and 7, the one at 7 is neither kept nor deleted. A phone entry
    // whose index the file holds is passed over too, even if the file's entry has no place.
    const bool reached = !options.OnlyChanged || entry.Index <= phone.used;
    if (!InRange(options, entry.Index) || !reached || entries.FindEntry(memory, entry.Index) >= 0)
      continue;
    if (!options.DeleteUnseen) {
      ++plan.kept;
      continue;
    }
    plan.items.push_back({'-', entry});
    ++plan.deleted;
  }
  return plan;
}

void PrintPlan(Context& context, int memory, const WritePlan& plan) {
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject().Key("memory").Value(MemoryCode(memory));
    json.Key("add").Value(plan.added).Key("change").Value(plan.changed);
    json.Key("delete").Value(plan.deleted).Key("kept").Value(plan.kept);
    json.Key("no_place").Value(plan.unplaced).Key("total").Value(plan.total);
    json.Key("items").BeginArray();
    for (const PlanItem& item : plan.items) {
      const char* op = item.op == '+'   ? "add"
                       : item.op == '~' ? "change"
                       : item.op == '-' ? "delete"
                                        : "no_place";
      json.BeginObject().Key("op").Value(op).Key("index").Value(static_cast<int>(item.entry.Index));
      json.Key("name").Value(Utf8ForDisplay(item.entry.Name, item.entry.PhoneName));
      json.Key("number").Value(Cp1250ToUtf8(item.entry.Number)).EndObject();
    }
    json.EndArray().EndObject().Finish();
    return;
  }
  context.Out() << "Zápis do paměti " << MemoryText(memory) << " by přidal " << plan.added
                << ", změnil " << plan.changed << " a smazal " << plan.deleted << " položek";
  // Plain text mentions kept and unplaced entries only when there are some; the JSON form gives
  // these counts even when they are 0.
  if (plan.kept > 0) context.Out() << " (" << plan.kept << " ponechá, smazat je: --mirror)";
  if (plan.unplaced > 0) {
    // en: "; it would not write N for which the memory has no place (positions 1..T, each once)"
    context.Out() << "; nezapsal by " << plan.unplaced
                  << ", pro které v paměti není místo (pozice 1.." << plan.total
                  << ", každá jednou)";
  }
  context.Out() << ":\n";
  for (const PlanItem& item : plan.items) {
    context.Out() << "  " << item.op << std::setw(5) << item.entry.Index << "  " << std::left
                  << std::setw(18) << Cp1250ToUtf8(item.entry.Number) << std::right << ' '
                  << Utf8ForDisplay(item.entry.Name, item.entry.PhoneName) << '\n';
  }
  context.Out() << "Nic nebylo zapsáno.\n";
}

// The line of the file's row that gave the entry.
int LineOf(const OutsidePhonebook& file, const PhonebookEntry& entry) {
  // An entry does not know its line, so the row is found again by memory, index, name and number;
  // of two equal rows the first is given. Rows with a problem are passed over, since they did not
  // become entries. 0 means no such row, as for a vCard file, which leaves `file.Rows` empty.
  for (const LocalPhonebookRow& row : file.Rows) {
    if (row.Problem.empty() && row.Entry.Memory == entry.Memory && row.Entry.Index == entry.Index &&
        row.Entry.Name == entry.Name && row.Entry.Number == entry.Number) {
      return row.Line;
    }
  }
  return 0;
}

// Before anything is sent: names too long for the memory are refused with
// the reason, and on a phone without UCS2 the names whose letters change are
// shown (written only with --yes). Zero to go on, else the exit code.
int CheckNames(Context& context, PhoneLink& link, const EntryList& entries, int memory,
               const PhonebookWriteOptions& options, const OutsidePhonebook& file, bool yes) {
  const bool ucs2 = NamesInUcs2(link);
  int limit = 0;
  // The name length is that of the selected memory, so selecting must come first. If it fails,
  // limit stays 0, which below means unknown: no name is then refused for its length.
  if (SelectMemory(link, memory)) limit = QueryNameLength(link);
  int tooLong = 0;
  int changing = 0;
  for (const PhonebookEntry& entry : entries) {
    // Only names meant to be sent are looked at: with --only-changed those MarkChanged has marked,
    // otherwise those of the whole memory, in either case within the range.
    if (entry.Memory != memory || !(entry.Changed || !options.OnlyChanged) ||
        !InRange(options, entry.Index))
      continue;
    const std::string shown = Utf8ForDisplay(entry.Name, entry.PhoneName);
    const int bytes = NameBytes(entry, ucs2);
    // With a limit of 14, a name of 14 passes and one of 15 does not. The loop goes on after a
    // name that is too long, so that the user sees them all in one run.
    if (limit > 0 && bytes > limit) {
      const int line = LineOf(file, entry);
      context.Err() << (line > 0 ? "Řádek " + std::to_string(line) + ": " : std::string())
                    << "jméno „" << shown << "“ se do paměti " << MemoryText(memory)
                    << " nevejde (" << bytes << " z " << limit << " znaků)\n";
      // en: "Line N: the name "X" does not fit memory SM (B of L characters)"
      ++tooLong;
    } else if (!ucs2 && NameChangesInGsm(entry)) {
      context.Err() << "Telefon uloží jméno „" << shown << "“ jako „" << NameOnPhone(entry)
                    << "“\n";  // en: "The phone will keep the name "X" as "Y""
      ++changing;
    }
  }
  if (tooLong > 0) {
    return context.Fail("too_long", "Jména uvedená výše se do telefonu nevejdou; nic nebylo "
                                    "zapsáno.");  // en: "The names above do not fit the phone; nothing was written."
  }
  // --yes accepts changed letters but not names that are too long; those have already ended the
  // command above.
  if (changing > 0 && !yes) {
    context.Err() << "Telefon nemá znakovou sadu UCS2: zapsat se změněnými písmeny: --yes\n";
    // en: "The phone has no UCS2 character set: to write with the changed letters: --yes"
    return kExitUsage;
  }
  return 0;
}

// "5-10"
bool ParseRange(const std::string& text, int32_t& low, int32_t& high) {
  // The outputs are set only on success: "5-10" gives 5 and 10, "7-7" is a range of one position,
  // while "10-5" and "7" are refused.
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return false;
  const auto first = TextToInt(text.substr(0, dash));
  const auto last = TextToInt(text.substr(dash + 1));
  if (!first || !last || *first > *last) return false;
  low = *first;
  high = *last;
  return true;
}

// The memory named by --memory; -1 after a usage error.
int MemoryFromCode(Context& context, const std::string& code) {
  // The message is given here and the result of Usage dropped, because -1 has to say "no memory";
  // the callers return kExitUsage themselves.
  if (code.empty()) {
    context.Usage("chybí --memory (paměti: " + std::string(kMemoryNames) + ")");
    return -1;
  }
  const int memory = PhonebookMemory(code);
  if (memory < 0) {
    context.Usage("neznámá paměť " + code + " (paměti: " + kMemoryNames + ")");
  }
  return memory;
}

int TakeMemory(Context& context, std::vector<std::string>& args) {
  return MemoryFromCode(context, TakeValue(args, "--memory"));
}

// The order matters: arguments, the file, what the phone holds, the plan, the names, the question
// about deletions, and the write last. Each earlier step can end the command with no entry written
// or deleted.
int Write(Context& context, std::vector<std::string>& args) {
  PhonebookWriteOptions options;
  options.OnlyChanged = TakeFlag(args, "--only-changed");
  options.DeleteUnseen = TakeFlag(args, "--mirror");
  const bool yes = TakeFlag(args, "--yes");
  const bool dryRun = TakeFlag(args, "--dry-run");
  const std::string range = TakeValue(args, "--range");
  const std::string memoryCode = TakeValue(args, "--memory");
  if (const int usage = ExpectArguments(context, args, {"SOUBOR"})) return usage;
  const std::string path = args[0];
  const int memory = MemoryFromCode(context, memoryCode);
  if (memory < 0) return kExitUsage;
  if (!range.empty()) {
    options.RangeOn = true;
    if (!ParseRange(range, options.IndexMin, options.IndexMax)) {
      return context.Usage("rozsah má tvar OD-DO, např. 1-50, ne " + range);
    }
  }
  std::string content;
  if (ReadWholeFile(path, content) != 0)
    return context.Fail("file", "Soubor nelze přečíst: " + path);
  EntryList entries(EntryOrder::ByMemory);
  OutsidePhonebook file;
  int refused = 0;
  if (IsVcardFile(path, content)) {
    EntriesFromVcards(content, memory, entries);
  } else {
    file = ParseOutsidePhonebook(content);
    // Rows with a problem do not stop the write: the good ones go on, and this count makes the
    // command fail at the end.
    refused = ReportRefusedRows(context, file);
    int otherMemories = 0;
    for (const LocalPhonebookRow& row : file.Rows) {
      if (!row.Problem.empty()) continue;
      if (row.Entry.Memory != memory) ++otherMemories;
      entries.Insert(row.Entry);
    }
    if (otherMemories > 0) {
      context.Err() << "Položek jiných pamětí než " << MemoryText(memory)
                    << " (nezapisují se): " << otherMemories << '\n';
    }
  }
  // Unlike read and delete, this takes the plain link: the code is asked for through
  // WriteWithCode, once the phone refuses the write.
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  LoadNameRecord(*link, context.Settings().ProgramDir);
  // Changed entries and lost ones are known from what the phone holds.
  WritePlan plan;
  // Without these options the memory is not read beforehand and the plan stays empty; plan.deleted
  // is then 0 and no question is asked below.
  if (options.OnlyChanged || options.DeleteUnseen || dryRun) {
    const PhoneContent phone = ReadMemory(*link, memory);
    // Without the phone's content nothing is known to be changed or lost.
    if (!ReadDone(context, *link, phone.outcome, "Paměť " + MemoryText(memory))) return kExitFailed;
    if (options.OnlyChanged) MarkChanged(phone.entries, entries, memory);
    plan = PlanWrite(phone, entries, memory, options);
  }
  // A dry run ends before CheckNames, so the plan says nothing of names that are too long or whose
  // letters would change.
  if (dryRun) {
    PrintPlan(context, memory, plan);
    return kExitOk;
  }
  if (const int stop = CheckNames(context, *link, entries, memory, options, file, yes)) return stop;
  // Asked after the names have passed, so nobody confirms deletions for a write that is then
  // turned down for a name. --yes answers this question as well as the one about changed letters.
  if (plan.deleted > 0 && !yes &&
      !Confirm(context, "Smazat z paměti " + MemoryText(memory) + " " +
                            std::to_string(plan.deleted) + " položek, které soubor nemá?")) {
    return context.Fail("not_confirmed", "Nic nebylo zapsáno.");
  }
  // `report` is replaced by each attempt, while `total` adds up what the attempts have written, so
  // the count survives a second try after the code was entered.
  PhonebookWriteReport total;
  PhonebookWriteReport report;
  // As the send command: when the phone refuses for want of a code, ask for
  // it and try again.
  WriteWithCode(
      *link,
      [&] {
        PhoneMemories memories;
        report = WritePhonebookMemory(*link, entries, memory, options, memories);
        total.Written += report.Written;
        // Entries the phone refused one by one are told below, not asked for.
        return report.Ok || !report.Refused.empty();
      },
      [&](int state) { return AskAndEnterCode(context, *link, state) != CodeEntry::NoInput; });
  // Stored even when the write failed, since some of the entries may be in the phone by then.
  StoreNameRecord(*link, context.Settings().ProgramDir);
  for (const PhonebookEntry& entry : report.Refused) {
    context.Err() << "Řádek " << LineOf(file, entry) << ": telefon položku nepřijal\n";
  }
  // Rows with a problem and entries the phone refused make one count: 2 and 1 give 3 as
  // refused_rows.
  refused += static_cast<int>(report.Refused.size());
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject()
        .Key("memory")
        .Value(MemoryCode(memory))
        .Key("ok")
        .Value(report.Ok)
        .Key("written")
        .Value(total.Written)
        .Key("deleted")
        .Value(plan.deleted)
        .Key("not_written")
        .Value(report.NotWritten)
        .Key("refused_rows")
        .Value(refused)
        .Key("kept")
        .Value(report.Unseen)
        .EndObject()
        .Finish();
  } else {
    context.Out() << "Zapsáno: " << total.Written << '\n';
    if (options.DeleteUnseen) {
      context.Out() << "Smazáno položek telefonu, které soubor nemá: " << plan.deleted << '\n';
    }
    if (report.NotWritten > 0) context.Out() << "Nezapsáno: " << report.NotWritten << '\n';
    if (report.Unseen > 0) {
      context.Out() << "Pozic, které soubor nemá a telefon je může mít: " << report.Unseen
                    << "; ponechány (smazat je: --mirror)\n";
    }
  }
  // The counts are printed before this, so a failed write also tells how far it got. Only one
  // error is given, and a write the phone did not take as a whole goes before refused rows.
  if (!report.Ok) return context.Fail("refused", "Telefon zápis celý nepřijal");
  if (refused > 0) return context.Fail("rows", "Řádky souboru uvedené výše nebyly zapsány");
  return kExitOk;
}

int Delete(Context& context, std::vector<std::string>& args) {
  // --memory is taken out of args first, so INDEX is args[0] whether it stood before or after the
  // option.
  const int memory = TakeMemory(context, args);
  if (memory < 0) return kExitUsage;
  if (args.empty()) return context.Usage("chybí INDEX");
  const auto index = TextToInt(args[0]);
  // Positions begin at 1, so 0 is refused. The check stands before the link is asked for, so a
  // wrong index deletes nothing.
  if (!index || *index < 1 || *index > kMaxPhoneIndex) {
    return context.Usage("INDEX má být číslo 1.." + std::to_string(kMaxPhoneIndex) + ", ne " +
                         args[0]);
  }
  args.erase(args.begin());
  if (const int usage = Leftovers(context, args)) return usage;
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  if (DeleteOneEntry(*link, memory, *index)) return kExitOk;
  return context.Fail("refused", "Pozici " + std::to_string(*index) + " paměti " +
                                     MemoryText(memory) + " nelze smazat.");
}

int Phonebook(Context& context, std::vector<std::string>& args) {
  if (args.empty()) return context.Usage("chybí read, write nebo delete");
  // Copied before the erase, which would leave a reference pointing at another argument or at
  // none. The action then sees only its own arguments.
  const std::string action = args[0];
  args.erase(args.begin());
  if (action == "read") return Read(context, args);
  if (action == "write") return Write(context, args);
  if (action == "delete") return Delete(context, args);
  return context.Usage("neznámá akce " + action + " (read, write, delete)");
}

// The three actions share one registration and one help text, which marks the options that belong
// to a single action. It repeats the codes of kMemoryNames, so a change there has to be made here
// too.
const Registration phonebook{
    {"phonebook",
     "phonebook read [--memory ON,ME,FD,SM,MC,RC,DC,LD] [--format csv|vcard] [--output SOUBOR]\n"
     "phonebook write SOUBOR --memory M [--only-changed] [--range OD-DO] [--mirror [--yes]] "
     "[--dry-run]\n"
     "phonebook delete --memory M INDEX",
     "paměti telefonního seznamu v telefonu", Phonebook,
     "--memory M       paměť: ON, ME, FD, SM, MC, RC, DC, LD (read: seznam oddělený čárkami)\n"
     "--format csv|vcard  read: místní seznam (CSV, kódová stránka 1250) nebo vCard\n"
     "--output SOUBOR  read: zapíše soubor místo výpisu\n"
     "SOUBOR           write: místní seznam (.csv) nebo vizitky (.vcf, pozice 1, 2, ...)\n"
     "--only-changed   write: pošle jen položky, které se liší od telefonu\n"
     "--range OD-DO    write: jen pozice v rozsahu\n"
     "--mirror         write: smaže položky telefonu, které soubor nemá (zeptá se)\n"
     "--yes            write: smazání bez ptaní\n"
     "                 write: i jména, jejichž písmena telefon bez UCS2 změní\n"  // en: "write: also names whose letters a phone without UCS2 changes"
     "--dry-run        write: jen vypíše, co by přidal, změnil a smazal\n"
     "INDEX            delete: pozice v paměti\n"
     "--json           read: pole položek; write: počty"}};

}  // namespace
}  // namespace kavlor::cli
