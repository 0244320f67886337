/*
 * Converts what each kind of phone accepted between PhoneCapabilities records and the sections of
 * a settings-style text file, and loads and stores that file. Reading runs from LoadCapabilities
 * through ParseCapabilities to RecordOf, where a value that the small parsers refuse drops its
 * whole section. Writing runs from StoreCapabilities to RenderCapabilities, whose text helpers
 * produce the forms those parsers read, so both directions have to change together. No records are
 * kept in memory between calls: each store reads the file, replaces one record and rewrites the
 * whole.
 */
#include "storage/phone_capabilities.h"

#include <algorithm>
#include <utility>

#include "storage/atomic_file.h"
#include "storage/settings_file.h"

namespace kavlor {
namespace {

// Only this prefix is matched on reading. The number after it is ignored there and given anew from
// 1 on writing.
constexpr std::string_view kSectionPrefix = "Telefon";
// Larger than any block or line a phone takes; a bigger number is damage.
constexpr int32_t kMaxCount = 32767;

// These words must stay readable by LearnedOf, which tests "?" itself and leaves the other two to
// the settings file's boolean reader.
std::string_view LearnedText(Learned learned) {
  return learned == Learned::Yes ? "yes" : learned == Learned::No ? "no" : "?";
}

// No value means damaged text, which is different from Unknown, the regular meaning of "?".
std::optional<Learned> LearnedOf(std::string_view text) {
  if (text == "?") return Learned::Unknown;
  const int value = SettingsTextToBool(text);
  if (value < 0) return std::nullopt;
  return value == 1 ? Learned::Yes : Learned::No;
}

// A count of 0 (not learned) up to kMaxCount.
std::optional<int> CountOf(std::string_view text) {
  int32_t value = 0;
  // A count out of range is refused here, not clamped: "40000" makes its section unreadable.
  // RenderCapabilities clamps before writing so that this does not happen to its own output.
  if (!SettingsTextToInteger(text, value) || value < 0 || value > kMaxCount) return std::nullopt;
  return value;
}

// One unknown code refuses the whole list, because a partial set would describe a phone with fewer
// memories. A repeated code just sets its bit again. "SM,ME" sets bits 1 and 2 and gives 6.
std::optional<MemorySet> MemoriesOf(std::string_view text) {
  MemorySet set = 0;
  for (const std::string_view code : SplitText(text, ',')) {
    const int memory = MemoryOfCode(code);
    if (memory < 0) return std::nullopt;
    set = WithMemory(set, memory);
  }
  return set;
}

// Codes come out in table order, whatever order they were read in: both "SM,ME" and "ME,SM" are
// written back as "SM,ME".
std::string MemoriesText(MemorySet set) {
  std::string text;
  for (int m = 0; m < kMemoryCount; ++m) {
    if (!MemoryInSet(set, m)) continue;
    if (!text.empty()) text += ',';
    text += MemoryCode(m);
  }
  return text;
}

// "BMP 0-3": three to eight letters, a space and two slot numbers.
std::optional<ObjectSlots> SlotsOf(std::string_view text) {
  const size_t space = text.find(' ');
  // The first dash after the space separates the numbers, so in "BMP 0--1" the second dash is left
  // as the sign of -1.
  const size_t dash = text.find('-', space == std::string_view::npos ? 0 : space);
  if (space == std::string_view::npos || dash == std::string_view::npos) return std::nullopt;
  ObjectSlots slots{Text(text.substr(0, space))};
  if (slots.Code.empty() || slots.Code.size() > 8 ||
      !std::all_of(slots.Code.begin(), slots.Code.end(),
                   [](char c) { return c >= 'A' && c <= 'Z'; })) {
    return std::nullopt;
  }
  const auto low = CountOf(text.substr(space + 1, dash - space - 1));
  // An empty range ends below its start: "BMP 0--1".
  int32_t high = 0;
  // CountOf would refuse the -1 of an empty range, so the upper number is checked here with -1 as
  // its lowest value.
  if (!low || !SettingsTextToInteger(text.substr(dash + 1), high) || high < -1 ||
      high > kMaxCount) {
    return std::nullopt;
  }
  slots.Low = *low;
  slots.High = high;
  return slots;
}

// All or nothing, as with the memories. The order of the items is kept, and it matters: comparing
// two records compares these vectors element by element.
std::optional<std::vector<ObjectSlots>> ObjectsOf(std::string_view text) {
  std::vector<ObjectSlots> objects;
  for (const std::string_view item : SplitText(text, ',')) {
    const auto slots = SlotsOf(item);
    if (!slots) return std::nullopt;
    objects.push_back(*slots);
  }
  return objects;
}

std::string ObjectsText(const std::vector<ObjectSlots>& objects) {
  std::string text;
  for (const ObjectSlots& slots : objects) {
    if (!text.empty()) text += ',';
    text += slots.Code + " " + std::to_string(slots.Low) + "-" + std::to_string(slots.High);
  }
  return text;
}

// The first entry with the name wins. The pointer leads into the section and is good only while
// that section stays unchanged; null means the key is absent, not that its value is empty.
const Text* Value(const SettingsFile::Section& section, std::string_view key) {
  for (const SettingsFile::Entry& entry : section.Entries) {
    if (entry.Name == key) return &entry.Value;
  }
  return nullptr;
}

// A record with every key of the form; a key missing or not readable
// leaves the section out. "-" stands for memories or objects not seen.
std::optional<PhoneCapabilities> RecordOf(const SettingsFile::Section& section) {
  // The lines below address these keys by position, so a new key belongs at the end or the indices
  // must be renumbered. The check for null has to come before the first dereference.
  const Text* keys[] = {
      Value(section, "Maker"),        Value(section, "Model"),      Value(section, "Revision"),
      Value(section, "Ranges"),       Value(section, "RangeBlock"), Value(section, "Concatenation"),
      Value(section, "SlotsPerLine"), Value(section, "Memories"),   Value(section, "Objects")};
  if (std::any_of(std::begin(keys), std::end(keys), [](const Text* v) { return v == nullptr; }))
    return std::nullopt;
  PhoneCapabilities record = UnknownPhone(*keys[0], *keys[1], *keys[2]);
  const auto ranges = LearnedOf(*keys[3]);
  const auto block = CountOf(*keys[4]);
  const auto concatenation = LearnedOf(*keys[5]);
  const auto perLine = CountOf(*keys[6]);
  if (!ranges || !block || !concatenation || !perLine) return std::nullopt;
  record.Ranges = *ranges;
  record.RangeBlock = *block;
  record.Concatenation = *concatenation;
  record.SlotsPerLine = *perLine;
  // With "-" the optional stays empty, as UnknownPhone left it, which keeps "not seen" apart from
  // a set that was seen.
  if (*keys[7] != "-") {
    record.Memories = MemoriesOf(*keys[7]);
    if (!record.Memories) return std::nullopt;
  }
  if (*keys[8] != "-") {
    record.Objects = ObjectsOf(*keys[8]);
    if (!record.Objects) return std::nullopt;
  }
  // Looked up apart from the required keys: when absent it leaves Unknown, but when present and
  // unreadable it drops the section like the others.
  if (const Text* ucs2 = Value(section, "Ucs2Names")) {
    const auto learned = LearnedOf(*ucs2);
    if (!learned) return std::nullopt;
    record.Ucs2Names = *learned;
  }
  if (!CapabilitiesStorable(record)) return std::nullopt;
  return record;
}

}  // namespace

PhoneCapabilities UnknownPhone(Text maker, Text model, Text revision) {
  PhoneCapabilities record;
  record.Maker = std::move(maker);
  record.Model = std::move(model);
  record.Revision = std::move(revision);
  return record;
}

// An empty part of the key is refused because SamePhone compares just these three texts, and
// phones that differ only in the blank part would share a record.
bool CapabilitiesStorable(const PhoneCapabilities& record) {
  for (const Text* text : {&record.Maker, &record.Model, &record.Revision}) {
    if (text->empty() || !SettingsFileHolds(*text)) return false;
  }
  return true;
}

std::vector<PhoneCapabilities> ParseCapabilities(std::string_view content) {
  SettingsFile file;
  file.Parse(content);
  std::vector<PhoneCapabilities> records;
  for (const SettingsFile::Section& section : file.Sections()) {
    // Other sections are skipped, and since RenderCapabilities starts from an empty file, they are
    // gone after the next store.
    if (!section.Name.starts_with(kSectionPrefix)) continue;
    auto record = RecordOf(section);
    // The first record of a phone counts; a repeated one is damage.
    if (record && !FindCapabilities(records, record->Maker, record->Model, record->Revision))
      records.push_back(std::move(*record));
  }
  return records;
}

std::string RenderCapabilities(const std::vector<PhoneCapabilities>& records) {
  SettingsFile file;
  int number = 0;
  for (const PhoneCapabilities& record : records) {
    if (!CapabilitiesStorable(record)) continue;
    // The number grows only for records that are written, so sections have no gaps: of three
    // records with the second not storable, the file gets Telefon1 and Telefon2.
    const std::string section = std::string(kSectionPrefix) + std::to_string(++number);
    file.WriteString(section, "Maker", record.Maker);
    file.WriteString(section, "Model", record.Model);
    file.WriteString(section, "Revision", record.Revision);
    file.WriteString(section, "Ranges", LearnedText(record.Ranges));
    file.WriteInteger(section, "RangeBlock", std::clamp(record.RangeBlock, 0, kMaxCount));
    file.WriteString(section, "Concatenation", LearnedText(record.Concatenation));
    file.WriteInteger(section, "SlotsPerLine", std::clamp(record.SlotsPerLine, 0, kMaxCount));
    file.WriteString(section, "Memories",
                     record.Memories ? MemoriesText(*record.Memories) : std::string("-"));
    file.WriteString(section, "Objects",
                     record.Objects ? ObjectsText(*record.Objects) : std::string("-"));
    file.WriteString(section, "Ucs2Names", LearnedText(record.Ucs2Names));
  }
  return file.Render();
}

// The directory and file name are joined as they are, so programDir must end with a path
// separator.
std::vector<PhoneCapabilities> LoadCapabilities(const std::string& programDir) {
  std::string content;
  if (ReadWholeFile(programDir + kCapabilitiesFileName, content) != 0) return {};
  return ParseCapabilities(content);
}

bool StoreCapabilities(const std::string& programDir, const PhoneCapabilities& record) {
  std::vector<PhoneCapabilities> records = LoadCapabilities(programDir);
  // The old record is erased and the new one appended, so the phone stored last stands last in the
  // file.
  std::erase_if(records, [&](const PhoneCapabilities& r) {
    return r.SamePhone(record.Maker, record.Model, record.Revision);
  });
  records.push_back(record);
  return WriteFileAtomically(programDir + kCapabilitiesFileName, RenderCapabilities(records));
}

// The result points into `records` and is invalid once that vector grows, shrinks or is destroyed.
const PhoneCapabilities* FindCapabilities(const std::vector<PhoneCapabilities>& records,
                                          const Text& maker, const Text& model,
                                          const Text& revision) {
  for (const PhoneCapabilities& record : records) {
    if (record.SamePhone(maker, model, revision)) return &record;
  }
  return nullptr;
}

}  // namespace kavlor
