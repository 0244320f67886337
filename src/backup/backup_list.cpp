#include "backup/backup_list.h"

#include "encoding/text.h"
#include "services/phonebook.h"
#include "storage/atomic_file.h"

namespace kavlor {
namespace {

constexpr std::string_view kManifestHeader = "kavlor-zaloha 1";

}  // namespace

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
    const size_t next = rest.find(' ');
    const std::string kind(rest.substr(0, next));
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    ManifestKind& entry = manifest.Kinds[kind];
    const size_t gap = rest.find(' ');
    const std::string_view first = rest.substr(0, gap);
    const std::string_view after =
        gap == std::string_view::npos ? std::string_view() : rest.substr(gap + 1);
    if (word == "druh") {
      entry.State = std::string(first);
      entry.Items = TextToInt(after).value_or(-1);
    } else if (word == "soubor" && !after.empty()) {
      entry.Files.emplace_back(first == "-" ? -1 : TextToInt(first).value_or(-1),
                               std::string(after));
    } else if (word == "pameti") {
      for (const std::string_view code : SplitText(rest, ' ')) {
        const int memory = MemoryOfCode(code);
        if (memory >= 0) entry.Memories = WithMemory(entry.Memories, memory);
      }
    } else if (word == "sloty") {
      for (const std::string_view number : SplitText(rest, ' ')) {
        if (auto slot = TextToInt(number)) entry.Slots.push_back(*slot);
      }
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
  }
  return out;
}

std::string ListedPath(const BackupPlace& place, const std::string& path) {
  return path.starts_with(place.Folder) ? path.substr(place.Folder.size()) : path;
}

std::string ResolvedPath(const BackupPlace& place, const std::string& listed) {
  return listed.starts_with("/") ? listed : place.Folder + listed;
}

void CompareWithEarlierBackup(const BackupPlace& place, const PhoneBackup& data,
                              BackupReport& report) {
  const std::optional<Manifest> earlier = ReadManifest(ManifestPath(place));
  if (!earlier) return;
  for (int k = 0; k < kBackupKindCount; ++k) {
    const BackupKind kind = KindAt(k);
    KindReport& now = report.Kinds[static_cast<size_t>(k)];
    auto found = earlier->Kinds.find(std::string(BackupKindName(kind)));
    if (found == earlier->Kinds.end() || found->second.State != StateWord(KindState::Complete))
      continue;
    const bool lost = (now.State == KindState::NotOffered && found->second.Items > 0) ||
                      (kind == BackupKind::Phonebook && now.State == KindState::Complete &&
                       MemoryInSet(found->second.Memories, kMemoryAD) &&
                       !MemoryInSet(data.PhonebookMemories, kMemoryAD));
    if (!lost) continue;
    now.State = KindState::CutShort;
    now.Outcome = ReadOutcome::Refused;
    report.Refused = true;
  }
}

}  // namespace kavlor
