/*
 * Turns the text list kept with a backup into a Manifest and back, and uses the list already on
 * disk to judge a new backup. The text is a fixed header line, then lines whose first word says
 * what they hold; ParseManifest gathers those that name a kind into one entry per kind.
 * RenderManifest writes the same words, so a change of the format has to be made in both.
 * EarlierPhone and CompareWithEarlierBackup read whatever list lies at ManifestPath when they are
 * called, so they have to run before a new list takes its place.
 */
#include "backup/backup_list.h"

#include <algorithm>

#include "encoding/text.h"
#include "services/phonebook.h"
#include "storage/atomic_file.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

// ParseManifest wants the first line to equal this exactly, so a changed text here makes existing
// lists unreadable.
constexpr std::string_view kManifestHeader = "kavlor-zaloha 1";

// "<file> <size> <sha256>": the path may hold spaces, the last two fields
// cannot.
void ParseDigestLine(std::string_view rest, bool rows, ManifestKind& entry) {
  // Cut from the right because of the spaces in the path: in "my file.vcf 120 <digest>" the last
  // space is at 15 and the one before it at 11, which leaves the path "my file.vcf" and the size
  // "120".
  const size_t last = rest.rfind(' ');
  // A space at 0 has to end here: last - 1 would wrap round and the next search would start from
  // the end again.
  if (last == std::string_view::npos || last == 0) return;
  const size_t before = rest.rfind(' ', last - 1);
  if (before == std::string_view::npos || before == 0) return;
  const std::string_view path = rest.substr(0, before);
  const std::string_view size = rest.substr(before + 1, last - before - 1);
  const std::string_view digest = rest.substr(last + 1);
  const auto value = TextToInt(size);
  // A line that fails this test leaves its file without a digest; the rest of the list still
  // counts.
  if (!value || *value < 0 || digest.size() != 64) return;
  entry.Digests[std::string(path)] = {rows, *value, std::string(digest)};
}

// Quotes and line ends cannot be part of a field of the list.
std::string Field(const Text& text) {
  std::string out;
  for (const char c : text) out += c == '"' || c == '\r' || c == '\n' ? ' ' : c;
  return out;
}

// "info <IMEI or -> "<maker>" "<model>"": the kind's name first, so that a
// version without this line, which takes the word after the first as a
// kind, finds no new kind in it.
void ParsePhoneLine(std::string_view rest, PhoneIdentity& phone) {
  const std::vector<std::string_view> quoted = SplitText(rest, '"');
  // Piece 0 is the head, 1 the maker, 2 the gap between the quoted fields and 3 the model.
  if (quoted.size() < 4) return;
  const Text first = Trim(quoted[0]);
  // The pieces of head point into first, so first has to stay a named local that outlives them.
  const std::vector<std::string_view> head = SplitText(first, ' ');
  if (head.size() != 2 || head[0] != "info") return;
  phone.Imei = head[1] == "-" ? Text() : Text(head[1]);
  phone.Maker = Text(quoted[1]);
  phone.Model = Text(quoted[3]);
}

std::string PhoneLine(const PhoneIdentity& phone) {
  std::string imei = Field(phone.Imei);
  // The IMEI stands outside the quotes and ParsePhoneLine accepts exactly two words there, so "12
  // 34" has to go out as "12_34".
  std::replace(imei.begin(), imei.end(), ' ', '_');
  return "telefon info " + (imei.empty() ? std::string("-") : imei) + " \"" + Field(phone.Maker) +
         "\" \"" + Field(phone.Model) + "\"\r\n";
}

}  // namespace

// A part brings its own separator when something stands before it: no maker, model "X1" and IMEI
// "35" give "X1 (IMEI 35)".
Text PhoneTitle(const PhoneIdentity& phone) {
  Text title = phone.Maker;
  if (!phone.Model.empty()) title += (title.empty() ? "" : " ") + phone.Model;
  if (!phone.Imei.empty()) title += (title.empty() ? "" : " ") + ("(IMEI " + phone.Imei + ")");
  return title;
}

// These words are part of the file format, and CompareWithEarlierBackup compares against them as
// well.
std::string_view StateWord(KindState state) {
  switch (state) {
    case KindState::Complete:
      return "uplny";
    case KindState::NotOffered:
      return "zadny";
    default:
      return "neuplny";
  }
}

// Apart from the header nothing makes the parse fail: lines that do not fit are skipped, and
// unreadable numbers fall back or are left out.
std::optional<Manifest> ParseManifest(std::string_view content) {
  const auto lines = SplitLines(content);
  if (lines.empty() || lines[0] != kManifestHeader) return std::nullopt;
  Manifest manifest;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const std::string_view word = line.substr(0, space);
    std::string_view rest = line.substr(space + 1);
    if (word == "cas") {
      manifest.Stamp = std::string(rest);
      continue;
    }
    // Has to come before the test of the kind words below, which would skip this line.
    if (word == "telefon") {
      ParsePhoneLine(rest, manifest.Phone);
      continue;
    }
    if (word != "druh" && word != "soubor" && word != "pameti" && word != "sloty" &&
        word != "otisk" && word != "otisk-radku") {
      continue;  // a line of a later version
    }
    const size_t next = rest.find(' ');
    const std::string kind(rest.substr(0, next));
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    // The entry is made at the first mention of the kind, so its lines may come in any order. A
    // kind without a "druh" line keeps an empty state and 0 items.
    ManifestKind& entry = manifest.Kinds[kind];
    const size_t gap = rest.find(' ');
    const std::string_view first = rest.substr(0, gap);
    const std::string_view after =
        gap == std::string_view::npos ? std::string_view() : rest.substr(gap + 1);
    if (word == "druh") {
      entry.State = std::string(first);
      // An unreadable count becomes -1, which CompareWithEarlierBackup does not take for lost
      // items.
      entry.Items = TextToInt(after).value_or(-1);
    } else if (word == "soubor" && !after.empty()) {
      // The path is everything after the slot, so its spaces survive: "soubor sms - my sms.dat"
      // gives slot -1 and "my sms.dat".
      entry.Files.emplace_back(first == "-" ? -1 : TextToInt(first).value_or(-1),
                               std::string(after));
    } else if (word == "pameti") {
      for (const std::string_view code : SplitText(rest, ' ')) {
        const int memory = MemoryOfCode(code);
        // A code that names no memory is negative here and is left out of the set.
        if (memory >= 0) entry.Memories = WithMemory(entry.Memories, memory);
      }
    } else if (word == "sloty") {
      for (const std::string_view number : SplitText(rest, ' ')) {
        if (auto slot = TextToInt(number)) entry.Slots.push_back(*slot);
      }
    } else {
      ParseDigestLine(rest, word == "otisk-radku", entry);
    }
  }
  return manifest;
}

std::optional<Manifest> ReadManifest(const std::string& path) {
  std::string content;
  if (ReadWholeFile(path, content) != 0) return std::nullopt;
  return ParseManifest(content);
}

std::string RenderManifest(const Manifest& manifest) {
  std::string out = std::string(kManifestHeader) + "\r\ncas " + manifest.Stamp + "\r\n";
  for (const auto& [name, kind] : manifest.Kinds) {
    out += "druh " + name + " " + kind.State + " " + IntToText(kind.Items) + "\r\n";
    for (const auto& [slot, path] : kind.Files) {
      out += "soubor " + name + " " + (slot < 0 ? std::string("-") : IntToText(slot)) + " " + path +
             "\r\n";
    }
    // An empty set needs no line: the parser leaves Memories at 0 without one.
    if (kind.Memories != 0) {
      out += "pameti " + name;
      for (int m = 0; m < kMemoryCount; ++m) {
        if (MemoryInSet(kind.Memories, m)) out += " " + std::string(MemoryCode(m));
      }
      out += "\r\n";
    }
    if (!kind.Slots.empty()) {
      out += "sloty " + name;
      for (int slot : kind.Slots) out += " " + IntToText(slot);
      out += "\r\n";
    }
    // Goes by the files, not by the digests, so a digest whose path is not among the kind's files
    // is not written.
    for (const auto& [slot, path] : kind.Files) {
      const auto digest = kind.Digests.find(path);
      if (digest == kind.Digests.end()) continue;
      out += std::string(digest->second.Rows ? "otisk-radku " : "otisk ") + name + " " + path +
             " " + std::to_string(digest->second.Size) + " " + digest->second.Sha256 + "\r\n";
    }
  }
  if (!manifest.Phone.Empty()) out += PhoneLine(manifest.Phone);
  return out;
}

std::string ListedPath(const BackupPlace& place, const std::string& path) {
  // The folder has to end in a slash, as the two are simply joined again in ResolvedPath: with
  // "/b/", the path "/b/a.txt" is listed as "a.txt".
  return path.starts_with(place.Folder) ? path.substr(place.Folder.size()) : path;
}

std::string ResolvedPath(const BackupPlace& place, const std::string& listed) {
  return listed.starts_with("/") ? listed : place.Folder + listed;
}

PhoneIdentity EarlierPhone(const BackupPlace& place) {
  const std::optional<Manifest> list = ReadManifest(ManifestPath(place));
  if (!list) return {};
  // The list's own phone line comes first; without one the identity is taken from the first file
  // of the info kind. A failure on the way gives an empty identity.
  if (!list->Phone.Empty()) return list->Phone;
  const auto info = list->Kinds.find(std::string(BackupKindName(BackupKind::Info)));
  if (info == list->Kinds.end() || info->second.Files.empty()) return {};
  std::string content;
  if (ReadWholeFile(ResolvedPath(place, info->second.Files[0].second), content) != 0) return {};
  // "<label>: <value>" lines, as RenderInfo writes them.
  PhoneIdentity phone;
  for (const std::string_view line : SplitLines(content)) {
    // The first ": " ends the label, so a value may hold the same two characters.
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    const std::string_view label = line.substr(0, colon);
    const Text value(line.substr(colon + 2));
    if (label == MessageText(114)) phone.Maker = value;
    if (label == MessageText(115)) phone.Model = value;
    if (label == MessageText(123)) phone.Imei = value;
  }
  return phone;
}

void CompareWithEarlierBackup(const BackupPlace& place, const PhoneBackup& data,
                              BackupReport& report) {
  const std::optional<Manifest> earlier = ReadManifest(ManifestPath(place));
  if (!earlier) return;
  for (int k = 0; k < kBackupKindCount; ++k) {
    const BackupKind kind = KindAt(k);
    KindReport& now = report.Kinds[static_cast<size_t>(k)];
    auto found = earlier->Kinds.find(std::string(BackupKindName(kind)));
    // A kind the earlier list does not call complete proves no loss, so it is not compared.
    if (found == earlier->Kinds.end() || found->second.State != StateWord(KindState::Complete))
      continue;
    // Lost means that a complete earlier kind with, say, 12 items is now not offered at all, or
    // that the phonebook is complete again but without the AD memory it had.
    const bool lost = (now.State == KindState::NotOffered && found->second.Items > 0) ||
                      (kind == BackupKind::Phonebook && now.State == KindState::Complete &&
                       MemoryInSet(found->second.Memories, kMemoryAD) &&
                       !MemoryInSet(data.PhonebookMemories, kMemoryAD));
    if (!lost) continue;
    // StateWord gives this state as "neuplny", so a list written from this report does not call
    // the kind complete.
    now.State = KindState::CutShort;
    now.Outcome = ReadOutcome::Refused;
    report.Refused = true;
  }
}

}  // namespace kavlor
