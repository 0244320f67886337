// The state file: sections "[name]" of the areas, in registration order, each
// holding the lines that its area writes; "#" starts a comment line. The
// phone's own section is [phone]:
//   registration <stat of TS 27.007 +CREG>
//   cell <lac hex> <cell id hex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sim/phone.h"

namespace phonesim {
namespace {

// Writes the simulated phone's whole state to one text file and reads it back. Saving puts the
// core registration and cell first, then asks each area for its lines, and replaces the old file
// through a temporary one. Loading sorts the lines into sections, checks their names and the core
// lines, and then hands each area its section or seeds it. Both directions match areas by the name
// they report, so the areas must be in place before either call.
constexpr std::string_view kCoreSection = "phone";

// Takes one to four hex digits of either case, so the result stays within 0..65535: "1A2B" becomes
// 6699. Signs, blanks and a 0x prefix are refused.
std::optional<int> HexNumber(const std::string& text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : text) {
    int digit = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                         : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

// Fills the caller's object line by line, so a false return may leave it half changed; LoadState
// therefore passes a copy of core_. A repeated line overrides the earlier one, and a section
// without lines is accepted.
bool LoadCore(const std::vector<std::string>& lines, CoreState& core) {
  for (const std::string& line : lines) {
    std::optional<std::vector<std::string>> words = SplitWords(line);
    if (!words || words->empty()) return false;
    const std::vector<std::string>& w = *words;
    if (w[0] == "registration" && w.size() == 2 && w[1].size() == 1 && w[1][0] >= '0' &&
        w[1][0] <= '5') {
      core.Registration = w[1][0] - '0';
    } else if (w[0] == "cell" && w.size() == 3 && HexNumber(w[1]) && HexNumber(w[2])) {
      core.Lac = *HexNumber(w[1]);
      core.Cell = *HexNumber(w[2]);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool Phone::SaveState(const std::string& path, std::string& error) const {
  std::string text = "# kavlor-phonesim state\n";
  char cell[32];
  // Masking to 16 bits keeps each number at four digits, the most that HexNumber takes back.
  std::snprintf(cell, sizeof cell, "cell %04X %04X\n", core_.Lac & 0xFFFF, core_.Cell & 0xFFFF);
  text += "[" + std::string(kCoreSection) + "]\n";
  text += "registration " + std::to_string(core_.Registration) + "\n" + cell;
  for (const auto& area : areas_) {
    std::vector<std::string> lines;
    area->Save(lines);
    text += "[" + std::string(area->Name()) + "]\n";
    for (const std::string& line : lines) text += line + "\n";
  }
  // Replaced atomically: an interrupted save leaves the old file whole.
  std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    // Writes are buffered, so without the flush a full disk could pass the check below.
    file.flush();
    if (!file) {
      error = "cannot write " + temporary;
      return false;
    }
  }
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    std::filesystem::remove(temporary, code);
    error = "cannot replace " + path;
    return false;
  }
  return true;
}

bool Phone::LoadState(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the state file " + path;
    return false;
  }
  std::map<std::string, std::vector<std::string>, std::less<>> sections;
  std::vector<std::string>* current = nullptr;
  std::string line;
  int lineNumber = 0;
  while (std::getline(file, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      std::string name = line.substr(1, line.size() - 2);
      if (sections.count(name)) {
        error = "section [" + name + "] twice in " + path;
        return false;
      }
      // A header alone creates its entry, so a section without lines still goes to Load as an
      // empty list instead of being seeded. The pointer stays good because map nodes do not move
      // on insertion.
      current = &sections[name];
      continue;
    }
    if (!current) {
      error = path + ":" + std::to_string(lineNumber) + ": a line before the first section";
      return false;
    }
    current->push_back(line);
  }
  // Names are checked before core_ or an area changes, so a misspelt section leaves the phone as
  // it was.
  for (const auto& [name, lines] : sections) {
    bool known = name == kCoreSection;
    for (const auto& area : areas_) known = known || area->Name() == name;
    if (!known) {
      error = "unknown section [" + name + "] in " + path;
      return false;
    }
  }
  CoreState core = core_;
  auto coreLines = sections.find(kCoreSection);
  if (coreLines != sections.end() && !LoadCore(coreLines->second, core)) {
    error = "bad [phone] section in " + path;
    return false;
  }
  core_ = core;
  // An area without a section starts empty.
  for (const auto& area : areas_) {
    auto found = sections.find(area->Name());
    if (found == sections.end()) {
      area->SeedState(Seed::kEmpty);
    } else if (!area->Load(found->second)) {
      error = "bad [" + std::string(area->Name()) + "] section in " + path;
      return false;
    }
  }
  return true;
}

}  // namespace phonesim
