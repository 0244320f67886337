// kavlor phonebook read | write | delete: the phone's phonebook memories and
// the local phonebook file format.
#include <iomanip>
#include <ostream>
#include <sstream>

#include "cli/cli.h"
#include "cli/commands_phone.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/phonebook.h"
#include "services/security.h"
#include "storage/atomic_file.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

bool IsCallList(int memory) {
  for (int m : kCallListMemories) {
    if (m == memory) return true;
  }
  return false;
}

// A memory code of the phonebook commands (not AD, whose business cards are
// objects); -1 otherwise.
int PhonebookMemory(const std::string& code) {
  const int memory = MemoryOfCode(UpperCaseAscii(code));
  return memory == kMemoryAD ? -1 : memory;
}

// "ON,ME,SM"; nullopt when a code is not one of them.
std::optional<std::vector<int>> ParseMemories(const std::string& list) {
  std::vector<int> memories;
  std::stringstream in(list);
  std::string code;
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

void PrintEntries(Context& context, JsonWriter& json, const EntryList& list) {
  for (const PhonebookEntry& e : list) {
    if (context.Options().json) {
      json.BeginObject()
          .Key("memory")
          .Value(MemoryCode(e.Memory))
          .Key("index")
          .Value(static_cast<int>(e.Index))
          .Key("name")
          .Value(Cp1250ToUtf8(e.Name))
          .Key("number")
          .Value(Cp1250ToUtf8(e.Number))
          .Key("type")
          .Value(static_cast<int>(e.NumberType))
          .Key("vip")
          .Value(e.Vip)
          .EndObject();
    } else {
      context.Out() << MemoryCode(e.Memory) << std::setw(5) << e.Index << "  " << std::left
                    << std::setw(18) << Cp1250ToUtf8(e.Number) << std::right << ' '
                    << Cp1250ToUtf8(e.Name) << (e.Vip ? "  (VIP)" : "") << '\n';
    }
  }
}

int Read(Context& context, std::vector<std::string>& args) {
  const std::string memoryList = TakeValue(args, "--memory");
  const std::string output = TakeValue(args, "--output");
  if (!args.empty()) return kExitUsage;
  const Settings& settings = context.Settings();
  std::vector<int> memories = PhonebookViewMemories(settings.NoLoadON, settings.NoLoadFD);
  if (!memoryList.empty()) {
    auto parsed = ParseMemories(memoryList);
    if (!parsed) return kExitUsage;
    memories = *parsed;
  }
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  PhoneMemories book;
  book.SupportedMemories = QuerySupportedMemories(*link);
  // The two lists of the program: phonebooks by memory, calls by index.
  EntryList phonebook(EntryOrder::ByMemory);
  EntryList calls(EntryOrder::ByMemoryIndex);
  bool complete = true;
  for (int memory : memories) {
    if (!MemoryInSet(book.SupportedMemories, memory)) {
      if (!memoryList.empty()) {
        context.Err() << "Telefon nemá paměť " << MemoryText(memory) << ".\n";
        complete = false;
      }
      continue;
    }
    ReadPhonebookMemory(*link, IsCallList(memory) ? calls : phonebook, memory, book);
    const MemoryStatus& status = book.Status[static_cast<size_t>(memory)];
    if (status.SeenUpTo < status.Total) {
      context.Err() << "Paměť " << MemoryText(memory) << " nebyla načtena celá (pozice 1.."
                    << status.SeenUpTo << " z " << status.Total << ").\n";
      complete = false;
    }
  }
  if (!output.empty()) {
    if (!WriteFileAtomically(output,
                             RenderLocalPhonebook(phonebook) + RenderLocalPhonebook(calls))) {
      context.Err() << Cp1250ToUtf8(MessageText(33)) << ": " << output << '\n';
      return kExitFailed;
    }
    if (!context.Options().json) {
      context.Out() << "Uloženo položek: " << phonebook.size() + calls.size() << " (" << output
                    << ")\n";
      return complete ? kExitOk : kExitFailed;
    }
  }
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
};

PhoneContent ReadMemory(PhoneLink& link, int memory) {
  PhoneMemories scratch;
  PhoneContent content;
  ReadPhonebookMemory(link, content.entries, memory, scratch);
  content.used = scratch.Status[static_cast<size_t>(memory)].Used;
  return content;
}

bool SameEntry(const PhonebookEntry& a, const PhonebookEntry& b) {
  return a.Name == b.Name && a.Number == b.Number && a.Vip == b.Vip;
}

// Entries of the memory that differ from what the phone holds are marked
// changed.
void MarkChanged(const EntryList& phone, EntryList& entries, int memory) {
  for (size_t i = 0; i < entries.size(); ++i) {
    PhonebookEntry& entry = entries.At(i);
    if (entry.Memory != memory) continue;
    const int at = phone.FindEntry(memory, entry.Index);
    entry.Changed = at < 0 || !SameEntry(phone[static_cast<size_t>(at)], entry);
  }
}

// The phone's entries that a mirroring send removes: no entry of the file
// at their index, within the range (and, sending only changes, within the
// used count).
int MissingFromFile(const PhoneContent& phone, const EntryList& entries, int memory,
                    const PhonebookWriteOptions& options) {
  int missing = 0;
  for (const PhonebookEntry& entry : phone.entries) {
    const bool inRange =
        !options.RangeOn || (options.IndexMin <= entry.Index && entry.Index <= options.IndexMax);
    const bool reached = !options.OnlyChanged || entry.Index <= phone.used;
    if (inRange && reached && entries.FindEntry(memory, entry.Index) < 0) ++missing;
  }
  return missing;
}

// "5-10"
bool ParseRange(const std::string& text, int32_t& low, int32_t& high) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return false;
  const auto first = TextToInt(text.substr(0, dash));
  const auto last = TextToInt(text.substr(dash + 1));
  if (!first || !last || *first > *last) return false;
  low = *first;
  high = *last;
  return true;
}

int Write(Context& context, std::vector<std::string>& args) {
  const int memory = PhonebookMemory(TakeValue(args, "--memory"));
  PhonebookWriteOptions options;
  options.OnlyChanged = TakeFlag(args, "--only-changed");
  options.DeleteUnseen = TakeFlag(args, "--mirror");
  const std::string range = TakeValue(args, "--range");
  if (!range.empty()) {
    options.RangeOn = true;
    if (!ParseRange(range, options.IndexMin, options.IndexMax)) return kExitUsage;
  }
  if (memory < 0 || args.size() != 1) return kExitUsage;
  std::string content;
  if (ReadWholeFile(args[0], content) != 0) {
    context.Err() << "Soubor nelze přečíst: " << args[0] << '\n';
    return kExitFailed;
  }
  EntryList entries(EntryOrder::ByMemory);
  std::array<int, kMemoryCount> counts{};
  ParseLocalPhonebook(content, entries, counts);
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  // Changed entries and lost ones are known from what the phone holds.
  int missing = 0;
  if (options.OnlyChanged || options.DeleteUnseen) {
    const PhoneContent phone = ReadMemory(*link, memory);
    if (options.OnlyChanged) MarkChanged(phone.entries, entries, memory);
    missing = MissingFromFile(phone, entries, memory, options);
  }
  PhonebookWriteReport total;
  PhonebookWriteReport report;
  // As the send command: when the phone refuses for want of a code, ask for
  // it and try again.
  for (;;) {
    PhoneMemories memories;
    report = WritePhonebookMemory(*link, entries, memory, options, memories);
    total.Written += report.Written;
    total.Deleted += report.Deleted;
    if (report.Ok) break;
    link->ReinitPending = false;
    const int state = QueryPinState(*link);
    if (state == kPinNone) break;
    if (AskAndEnterCode(context, *link, state) == CodeEntry::NoInput) break;
  }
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
        .Value(total.Deleted)
        .Key("notWritten")
        .Value(report.NotWritten)
        .Key("kept")
        .Value(report.Unseen)
        .Key("removed")
        .Value(options.DeleteUnseen ? missing : 0)
        .EndObject()
        .Finish();
  } else {
    context.Out() << "Zapsáno: " << total.Written << ", smazáno pozic: " << total.Deleted << '\n';
    if (options.DeleteUnseen) {
      context.Out() << "Smazáno položek telefonu, které soubor nemá: " << missing << '\n';
    }
    if (report.NotWritten > 0) context.Out() << "Nezapsáno: " << report.NotWritten << '\n';
    if (report.Unseen > 0) {
      context.Out() << "Pozic, které soubor nemá a telefon je může mít: " << report.Unseen
                    << "; ponechány (smazat je: --mirror)\n";
    }
  }
  return report.Ok ? kExitOk : kExitFailed;
}

int Delete(Context& context, std::vector<std::string>& args) {
  const int memory = PhonebookMemory(TakeValue(args, "--memory"));
  if (memory < 0 || args.size() != 1) return kExitUsage;
  const auto index = TextToInt(args[0]);
  if (!index || *index < 1 || *index > kMaxPhoneIndex) return kExitUsage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  if (DeleteOneEntry(*link, memory, *index)) return kExitOk;
  context.Err() << "Pozici " << *index << " paměti " << MemoryText(memory) << " nelze smazat.\n";
  return kExitFailed;
}

int Phonebook(Context& context, std::vector<std::string>& args) {
  if (args.empty()) return kExitUsage;
  const std::string action = args[0];
  args.erase(args.begin());
  if (action == "read") return Read(context, args);
  if (action == "write") return Write(context, args);
  if (action == "delete") return Delete(context, args);
  return kExitUsage;
}

const Registration phonebook{
    {"phonebook",
     "phonebook read [--memory ON,ME,FD,SM,MC,RC,DC,LD] [--output SOUBOR]\nphonebook write SOUBOR "
     "--memory M [--only-changed] [--range OD-DO] [--mirror]\nphonebook delete --memory M INDEX",
     "paměti telefonního seznamu v telefonu", Phonebook}};

}  // namespace
}  // namespace kavlor::cli
