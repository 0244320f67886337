/*
 * Turns a text resource into pairs of numbers and accepts the table only as a whole: a stray
 * character, an out-of-range value or a wrong count rejects all of it.
 */
#include "controls/layout_table.h"

#include <QFile>
#include <QString>
#include <charconv>

namespace kavlor {

std::optional<std::vector<LayoutEntry>> ParseLayoutTable(std::string_view text) {
  std::vector<int> words;
  size_t at = 0;
  while (at < text.size()) {
    char ch = text[at];
    if (ch == '#') {
      while (at < text.size() && text[at] != '\n') ++at;
    } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      ++at;
    } else {
      // from_chars stops at the first non-digit, so "12#" reads 12 and meets the comment next,
      // while "12a" fails one round later.
      int value = 0;
      auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
      if (error != std::errc() || value < 0 || value > 0xFFFF) return std::nullopt;
      words.push_back(value);
      at = static_cast<size_t>(end - text.data());
    }
  }
  // A leading count of 2 demands 1 + 2 × 2 = 5 words. A lone 0 passes and yields an empty table.
  if (words.empty() || words.size() != 1 + 2 * static_cast<size_t>(words[0])) return std::nullopt;
  std::vector<LayoutEntry> entries;
  for (size_t i = 1; i + 1 < words.size(); i += 2) entries.push_back({words[i], words[i + 1]});
  return entries;
}

std::optional<std::vector<LayoutEntry>> ReadLayoutTable(std::string_view name) {
  QFile file(QStringLiteral(":/tables/") +
             QString::fromLatin1(name.data(), qsizetype(name.size())) + QStringLiteral(".txt"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  return ParseLayoutTable(std::string_view(bytes.constData(), size_t(bytes.size())));
}

}  // namespace kavlor
