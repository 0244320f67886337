#include "services/objects.h"

#include <algorithm>

#include "encoding/answer_parser.h"
#include "encoding/conversion.h"
#include "encoding/text.h"
#include "link/phone_link.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor {

namespace {

constexpr int kReadTimeout = 1000;   // 10 s for an object read
constexpr int kWriteTimeout = 1500;  // 15 s for each part of a write
constexpr int kWriteAttempts = 3;
constexpr char kCtrlZ = 26;

int RangeIndex(int type) {
  switch (type) {
    case kObjectBmp:
      return 0;
    case kObjectMid:
      return 1;
    case kObjectVcs:
      return 2;
    case kObjectVcf:
      return 3;
    default:
      return -1;
  }
}

// A range the phone reported, kept within int16 slot numbers and
// kMaxObjectSlots slots.
SlotRange SaneRange(std::pair<int32_t, int32_t> range) {
  const int32_t low = std::clamp<int32_t>(range.first, 0, INT16_MAX);
  int32_t high = std::clamp<int32_t>(range.second, -1, INT16_MAX);
  high = std::min<int32_t>(high, low + kMaxObjectSlots - 1);
  return {static_cast<int16_t>(low), static_cast<int16_t>(high)};
}

Text PartProgress(int part, int parts) {
  return IntToText(part) + "/" + IntToText(parts);
}

// One slot's answer from the start of `answer`: a header
// ^SBNR: "<type>",<slot>,<part>,<parts> and a line of hexadecimal data per
// part; an empty slot a header without parts.
ReadOutcome ParseObject(PhoneLink* link, std::string_view answer, int type, std::string& data,
                        size_t capacity) {
  int position = 0;
  bool complete = false;
  bool empty = false;
  bool fits = true;
  while (true) {
    Text header = NextLine(answer, position);
    while (position < static_cast<int>(answer.size()) && IsLineEnd(answer[position])) ++position;
    int field = 1;
    NextField(header, field);
    NextNumber(header, field);
    const int part = NextNumber(header, field);
    const int parts = NextNumber(header, field);
    if (link && (type == kObjectBmp || type == kObjectMid))
      link->ShowProgress(PartProgress(part, parts));
    if (parts <= 0) {
      // An empty slot: a header without parts and a final OK.
      empty = data.empty();
      break;
    }
    size_t end = position;
    while (end < answer.size() && !IsLineEnd(answer[end])) ++end;
    const bool lineEnded = end < answer.size();
    for (size_t at = position; at < end; at += 2) {
      if (data.size() >= capacity) {
        fits = false;
        break;
      }
      data += static_cast<char>(HexTextToByte(answer.substr(at, std::min<size_t>(2, end - at))));
    }
    position = static_cast<int>(end);
    if (part == parts) {
      complete = lineEnded;
      break;
    }
    if (!lineEnded || !fits) break;
  }
  if (empty) return ReadOutcome::Empty;
  if (!complete || !fits) {
    data.clear();
    return ReadOutcome::Refused;
  }
  return ReadOutcome::Done;
}

// Where each slot's answer starts in the answer of a line, with its slot:
// at each header whose slot is not the one before (a slot of several parts
// has a header per part).
std::vector<std::pair<int, size_t>> SlotAnswers(std::string_view answer) {
  std::vector<std::pair<int, size_t>> starts;
  size_t at = 0;
  while (at < answer.size()) {
    size_t end = at;
    while (end < answer.size() && !IsLineEnd(answer[end])) ++end;
    const std::string_view line = answer.substr(at, end - at);
    if (line.starts_with("^SBNR:")) {
      const Text fields(line.substr(6));
      int field = 1;
      NextField(fields, field);
      const int slot = NextNumber(fields, field);
      if (starts.empty() || starts.back().first != slot) starts.emplace_back(slot, at);
    }
    at = end;
    while (at < answer.size() && IsLineEnd(answer[at])) ++at;
  }
  return starts;
}

}  // namespace

std::string_view ObjectTypeCode(int type) {
  switch (type) {
    case kObjectBmp:
      return "BMP";
    case kObjectMid:
      return "MID";
    case kObjectVcs:
      return "VCS";
    case kObjectVcf:
      return "VCF";
    default:
      return {};
  }
}

int ObjectTypeOfCode(std::string_view code) {
  Text upper = UpperCaseAscii(code);
  for (int type : {kObjectBmp, kObjectMid, kObjectVcs, kObjectVcf})
    if (upper == ObjectTypeCode(type)) return type;
  return -1;
}

uint8_t ObjectTypeBit(int type) {
  return RangeIndex(type) < 0 ? 0 : static_cast<uint8_t>(1u << type);
}

bool ObjectCatalogue::Offers(int type) const {
  const uint8_t bit = ObjectTypeBit(type);
  return bit != 0 && (Types & bit) != 0;
}

SlotRange ObjectCatalogue::Range(int type) const {
  const int index = RangeIndex(type);
  return index < 0 ? SlotRange{} : Ranges[static_cast<size_t>(index)];
}

SlotRange& ObjectCatalogue::RangeOf(int type) {
  return Ranges[static_cast<size_t>(RangeIndex(type))];
}

size_t ObjectPartCount(size_t length) {
  return length / (kObjectPartBytes + 1) + 1;
}

void SplitSlotAnswers(std::string_view answer, int type, int first, int count, size_t capacity,
                      std::vector<SlotRead>& delivered) {
  delivered.clear();
  const std::vector<std::pair<int, size_t>> starts = SlotAnswers(answer);
  for (size_t i = 0; i < starts.size() && static_cast<int>(i) < count; ++i) {
    const int slot = first + static_cast<int>(i);
    if (starts[i].first != slot) break;
    const size_t end = i + 1 < starts.size() ? starts[i + 1].second : answer.size();
    SlotRead read{slot, ReadOutcome::Refused, {}};
    read.Outcome = ParseObject(nullptr, answer.substr(starts[i].second, end - starts[i].second),
                               type, read.Data, capacity);
    const bool whole = ReadSucceeded(read.Outcome);
    if (!whole) read.Data.clear();
    delivered.push_back(std::move(read));
    if (!whole) break;
  }
}

bool HasObjectStore(const PhoneLink& link) {
  return link.ExtensionsAvailable;
}

ReadOutcome PhoneObjects::QueryObjectTypes() {
  Catalogue = ObjectCatalogue();
  if (!HasObjectStore(link_)) return ReadOutcome::Empty;
  // AT^SBNR=? answers one group per type: ("bmp",(0-3)),("mid",(0-9)),...
  link_.RunCommand("AT^SBNR=?");
  if (link_.Outcome() != ReadOutcome::Done) return link_.Outcome();
  int position = 0;
  while (true) {
    Text group = UpperCaseAscii(NextGroup(link_, position));
    if (group.empty()) break;
    SlotRange range;
    size_t open = group.find('(');
    size_t close = group.find(')');
    if (open != Text::npos && close != Text::npos && close > open)
      range = SaneRange(ParseRange(std::string_view(group).substr(open + 1, close - open - 1)));
    for (int type : {kObjectBmp, kObjectMid, kObjectVcs, kObjectVcf}) {
      if (group.find(ObjectTypeCode(type)) == Text::npos) continue;
      Catalogue.Types |= ObjectTypeBit(type);
      Catalogue.RangeOf(type) = range;
    }
  }
  return Found(Catalogue.Types != 0);
}

bool PhoneObjects::TypeCheck(int type) {
  if (type >= 0 && type < kObjectTypeLimit && Catalogue.Offers(type)) return true;
  QueryObjectTypes();
  return type >= 0 && type < kObjectTypeLimit && Catalogue.Offers(type);
}

ReadOutcome PhoneObjects::Unoffered() const {
  // The catalogue was asked for: a silent phone, or one without the type.
  const bool silent = HasObjectStore(link_) && link_.Outcome() == ReadOutcome::NotAnswered;
  return silent ? ReadOutcome::NotAnswered : ReadOutcome::Refused;
}

ReadOutcome PhoneObjects::ReadObject(int type, int slot, std::string& data, size_t capacity) {
  data.clear();
  if (!TypeCheck(type)) return Unoffered();
  ResponseTimeoutScope timeout(link_, kReadTimeout);
  // AT^SBNR="MID",2 answers ^SBNR: "mid",2,<part>,<parts> and a line of
  // hexadecimal data per part; an empty slot a header without parts, or
  // "+CME ERROR: not found".
  link_.RunLocation("AT^SBNR=\"" + Text(ObjectTypeCode(type)) + "\"," + IntToText(slot));
  if (link_.Outcome() != ReadOutcome::Done) return link_.Outcome();
  return ParseObject(&link_, link_.Answer(), type, data, capacity);
}

ReadOutcome PhoneObjects::ReadLine(int type, int first, int count, size_t capacity,
                                   std::vector<SlotRead>& delivered) {
  delivered.clear();
  if (!TypeCheck(type)) return Unoffered();
  ResponseTimeoutScope timeout(link_, kReadTimeout);
  // AT^SBNR="VCF",0;^SBNR="VCF",1;... answers each slot in turn and one
  // final result; the first error ends the line (V.250 5.4).
  const Text command = "^SBNR=\"" + Text(ObjectTypeCode(type)) + "\",";
  Text line = "AT";
  for (int i = 0; i < count; ++i) line += (i > 0 ? ";" : "") + command + IntToText(first + i);
  link_.RunLocation(line);
  const ReadOutcome outcome = link_.Outcome();
  if (outcome == ReadOutcome::NotAnswered) return outcome;
  // What came before an error is still the answers of the commands before it.
  SplitSlotAnswers(link_.Answer(), type, first, count, capacity, delivered);
  return outcome;
}

bool SlotReader::OnLines() const {
  return objects_.LineReads && objects_.Lines.Concatenation != SlotLines::Verdict::Refused &&
         objects_.Lines.SlotsPerLine > 1;
}

void SlotReader::Learn(int delivered) {
  SlotLines& lines = objects_.Lines;
  if (delivered >= 2) {
    lines.Concatenation = SlotLines::Verdict::Accepted;
    lines.SlotsPerLine = std::min(lines.SlotsPerLine, delivered);
  } else {
    lines.Concatenation = SlotLines::Verdict::Refused;
  }
}

ReadOutcome SlotReader::ReadAlone(int slot, std::string& data) {
  const ReadOutcome outcome = objects_.ReadObject(type_, slot, data, capacity_);
  if (slot == alone_) {
    // The slot a line stopped at answers alone: the line was refused, not it.
    if (learnAt_ >= 0 && ReadSucceeded(outcome)) Learn(learnAt_);
    alone_ = -1;
  }
  return outcome;
}

ReadOutcome SlotReader::Read(int slot, std::string& data) {
  data.clear();
  if (auto found = ahead_.find(slot); found != ahead_.end()) {
    const ReadOutcome outcome = found->second.Outcome;
    data = std::move(found->second.Data);
    ahead_.erase(ahead_.begin(), std::next(found));
    return outcome;
  }
  ahead_.clear();
  const int count = std::min(objects_.Lines.SlotsPerLine, range_.High - slot + 1);
  if (slot == alone_ || !OnLines() || count < 2) return ReadAlone(slot, data);
  std::vector<SlotRead> delivered;
  const ReadOutcome line = objects_.ReadLine(type_, slot, count, capacity_, delivered);
  if (line == ReadOutcome::NotAnswered) return line;
  size_t whole = 0;
  while (whole < delivered.size() && ReadSucceeded(delivered[whole].Outcome)) ++whole;
  const int wholeCount = static_cast<int>(whole);
  SlotLines& lines = objects_.Lines;
  const bool accepted = lines.Concatenation == SlotLines::Verdict::Accepted;
  if (whole < delivered.size()) {
    // A slot's answer came but not whole: what it is alone is its outcome.
    alone_ = delivered[whole].Slot;
    learnAt_ = -1;
    delivered.resize(whole);
  } else if (wholeCount == count && line == ReadOutcome::Done) {
    lines.Concatenation = SlotLines::Verdict::Accepted;
  } else if (line == ReadOutcome::Done) {
    // A final OK for fewer answers than commands: the phone left some out.
    Learn(wholeCount);
  } else if (line == ReadOutcome::Empty && (wholeCount > 0 || accepted)) {
    // "not found" ended a line the phone answers command by command: the
    // answer of the slot it stopped at.
    lines.Concatenation = SlotLines::Verdict::Accepted;
    delivered.push_back({slot + wholeCount, ReadOutcome::Empty, {}});
  } else {
    // Another error may be the line's rather than the slot's: alone, the
    // slot tells.
    alone_ = slot + wholeCount;
    learnAt_ = line == ReadOutcome::Refused ? wholeCount : -1;
  }
  for (SlotRead& read : delivered) ahead_.emplace(read.Slot, std::move(read));
  if (ahead_.empty()) return ReadAlone(slot, data);
  return Read(slot, data);
}

bool PhoneObjects::WriteAttempt(int type, std::string_view base, std::string_view data) {
  const bool showsProgress = type == kObjectBmp || type == kObjectMid;
  const int parts = static_cast<int>(ObjectPartCount(data.size()));
  // A business card is deleted first: the phone does not overwrite a card.
  if (type == kObjectVcf) link_.RunCommand(Text(base) + ",0");
  size_t offset = 0;
  for (int part = 1; part <= parts; ++part) {
    if (showsProgress) link_.ShowProgress(PartProgress(part, parts));
    // AT^SBNW="MID",2,1,4 answers the prompt "> " for the part's data.
    link_.Terminator = "> ";
    link_.RunCommand(Text(base) + "," + IntToText(part) + "," + IntToText(parts) + "\r");
    link_.Terminator.clear();
    if (!link_.LastOk) return false;
    // The last part takes all the rest, however long: TxBuffer grows.
    const size_t count = part < parts ? kObjectPartBytes : data.size() - offset;
    std::string hex;
    hex.reserve(count * 2 + 1);
    for (size_t i = 0; i < count; ++i) hex += ByteToHex(static_cast<uint8_t>(data[offset + i]));
    hex += kCtrlZ;
    offset += count;
    link_.TxBuffer = hex;
    const bool showErrors = link_.ShowErrors;
    if (type == kObjectVcf) link_.ShowErrors = false;
    link_.WriteBufferAndAwait(link_.TxBuffer.size());
    link_.ShowErrors = showErrors;
    if (!link_.LastOk) return false;
  }
  return true;
}

size_t PhoneObjects::WriteObject(int type, int slot, std::string_view data) {
  if (!HasObjectStore(link_) || !TypeCheck(type)) return 0;
  ResponseTimeoutScope timeout(link_, kWriteTimeout);
  const Text base = "AT^SBNW=\"" + Text(ObjectTypeCode(type)) + "\"," + IntToText(slot);
  if (data.empty()) {
    // AT^SBNW="BMP",3,0 deletes the slot's object.
    link_.RunCommand(base + ",0");
    link_.ReinitBeforeNext();
    return 0;
  }
  for (int attempt = 1; attempt <= kWriteAttempts; ++attempt) {
    if (WriteAttempt(type, base, data)) return data.size();
    link_.ReinitBeforeNext();
    ++FailedWrites;
  }
  link_.ShowError(MessageText(5) + " ID=" + IntToText(slot));
  link_.LastOk = false;
  return 0;
}

}  // namespace kavlor
