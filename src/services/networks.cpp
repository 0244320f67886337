/*
 * Reads the networks in range, the phone's table of names and its preferred operators into sorted
 * lists, edits the preferred list and writes it back. ReadPreferredOperators takes names from the
 * known list, so ReadKnownNetworks has to run first if names are wanted. ApplyPreferredOperator
 * changes only the list in memory; WritePreferredOperators then sends it position by position. In
 * that list Status is the position and also the sort key, so two entries cannot share one.
 */
#include "services/networks.h"

#include <algorithm>

#include "encoding/answer_parser.h"
#include "link/phone_link.h"
#include "services/phone_answers.h"
#include "storage/utilities.h"
#include "texts/national_tables.h"

namespace kavlor {

namespace {

constexpr size_t kMaxLabel = 39;
constexpr size_t kMaxCodeRun = 12;

Text Cut(std::string_view text, size_t length) {
  return Text(text.substr(0, length));
}

// The first entry of the known networks with this code.
const NetworkEntry* KnownNetwork(const NetworkList* known, int32_t code) {
  if (known == nullptr) return nullptr;
  for (const NetworkEntry& entry : *known)
    if (entry.Code == code) return &entry;
  return nullptr;
}

// The range of the first group of the answer to a "=?" query.
std::pair<int, int> PreferredRange(PhoneLink& link, std::string_view command) {
  link.QueryLine(command);
  int position = 0;
  auto [first, last] = ParseRange(NextGroup(link, position));
  first = std::max(first, 0);
  // Limits the number of commands and lines that follow: with first at 1, last is at most 500.
  last = std::min(last, first + kMaxPreferredPositions - 1);
  return {first, last};
}

}  // namespace

int NetworkList::Compare(const NetworkEntry& a, const NetworkEntry& b) const {
  // Gives -1, 0 or 1; the comparison on the right supplies the 0 or 1.
  if (order_ == Order::ByPosition) return a.Status < b.Status ? -1 : a.Status > b.Status;
  return CompareNetworksByCountry(a.Code, b.Code);
}

bool NetworkList::Insert(NetworkEntry entry) {
  // The binary search relies on entries_ being sorted by the same Compare, so entries must enter
  // through here. It finds the first entry not below the new one, which is the only place a
  // duplicate key can be.
  auto at = std::lower_bound(
      entries_.begin(), entries_.end(), entry,
      [&](const NetworkEntry& a, const NetworkEntry& b) { return Compare(a, b) < 0; });
  if (at != entries_.end() && Compare(*at, entry) == 0) return false;
  entries_.insert(at, std::move(entry));
  return true;
}

ReadOutcome ReadAvailableNetworks(PhoneLink& link, NetworkLists& lists, int availNetsTimeOut) {
  if (!link.PhoneReady) return ReadOutcome::NotAnswered;
  // Replaced before the query, so a failed search leaves an empty list and not the previous
  // result.
  lists.Available.emplace(NetworkList::Order::ByCountry);
  const int saved = link.ResponseTimeout;
  link.ResponseTimeout = availNetsTimeOut;
  // AT+COPS=? answers +COPS: (2,"long","short","23002"),...,,(0-4),(0-2)
  // (TS 27.007 7.3); the mode and format groups end the walk.
  link.RunCommand("AT+COPS=?");
  // Restored before the outcome is looked at, so the early return cannot leave the long time-out
  // on the link.
  link.ResponseTimeout = saved;
  if (link.Outcome() != ReadOutcome::Done) return link.Outcome();
  int position = 0;
  while (true) {
    const Text group = NextGroup(link, position);
    int field = 1;
    NetworkEntry entry;
    // Each read moves `field` on, so these four statements must keep the order of the answer.
    entry.Status = static_cast<int16_t>(NextNumber(group, field));
    entry.Name = Cut(NextField(group, field), kMaxNetworkName);
    entry.Extra = static_cast<int16_t>(NextNumber(group, field));
    entry.Code = NextNumber(group, field);
    if (entry.Code < 100) break;
    // A network listed twice keeps its first entry, as Insert drops the later one.
    lists.Available->Insert(std::move(entry));
  }
  return Found(!lists.Available->empty());
}

ReadOutcome ReadKnownNetworks(PhoneLink& link, NetworkLists& lists) {
  if (!link.PhoneReady) return ReadOutcome::NotAnswered;
  lists.Known.emplace(NetworkList::Order::ByCountry);
  // AT+COPN answers +COPN: "23002","EUROTEL - CZ" per network (TS 27.007 7.21).
  link.RunCommand("AT+COPN");
  const ReadOutcome outcome = link.Outcome();
  int position = 0;
  // Skipped when the phone refused, yet the built-in names below are still added.
  while (outcome == ReadOutcome::Done) {
    const Text line = NextLine(link, position);
    int field = 1;
    NetworkEntry entry;
    entry.Code = NextNumber(line, field);
    entry.Name = Cut(NextField(line, field), kMaxNetworkName);
    if (entry.Code <= 0) break;
    lists.Known->Insert(std::move(entry));
  }
  // Older phones lack the Czech networks; the phone's own names win.
  for (auto [code, name] : {std::pair{23001, "PAEGAS-CZ"}, std::pair{23002, "EUROTEL - CZ"},
                            std::pair{23003, "OSKAR - CZ"}})
    lists.Known->Insert({0, 0, name, code});
  return outcome;
}

bool HasPreferredOperators(const PhoneLink& link) {
  return link.ExtensionsAvailable;
}

ReadOutcome ReadPreferredOperators(PhoneLink& link, NetworkLists& lists) {
  if (!link.PhoneReady) return ReadOutcome::NotAnswered;
  // Returns before Preferred is created, so the list stays absent.
  if (!HasPreferredOperators(link)) return ReadOutcome::Empty;
  lists.Preferred.emplace(NetworkList::Order::ByPosition);
  // AT^SPLR=? answers ^SPLR: (1-8); AT^SPLR=1,8 one line ^SPLR: 1,"23002"
  // per used position.
  auto [first, last] = PreferredRange(link, "AT^SPLR=?");
  if (link.Outcome() != ReadOutcome::Done) return link.Outcome();
  // An empty list may be answered "not found".
  link.RunLocation("AT^SPLR=" + IntToText(first) + "," + IntToText(last));
  if (link.Outcome() != ReadOutcome::Done) return link.Outcome();
  int position = 0;
  for (int p = first; p <= last; ++p) {
    const Text line = NextLine(link, position);
    int field = 1;
    NetworkEntry entry;
    entry.Status = static_cast<int16_t>(NextNumber(line, field));
    entry.Code = NextNumber(line, field);
    // Skips a line without a code; the loop is bounded by the range and not by the number of
    // lines, so unused positions end up here.
    if (entry.Code <= 0) continue;
    if (const NetworkEntry* known = KnownNetwork(lists.Known ? &*lists.Known : nullptr, entry.Code))
      entry.Name = known->Name;
    lists.Preferred->Insert(std::move(entry));
  }
  return Found(!lists.Preferred->empty());
}

bool WritePreferredOperators(PhoneLink& link, const NetworkLists& lists) {
  // An absent list sends nothing, whereas a list that is present but empty clears every position
  // in the range.
  if (!link.PhoneReady || !HasPreferredOperators(link) || !lists.Preferred) return false;
  auto [first, last] = PreferredRange(link, "AT^SPLW=?");
  bool confirmed = true;
  for (int p = first; p <= last; ++p) {
    // AT^SPLW=3,"23002" stores, AT^SPLW=3 empties the position.
    Text command = "AT^SPLW=" + IntToText(p);
    const NetworkEntry* entry = FindPreferred(*lists.Preferred, p);
    if (entry) command += ",\"" + IntToText(entry->Code) + "\"";
    link.QueryLine(command);
    // The first callback judges the answer to the write, the second reads the position back. The
    // &= lets the loop go on after a failure, so the remaining positions are still written.
    confirmed &= SettleWrite(link, [&] { return AnswerHasOk(link); },
                             [&] {
                               // AT^SPLR=3,3 -> ^SPLR: 3,"23002", nothing when empty
                               const Text line = link.QueryLocation("AT^SPLR=" + IntToText(p) +
                                                                    "," + IntToText(p));
                               // Nothing stored is the right result only if the position was to be
                               // emptied.
                               if (link.Outcome() == ReadOutcome::Empty) return entry == nullptr;
                               if (link.Outcome() != ReadOutcome::Done) return false;
                               if (line.empty()) return entry == nullptr;
                               int field = 1;
                               const int held = NextNumber(line, field);
                               const int code = NextNumber(line, field);
                               // The position is compared as well as the code, so a line about
                               // another position does not confirm this one.
                               return entry != nullptr && held == p && code == entry->Code;
                             });
  }
  return confirmed;
}

const NetworkEntry* FindPreferred(const NetworkList& preferred, int position) {
  for (const NetworkEntry& entry : preferred)
    if (entry.Status == position) return &entry;
  return nullptr;
}

int FirstFreePosition(const NetworkList& preferred) {
  // Ends at the latest one past the number of entries, since each step needs an entry holding that
  // position.
  int position = 1;
  while (FindPreferred(preferred, position) != nullptr) ++position;
  return position;
}

int32_t NetworkCodeFromText(std::string_view text) {
  // From the end: the first run of exactly five digits counts.
  Text run;
  size_t digits = 0;
  for (size_t i = text.size(); i-- > 0;) {
    if (IsDigit(text[i])) {
      // Digits are met last to first, hence the insertion at the front. The cap loses nothing,
      // because only runs of five are used, while `digits` counts the full length.
      if (run.size() < kMaxCodeRun) run.insert(run.begin(), text[i]);
      ++digits;
      continue;
    }
    // In "12345 678" the run 678 has three digits and is dropped at the blank; 12345 then reaches
    // the start of the text and is accepted by the test after the loop.
    if (digits == 5) break;
    run.clear();
    digits = 0;
  }
  if (digits != 5) return 0;
  return TextToInt(run).value_or(0);
}

Text KnownNetworkLabel(const NetworkEntry& entry) {
  return Cut(CountryName(entry.Code) + " <" + entry.Name + "> " + IntToText(entry.Code), kMaxLabel);
}

PreferredOutcome ApplyPreferredOperator(NetworkList& preferred, const NetworkList* known,
                                        std::string_view label, std::string_view positionField,
                                        std::optional<int> editedPosition, bool overwrite) {
  const int32_t code = NetworkCodeFromText(label);
  if (code == 0) return PreferredOutcome::Refused;
  const Text field = Trim(positionField);
  std::optional<int> position;
  if (!field.empty()) {
    auto value = TextToInt(field);
    // Status is an int16_t, so a larger position would not survive the cast below.
    if (!value || *value < 1 || *value > INT16_MAX) return PreferredOutcome::BadPosition;
    position = *value;
  }
  auto positionOf = [&](int p) -> int {
    for (size_t i = 0; i < preferred.size(); ++i)
      if (preferred[i].Status == p) return static_cast<int>(i);
    return -1;
  };
  // When adding, editedPosition is nullopt and equals no position, so any occupied one asks. An
  // entry being edited may keep its own place without a question.
  if (position && position != editedPosition && positionOf(*position) >= 0) {
    // Nothing has been changed yet, so the caller can repeat the call with overwrite set.
    if (!overwrite) return PreferredOutcome::NeedsOverwrite;
    preferred.Remove(static_cast<size_t>(positionOf(*position)));
  }
  // The index is looked up afresh because the removal above may have shifted it.
  if (editedPosition && positionOf(*editedPosition) >= 0)
    preferred.Remove(static_cast<size_t>(positionOf(*editedPosition)));
  NetworkEntry entry;
  entry.Code = code;
  const NetworkEntry* knownEntry = KnownNetwork(known, code);
  entry.Name = knownEntry ? knownEntry->Name : Cut(label, kMaxNetworkName);
  // The free position is sought after the removals, so an edited entry's old place counts: editing
  // 2 of 1, 2, 3 with an empty field gives 2 again.
  entry.Status = static_cast<int16_t>(position.value_or(FirstFreePosition(preferred)));
  // Cannot meet a duplicate, as the target position has been freed or was free.
  preferred.Insert(std::move(entry));
  return PreferredOutcome::Applied;
}

}  // namespace kavlor
