#include "services/phonebook.h"

#include <algorithm>
#include <optional>
#include <string>

#include "encoding/answer_parser.h"
#include "encoding/code_page_1250.h"
#include "encoding/conversion.h"
#include "encoding/phone_text.h"
#include "link/phone_link.h"
#include "services/command_values.h"
#include "services/phone_answers.h"
#include "services/status.h"
#include "storage/phone_capabilities.h"
#include "texts/message_texts.h"

namespace kavlor {

namespace {

Text Cut(Text text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// "SM 12/150" while reading.
Text ReadProgress(int memory, int read, int used) {
  return Cut(Text(MemoryCode(memory)) + " " + std::to_string(read) + "/" + std::to_string(used),
             15);
}

// "SM 12/150-3" while writing.
Text WriteProgress(int memory, int index, int total, int written) {
  return Cut(Text(MemoryCode(memory)) + " " + std::to_string(index) + "/" + std::to_string(total) +
                 "-" + std::to_string(written),
             20);
}

// "Nelze zapsat položku: Jan/5"
void ShowNotWritten(PhoneLink& link, const PhonebookEntry& entry) {
  link.ShowError(MessageText(5) + " " + entry.Name + "/" + std::to_string(entry.Index));
}

// The phone refused this entry for what it holds (TS 27.007 errors 21
// invalid index, 24..27 text or dial string too long or with invalid
// characters), not for its state (a code wanted, a busy SIM).
bool EntryRefused(const PhoneLink& link) {
  if (link.TimeoutSeen) return false;
  const std::string_view answer = link.Answer();
  const size_t at = answer.find("+CME ERROR:");
  if (at == std::string_view::npos) return false;
  const std::string_view reason = answer.substr(at + 11);
  for (const std::string_view known :
       {"21", "24", "25", "26", "27", "invalid index", "text string too long",
        "invalid characters in text string", "dial string too long",
        "invalid characters in dial string"}) {
    if (Trim(reason).starts_with(known)) return true;
  }
  return false;
}

// The answer names the memory's code, as it stands or hex-encoded as some
// phones send it while UCS2 is set.
bool NamesMemory(const Text& line, int memory) {
  const std::string_view code = MemoryCode(memory);
  return line.find(code) != Text::npos ||
         line.find(PhoneTextToUcs2Hex(Cp1250ToPhoneText(code))) != Text::npos;
}

bool InRange(const PhonebookWriteOptions& options, int index) {
  return !options.RangeOn || (options.IndexMin <= index && index <= options.IndexMax);
}

// Whether the entry at this position of the list is one the send would write.
bool WantsWrite(const PhonebookEntry& entry, const PhonebookWriteOptions& options) {
  return (entry.Changed || !options.OnlyChanged) && InRange(options, entry.Index);
}

// Reports the entries that the send would write but that have no place.
int ReportUnplaceable(PhoneLink& link, const EntryList& list, int memory, int total,
                      const PhonebookWriteOptions& options) {
  const std::vector<size_t> unplaceable = UnplaceableEntries(list, memory, total, options);
  for (const size_t at : unplaceable) ShowNotWritten(link, list[at]);
  return static_cast<int>(unplaceable.size());
}

// A field of a UCS2 answer as the phone's text; nullopt when it is not UCS2
// hexadecimal after all.
std::optional<PhoneText> Ucs2Field(const Text& field) {
  if (field.empty()) return PhoneText();
  return Ucs2HexToPhoneText(field);
}

// A number under UCS2 as it stands or, as some phones send it there,
// hex-encoded: taken as hex only when that reads as a dial string.
Text Ucs2Number(Text number) {
  const std::optional<PhoneText> decoded = Ucs2Field(number);
  if (!decoded || decoded->empty()) return number;
  Text plain;
  for (char16_t c : *decoded) {
    if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'*' || c == u'#' || c == u'p' ||
          c == u'P' || c == u'w' || c == u'W'))
      return number;
    plain += static_cast<char>(c);
  }
  return plain;
}

// One answer line without its "+CPBR:" prefix: <index>,"<number>",<type>,
// "<name>", the name in UCS2 hexadecimal when `ucs2`. Done with the entry,
// Empty for a position without a number; the entry's index is set either way.
ReadOutcome ParseEntry(const Text& line, int memory, PhonebookEntry& entry, bool ucs2 = false) {
  int position = 1;
  const int answered = NextNumber(line, position);
  entry.Index = static_cast<int16_t>(std::clamp(answered, -32768, 32767));
  entry.Number = Cut(NextField(line, position), kMaxEntryText);
  if (ucs2) entry.Number = Ucs2Number(std::move(entry.Number));
  entry.NumberType = static_cast<int16_t>(std::clamp(NextNumber(line, position), -32768, 32767));
  const Text field = NextField(line, position);
  if (entry.Number.empty()) return ReadOutcome::Empty;
  entry.Memory = static_cast<uint8_t>(memory);
  const std::optional<PhoneText> wide = ucs2 ? Ucs2Field(field) : std::nullopt;
  if (wide) {
    PhoneText name = *wide;
    while (!name.empty() && name.back() == u' ') name.pop_back();
    if (!name.empty() && name.back() == u'!') {
      name.pop_back();
      entry.Vip = true;
    }
    entry.Name = Cut(PhoneTextToCp1250(name), kMaxEntryText);
    entry.PhoneName = PhoneTextBeside(name);
    return ReadOutcome::Done;
  }
  Text name = field;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The VIP mark; a blank before it stays with the name, so that the phone
  // gets the name back as it holds it ("Jan !").
  if (!name.empty() && name.back() == '!') {
    name.pop_back();
    entry.Vip = true;
  }
  entry.Name = Cut(std::move(name), kMaxEntryText);
  return ReadOutcome::Done;
}

// Names in UCS2 for the commands inside the scope, where the phone offers
// it: AT+CSCS="UCS2" before the first of them and again after a
// re-initialisation (its ATZ resets the set), AT+CSCS="GSM" when the scope
// ends, so that every other command (AT+CPBS?, AT+COPS, AT+CSCA, SMS) keeps
// GSM.
class NameCharsetScope {
 public:
  explicit NameCharsetScope(PhoneLink& link) : link_(link) {}
  NameCharsetScope(const NameCharsetScope&) = delete;
  NameCharsetScope& operator=(const NameCharsetScope&) = delete;
  ~NameCharsetScope() { Leave(); }

  // Whether the next command's names go in UCS2; sets the phone for it.
  bool Ucs2() {
    if (!Wanted()) {
      Leave();
      return false;
    }
    if (Active()) return true;
    // AT+CSCS="UCS2"
    {
      QuietErrorsScope quiet(link_);
      link_.QueryLine("AT+CSCS=\"UCS2\"");
    }
    set_ = AnswerHasOk(link_);
    initialisations_ = link_.Initialisations;
    return set_;
  }
  // UCS2 is set for the commands to come.
  bool Active() const {
    return set_ && !link_.ReinitPending && initialisations_ == link_.Initialisations;
  }
  // Back to GSM; after a failure the re-initialisation that the next
  // command brings (ATZ) does it.
  void Leave() {
    if (!set_) return;
    set_ = false;
    if (link_.ReinitPending) return;
    // AT+CSCS="GSM"; a phone that refuses it is reset (ATZ) before the next
    // command, so that nothing else is read in UCS2.
    link_.QueryLine("AT+CSCS=\"GSM\"");
    if (!AnswerHasOk(link_)) link_.ReinitBeforeNext();
  }

 private:
  bool Wanted() {
    using Names = PhoneLink::NameCharset;
    if (link_.Ucs2NamesRefused && link_.Names != Names::Ucs2Mishandled) link_.Names = Names::Gsm;
    if (link_.Names == Names::Unknown) {
      // AT+CSCS=? -> +CSCS: ("GSM","UCS2",...)
      Text line;
      {
        QuietErrorsScope quiet(link_);
        line = link_.QueryLine("AT+CSCS=?");
      }
      if (link_.Outcome() == ReadOutcome::Done) {
        link_.Names = line.find("\"UCS2\"") != Text::npos ? Names::Ucs2Unchecked : Names::Gsm;
      } else if (link_.Outcome() == ReadOutcome::Refused) {
        link_.Names = Names::Gsm;
      }
    }
    return link_.Names == Names::Ucs2Unchecked || link_.Names == Names::Ucs2;
  }

 public:
  bool Offered() { return Wanted(); }

 private:
  PhoneLink& link_;
  bool set_ = false;
  int initialisations_ = 0;
};

// AT+CPBR=<first>,<last>: the entries of the positions in one answer. Done or
// Empty only when the phone answered the range as asked: a final OK (or "not
// found" for a range without entries) and every line a position of the range,
// in rising order. Anything else keeps none of it.
ReadOutcome ReadRange(PhoneLink& link, int memory, int first, int last,
                      std::vector<PhonebookEntry>& entries, NameCharsetScope& names) {
  entries.clear();
  const bool ucs2 = names.Ucs2();
  // A phone without ranges refuses them: that is learned, not reported.
  {
    QuietErrorsScope quiet(link);
    link.RunLocation("AT+CPBR=" + std::to_string(first) + "," + std::to_string(last));
  }
  if (link.Outcome() != ReadOutcome::Done) return link.Outcome();
  const std::string_view answer = link.Answer();
  constexpr std::string_view kPrefix = "+CPBR:";
  int previous = first - 1;
  size_t at = 0;
  while (at < answer.size()) {
    size_t end = answer.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = answer.size();
    const std::string_view line = answer.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(kPrefix)) continue;  // the OK, a report the phone sent between
    PhonebookEntry entry;
    const ReadOutcome parsed = ParseEntry(Text(line.substr(kPrefix.size())), memory, entry, ucs2);
    if (entry.Index <= previous || entry.Index > last) {
      entries.clear();
      return ReadOutcome::Refused;
    }
    previous = entry.Index;
    if (parsed == ReadOutcome::Done) entries.push_back(std::move(entry));
  }
  return Found(!entries.empty());
}

ReadOutcome ReadEntryIn(PhoneLink& link, int memory, int index, PhonebookEntry& entry,
                        NameCharsetScope& names) {
  const bool ucs2 = names.Ucs2();
  // AT+CPBR=<index> -> +CPBR: <index>,"<number>",<type>,"<name>"; an empty
  // position answers only OK, or "+CME ERROR: not found".
  const Text line = link.QueryLocation("AT+CPBR=" + std::to_string(index));
  if (link.Outcome() != ReadOutcome::Done) return link.Outcome();
  if (line.empty()) return ReadOutcome::Empty;
  entry = PhonebookEntry();
  const ReadOutcome parsed = ParseEntry(line, memory, entry, ucs2);
  // The answer of another position is not this position's.
  if (entry.Index != index) return ReadOutcome::Refused;
  return parsed;
}

// AT+CPBW=<index>,"<number>",,"<name>[!]": the type is left to the phone;
// the name in UCS2 hexadecimal or in the GSM alphabet.
bool SendEntry(PhoneLink& link, const PhonebookEntry& entry, const std::string& number, bool ucs2) {
  const std::string name =
      ucs2
          ? PhoneTextToUcs2Hex(TextForPhone(entry.Name, entry.PhoneName) + (entry.Vip ? u"!" : u""))
          : GsmFieldText(entry.Name) + (entry.Vip ? "!" : "");
  {
    QuietErrorsScope quiet(link);
    link.QueryLine("AT+CPBW=" + std::to_string(entry.Index) + ",\"" + number + "\",,\"" + name +
                   "\"");
  }
  return SettleWrite(link, [&] { return AnswerHasOk(link); },
                     [&] {
                       PhonebookEntry held;
                       const Text line =
                           link.QueryLocation("AT+CPBR=" + std::to_string(entry.Index));
                       return link.Outcome() == ReadOutcome::Done &&
                              ParseEntry(line, entry.Memory, held, ucs2) == ReadOutcome::Done &&
                              held.Index == entry.Index && held.Number == number &&
                              held.Name == entry.Name && held.Vip == entry.Vip;
                     });
}

// The name loses letters in the GSM alphabet (the code page's pairing with
// it), or the phone holds it beyond the code page.
bool NeedsUcs2(const PhonebookEntry& entry) {
  return TextForPhone(entry.Name, entry.PhoneName) != Cp1250ToPhoneText(entry.Name) ||
         NameInGsm(entry.Name) != entry.Name;
}

bool WriteEntryIn(PhoneLink& link, const PhonebookEntry& entry, NameCharsetScope& names) {
  const auto number = CommandNumber(entry.Number, NumberUse::Stored);
  if (!number) {
    link.ShowError(BadNumberText(entry.Number));
    return false;
  }
  // A name the code page lost letters of ("????" for a Cyrillic one) is
  // never put over the phone's own text: a position that holds the same
  // entry in letters the code page lacks keeps them.
  if (entry.PhoneName.empty() && entry.Name.find('?') != Text::npos && names.Ucs2()) {
    PhonebookEntry held;
    if (ReadEntryIn(link, entry.Memory, entry.Index, held, names) == ReadOutcome::Done &&
        !held.PhoneName.empty() && held.Name == entry.Name && held.Number == *number &&
        held.Vip == entry.Vip)
      return true;
  }
  // A name the GSM alphabet holds goes in it, unless UCS2 is set already.
  const bool ucs2 = (NeedsUcs2(entry) || names.Active()) && names.Ucs2();
  bool ok = SendEntry(link, entry, *number, ucs2);
  if (ok && ucs2 && link.Names == PhoneLink::NameCharset::Ucs2Unchecked) {
    // The first UCS2 write of a connection is read back: a phone that
    // claims UCS2 and keeps something else gets GSM from now on, and this
    // entry again in GSM.
    PhonebookEntry back;
    const ReadOutcome read = ReadEntryIn(link, entry.Memory, entry.Index, back, names);
    if (read == ReadOutcome::Done && back.Number == *number && back.Vip == entry.Vip &&
        TextForPhone(back.Name, back.PhoneName) == TextForPhone(entry.Name, entry.PhoneName)) {
      link.Names = PhoneLink::NameCharset::Ucs2;
    } else if (read == ReadOutcome::Done || read == ReadOutcome::Empty) {
      link.Names = PhoneLink::NameCharset::Ucs2Mishandled;
      names.Leave();
      ok = SendEntry(link, entry, *number, false);
    }
  }
  if (ok) return true;
  ShowNotWritten(link, entry);
  return false;
}

}  // namespace

bool SelectMemory(PhoneLink& link, int memory) {
  const std::string_view code = MemoryCode(memory);
  if (code.empty()) return false;
  // AT+CPBS="<code>"
  link.QueryLine("AT+CPBS=\"" + std::string(code) + "\"");
  return AnswerHasOk(link);
}

MemoryReport QueryMemoryStatus(PhoneLink& link) {
  // AT+CPBS? -> +CPBS: "<code>",<used>,<total>
  const Text line = link.QueryLine("AT+CPBS?");
  MemoryReport report;
  for (int m = 0; m < kMemoryCount; ++m) {
    if (NamesMemory(line, m)) {
      report.Memory = m;
      break;
    }
  }
  if (report.Memory < 0) return report;
  int position = 1;
  NextField(line, position);
  report.Used = std::clamp(NextNumber(line, position), 0, kMaxPhoneIndex);
  report.Total = std::clamp(NextNumber(line, position), 0, kMaxPhoneIndex);
  return report;
}

MemorySet QuerySupportedMemories(PhoneLink& link) {
  // AT+CPBS=? -> +CPBS: ("FD","SM","ME",...)
  const Text line = link.QueryLine("AT+CPBS=?");
  MemorySet set = 0;
  for (int m = 0; m < kMemoryCount; ++m) {
    if (NamesMemory(line, m)) set = WithMemory(set, m);
  }
  return set;
}

ReadOutcome ReadEntry(PhoneLink& link, int memory, int index, PhonebookEntry& entry) {
  NameCharsetScope names(link);
  return ReadEntryIn(link, memory, index, entry, names);
}

bool WriteEntry(PhoneLink& link, const PhonebookEntry& entry) {
  NameCharsetScope names(link);
  return WriteEntryIn(link, entry, names);
}

bool DeleteEntry(PhoneLink& link, int index) {
  // AT+CPBW=<index>: a position without number and name is empty.
  link.QueryLine("AT+CPBW=" + std::to_string(index));
  return SettleWrite(link, [&] { return AnswerHasOk(link); },
                     [&] {
                       const Text line = link.QueryLocation("AT+CPBR=" + std::to_string(index));
                       return (link.Outcome() == ReadOutcome::Done && line.empty()) ||
                              link.Outcome() == ReadOutcome::Empty;
                     });
}

ReadOutcome ReadPhonebookMemory(PhoneLink& link, EntryList& list, int memory,
                                PhoneMemories& memories, int* rangeBlock) {
  MemoryStatus& status = memories.Status[static_cast<size_t>(memory)];
  link.TimeoutSeen = false;
  status.Read = true;
  status.SeenUpTo = 0;
  link.ResetBreak();
  if (!SelectMemory(link, memory)) {
    status.Used = status.Total = 0;
    return link.Outcome() == ReadOutcome::Done ? ReadOutcome::Refused : link.Outcome();
  }
  const MemoryReport report = QueryMemoryStatus(link);
  int read = 0;
  link.ShowProgress(ReadProgress(memory, read, report.Used));
  status.Used = report.Used;
  status.Total = report.Total;
  if (link.Outcome() != ReadOutcome::Done) return link.Outcome();
  if (report.Memory != memory) return ReadOutcome::Refused;
  ReadOutcome outcome = ReadOutcome::Empty;
  NameCharsetScope names(link);
  // Positions after a complete read are empty by the used count.
  int seenUpTo = report.Total;
  bool stop = false;
  // A refusal re-initialises the phone, and a reset may select another
  // memory: select this one again, or its entries would come from there.
  auto reselect = [&](int index) {
    if (!link.ReinitPending || SelectMemory(link, memory)) return true;
    outcome = Combine(outcome,
                      link.Outcome() == ReadOutcome::Done ? ReadOutcome::Refused : link.Outcome());
    seenUpTo = std::min(seenUpTo, index - 1);
    stop = true;
    return false;
  };
  auto afterCommand = [&](int index) {
    if (read >= report.Used) {
      stop = true;
    } else if (link.BreakPressed()) {
      outcome = Combine(outcome, ReadOutcome::Stopped);
      seenUpTo = std::min(seenUpTo, index);
      stop = true;
    }
  };
  auto readOne = [&](int index) {
    link.ShowProgress(ReadProgress(memory, read, report.Used));
    if (!reselect(index)) return;
    PhonebookEntry entry;
    const ReadOutcome position = ReadEntryIn(link, memory, index, entry, names);
    if (position == ReadOutcome::Done) {
      list.Insert(std::move(entry));
      ++read;
    }
    outcome = Combine(outcome, position);
    // A phone that does not answer, or whose answers cannot be trusted,
    // is not asked for the rest.
    if (position == ReadOutcome::NotAnswered || position == ReadOutcome::Untrusted) {
      seenUpTo = std::min(seenUpTo, index - 1);
      stop = true;
      return;
    }
    // A position the phone refused is not known; the rest is still read.
    if (position == ReadOutcome::Refused) seenUpTo = std::min(seenUpTo, index - 1);
    afterCommand(index);
  };
  // Positions a range answered without an entry: read again one by one when
  // the ranges delivered fewer entries than the phone counts as used.
  std::vector<int> undelivered;
  bool ranges = rangeBlock != nullptr && *rangeBlock > 1;
  int index = 1;
  while (index <= report.Total && !stop) {
    if (!ranges) {
      readOne(index++);
      continue;
    }
    link.ShowProgress(ReadProgress(memory, read, report.Used));
    if (!reselect(index)) break;
    const int last = std::min(report.Total, index + *rangeBlock - 1);
    std::vector<PhonebookEntry> entries;
    const ReadOutcome range = ReadRange(link, memory, index, last, entries, names);
    if (range == ReadOutcome::Untrusted) {
      outcome = Combine(outcome, range);
      seenUpTo = std::min(seenUpTo, index - 1);
      stop = true;
      break;
    }
    if (!ReadSucceeded(range)) {
      // Refused, cut or not answered: these positions and the rest one by one.
      ranges = false;
      *rangeBlock = 0;
      continue;
    }
    for (PhonebookEntry& entry : entries) {
      while (index < entry.Index) undelivered.push_back(index++);
      index = entry.Index + 1;
      list.Insert(std::move(entry));
      ++read;
    }
    while (index <= last) undelivered.push_back(index++);
    outcome = Combine(outcome, range);
    afterCommand(last);
  }
  const int inRanges = read;
  for (size_t i = 0; i < undelivered.size() && !stop && read < report.Used; ++i) {
    readOne(undelivered[i]);
  }
  // A phone that leaves entries out of a range is read one by one from now.
  if (read > inRanges) *rangeBlock = 0;
  names.Leave();
  status.SeenUpTo = seenUpTo;
  return outcome;
}

int* ConnectionRangeBlock(PhoneLink& link) {
  if (link.PhonebookRangeBlock < 0) link.PhonebookRangeBlock = kPhonebookRangeBlock;
  return &link.PhonebookRangeBlock;
}

std::vector<size_t> UnplaceableEntries(const EntryList& list, int memory, int total,
                                       const PhonebookWriteOptions& options) {
  std::vector<size_t> unplaceable;
  // The send writes the first entry of an index in list order.
  std::vector<bool> placed(static_cast<size_t>(std::max(total, 0)) + 1, false);
  for (size_t i = 0; i < list.size(); ++i) {
    const PhonebookEntry& entry = list[i];
    if (entry.Memory != memory) continue;
    const bool fits = entry.Index >= 1 && entry.Index <= total;
    const bool first = fits && !placed[static_cast<size_t>(entry.Index)];
    if (fits) placed[static_cast<size_t>(entry.Index)] = true;
    if (WantsWrite(entry, options) && !first) unplaceable.push_back(i);
  }
  return unplaceable;
}

PhonebookWriteReport WritePhonebookMemory(PhoneLink& link, EntryList& list, int memory,
                                          const PhonebookWriteOptions& options,
                                          PhoneMemories& memories) {
  MemoryStatus& status = memories.Status[static_cast<size_t>(memory)];
  PhonebookWriteReport result;
  link.TimeoutSeen = false;
  link.ResetBreak();
  if (!SelectMemory(link, memory)) link.ShowError(MessageText(12));
  const MemoryReport report = QueryMemoryStatus(link);
  // A memory the phone does not take is a failed send, not an empty one.
  if (report.Memory != memory) return result;
  result.Ok = true;
  result.NotWritten = ReportUnplaceable(link, list, memory, report.Total, options);
  if (result.NotWritten > 0) result.Ok = false;
  const int seenUpTo = status.Read ? status.SeenUpTo : 0;
  bool complete = false;
  int written = 0;  // the progress count, the refused write included
  NameCharsetScope names(link);
  for (int index = 1; index <= report.Total; ++index) {
    link.ShowProgress(WriteProgress(memory, index, report.Total, written));
    const int position = list.FindEntry(memory, index);
    if (position >= 0) {
      PhonebookEntry& entry = list.At(static_cast<size_t>(position));
      if (WantsWrite(entry, options)) {
        if (!CommandNumber(entry.Number, NumberUse::Stored)) {
          // A number that cannot go on the line: report it, send the rest.
          link.ShowError(BadNumberText(entry.Number));
          ++result.NotWritten;
          result.Ok = false;
        } else {
          ++written;
          link.ShowProgress(WriteProgress(memory, index, report.Total, written));
          if (WriteEntryIn(link, entry, names)) {
            ++result.Written;
            entry.Changed = false;
          } else if (EntryRefused(link)) {
            // One name too long or one bad character: the rest still goes.
            ++result.NotWritten;
            result.Refused.push_back(entry);
            result.Ok = false;
          } else {
            result.Ok = false;
            break;
          }
        }
      }
    } else if ((!options.OnlyChanged || index <= report.Used) && InRange(options, index)) {
      if (index > seenUpTo && !options.DeleteUnseen) {
        ++result.Unseen;
      } else {
        if (!DeleteEntry(link, index)) {
          result.Ok = false;
          break;
        }
        ++result.Deleted;
        result.DeletedIndexes.push_back(index);
      }
    }
    if (link.TimeoutSeen) {
      result.Ok = false;
      break;
    }
    if (index == report.Total) {
      complete = true;
    } else if (link.BreakPressed()) {
      result.Ok = false;
      break;
    }
  }
  names.Leave();
  if (report.Total == 0) complete = true;
  // A full mirror leaves the phone as the list says.
  if (complete && !options.OnlyChanged && !options.RangeOn && result.Unseen == 0 && status.Read) {
    status.SeenUpTo = report.Total;
  }
  // The used count as the phone tells it once positions were filled or emptied.
  if (result.Deleted > 0 || result.Written > 0) {
    const MemoryReport after = QueryMemoryStatus(link);
    if (after.Memory == memory) status.Used = after.Used;
  }
  return result;
}

bool WriteOneEntry(PhoneLink& link, const PhonebookEntry& entry) {
  SelectMemory(link, entry.Memory);
  if (QueryMemoryStatus(link).Memory != entry.Memory) return false;
  return WriteEntry(link, entry);
}

bool NamesInUcs2(PhoneLink& link) {
  NameCharsetScope names(link);
  return names.Offered();
}

std::string NameOnPhone(const PhonebookEntry& entry) {
  return Cp1250ToUtf8(NameInGsm(entry.Name));
}

bool NameChangesInGsm(const PhonebookEntry& entry) {
  return NeedsUcs2(entry);
}

int NameBytes(const PhonebookEntry& entry, bool ucs2) {
  const PhoneText text = TextForPhone(entry.Name, entry.PhoneName) + (entry.Vip ? u"!" : u"");
  if (!ucs2 || !NeedsUcs2(entry)) {
    return static_cast<int>(GsmCodes(entry.Name).size()) + (entry.Vip ? 1 : 0);
  }
  const int plain = 1 + 2 * static_cast<int>(text.size());
  // The characters outside the GSM alphabet must lie on one page of 128.
  char16_t low = 0xFFFF;
  char16_t high = 0;
  for (char16_t c : text) {
    if (InGsmAlphabet(std::u16string_view(&c, 1)) &&
        GsmCharacterCount(std::u16string_view(&c, 1)) == 1)
      continue;
    low = std::min(low, c);
    high = std::max(high, c);
  }
  if (high >= 0xD800 || high - low > 127) return plain;
  const bool halfPage = (low >> 7) == (high >> 7) && high < 0x8000;
  return std::min(plain, (halfPage ? 3 : 4) + static_cast<int>(text.size()));
}

int QueryNameLength(PhoneLink& link) {
  // AT+CPBR=? -> +CPBR: (1-<size>),<number length>,<name length>
  const Text line = link.QueryLine("AT+CPBR=?");
  if (link.Outcome() != ReadOutcome::Done) return 0;
  const size_t close = line.find(')');
  if (close == Text::npos) return 0;
  // ",<number length>,<name length>[,...]" after the range.
  const std::vector<std::string_view> fields =
      SplitText(std::string_view(line).substr(close + 1), ',');
  if (fields.size() < 3) return 0;
  return std::max(TextToInt(Trim(fields[2])).value_or(0), 0);
}

void LoadNameRecord(PhoneLink& link, const std::string& programDir) {
  const std::vector<PhoneCapabilities> records = LoadCapabilities(programDir);
  if (std::none_of(records.begin(), records.end(),
                   [](const PhoneCapabilities& r) { return r.Ucs2Names == Learned::No; }))
    return;
  DeviceInfo identity;
  if (!ReadSucceeded(ReadIdentity(link, identity))) return;
  const PhoneCapabilities* record =
      FindCapabilities(records, identity.Manufacturer, identity.Model, identity.Firmware);
  if (record != nullptr && record->Ucs2Names == Learned::No) link.Ucs2NamesRefused = true;
}

void StoreNameRecord(PhoneLink& link, const std::string& programDir) {
  if (link.Names != PhoneLink::NameCharset::Ucs2Mishandled || link.Ucs2NamesRefused) return;
  DeviceInfo identity;
  if (!ReadSucceeded(ReadIdentity(link, identity))) return;
  const std::vector<PhoneCapabilities> records = LoadCapabilities(programDir);
  const PhoneCapabilities* known =
      FindCapabilities(records, identity.Manufacturer, identity.Model, identity.Firmware);
  PhoneCapabilities record =
      known ? *known : UnknownPhone(identity.Manufacturer, identity.Model, identity.Firmware);
  record.Ucs2Names = Learned::No;
  if (CapabilitiesStorable(record) && StoreCapabilities(programDir, record))
    link.Ucs2NamesRefused = true;
}

bool DeleteOneEntry(PhoneLink& link, int memory, int index) {
  SelectMemory(link, memory);
  const MemoryReport report = QueryMemoryStatus(link);
  if (report.Memory != memory || index > report.Total) return false;
  return DeleteEntry(link, index);
}

Text NameForNumber(const Text& number, const EntryList* phonePhonebook,
                   const EntryList* localPhonebook) {
  for (char c : number) {
    if (c != '#' && c != '+' && (c < '0' || c > '9')) return number;
  }
  if (number.empty()) return MessageText(101);
  for (const EntryList* list : {phonePhonebook, localPhonebook}) {
    if (list == nullptr) continue;
    for (const PhonebookEntry& entry : *list) {
      // An entry without a name (the one asked about, say) names nothing.
      if (entry.Name.empty()) continue;
      const size_t n = std::min(number.size(), entry.Number.size());
      if (n >= 4 && std::equal(number.end() - static_cast<long>(n), number.end(),
                               entry.Number.end() - static_cast<long>(n))) {
        return entry.Name;
      }
    }
  }
  return number;
}

void AddCountryPrefix(EntryList& list, const Text& countryCode) {
  for (size_t i = 0; i < list.size(); ++i) {
    PhonebookEntry& entry = list.At(i);
    Text& number = entry.Number;
    if (number.size() <= 8 || number[0] == '#' || number[0] == '*' || number[0] == '+') continue;
    entry.Changed = true;
    if (number.starts_with("00")) {
      number = "+" + number.substr(2);
    } else {
      number = countryCode + (number[0] == '0' ? number.substr(1) : number);
    }
    number = Cut(std::move(number), kMaxEntryText);
  }
  list.Resort();
}

std::array<int, kMemoryCount> CopyPhoneListTo(const EntryList& phonePhonebook, EntryList& target) {
  target.Clear();
  std::array<int, kMemoryCount> counts{};
  for (PhonebookEntry entry : phonePhonebook) {
    entry.Changed = false;
    if (entry.Memory < kMemoryCount) ++counts[entry.Memory];
    target.Insert(std::move(entry));
  }
  return counts;
}

void CopyLocalListTo(const EntryList& localPhonebook, EntryList& target, PhoneMemories& memories) {
  target.Clear();
  for (MemoryStatus& status : memories.Status) status = MemoryStatus();
  for (const PhonebookEntry& entry : localPhonebook) {
    if (entry.Memory < kMemoryCount) {
      ++memories.Status[entry.Memory].Used;
      memories.SupportedMemories = WithMemory(memories.SupportedMemories, entry.Memory);
    }
    target.Insert(entry);
  }
  for (int m = kMemoryFD; m <= kMemoryON; ++m) memories.Status[static_cast<size_t>(m)].Read = true;
}

std::vector<int> PhonebookViewMemories(bool noLoadOn, bool noLoadFd) {
  std::vector<int> memories;
  if (!noLoadOn) memories.push_back(kMemoryON);
  memories.push_back(kMemoryME);
  if (!noLoadFd) memories.push_back(kMemoryFD);
  memories.push_back(kMemorySM);
  return memories;
}

}  // namespace kavlor
