#include "shell/menu_tables.h"

#include <QFile>
#include <QString>
#include <charconv>

#include "encoding/code_page_1250.h"

namespace kavlor {
namespace {

std::optional<std::string> ReadTable(std::string_view resource) {
  QFile file(QStringLiteral(":/tables/") +
             QString::fromLatin1(resource.data(), qsizetype(resource.size())) +
             QStringLiteral(".txt"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

// The table's lines without comments, blank lines and leading blanks.
std::vector<std::string_view> Lines(std::string_view text) {
  // The views point into the caller's text, so that text must outlive them; the parsers copy what
  // they keep.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // The '#' test comes after the leading blanks are gone, so an indented comment is skipped as
    // well. A '#' further along a line is ordinary content.
    if (!line.empty() && line.front() != '#') lines.push_back(line);
  }
  return lines;
}

// Cuts the first word off the line and also drops the spaces after it, so an empty line afterwards
// proves that nothing follows. An empty line gives an empty word and false.
bool TakeWord(std::string_view& line, std::string_view& word) {
  size_t end = line.find(' ');
  word = line.substr(0, end);
  line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return !word.empty();
}

bool TakeNumber(std::string_view& line, int& number) {
  std::string_view word;
  if (!TakeWord(line, word)) return false;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  // The whole word must be a number from 1 to 65535: "12a" stops before the 'a' and fails, and so
  // do "0" and "65536".
  return error == std::errc() && end == word.data() + word.size() && number > 0 && number <= 0xFFFF;
}

// A quoted text that ends the line.
bool TakeQuoted(std::string_view line, Text& text) {
  if (line.size() < 2 || line.front() != '"' || line.back() != '"') return false;
  std::string utf8;
  for (size_t i = 1; i + 1 < line.size(); ++i) {
    char ch = line[i];
    if (ch == '"') return false;
    if (ch == '\\') {
      // In "a\" the backslash would escape the closing quote: its size is 4, the backslash is at
      // 2, and 2 + 2 >= 4 refuses it.
      if (i + 2 >= line.size()) return false;
      char next = line[++i];
      if (next == 't') {
        ch = '\t';
      } else if (next == '"' || next == '\\') {
        ch = next;
      } else {
        return false;
      }
    }
    utf8.push_back(ch);
  }
  text = Utf8ToCp1250(utf8);
  return true;
}

}  // namespace

std::optional<std::vector<MenuNode>> ParseMenu(std::string_view utf8) {
  std::vector<MenuNode> top;
  // The open popups, innermost last.
  std::vector<MenuNode> open;
  for (std::string_view line : Lines(utf8)) {
    std::string_view keyword;
    TakeWord(line, keyword);
    MenuNode node;
    if (keyword == "menu") {
      node.kind = MenuNode::Kind::Popup;
      if (!TakeQuoted(line, node.text)) return std::nullopt;
      open.push_back(std::move(node));
      continue;
    }
    if (keyword == "end") {
      if (open.empty() || !line.empty()) return std::nullopt;
      node = std::move(open.back());
      open.pop_back();
    } else if (keyword == "item") {
      int number = 0;
      if (!TakeNumber(line, number) || !TakeQuoted(line, node.text)) return std::nullopt;
      node.command = CommandOfNumber(number);
    } else if (keyword == "separator") {
      if (!line.empty()) return std::nullopt;
      node.kind = MenuNode::Kind::Separator;
    } else {
      return std::nullopt;
    }
    if (open.empty()) {
      if (node.kind != MenuNode::Kind::Popup) return std::nullopt;
      top.push_back(std::move(node));
    } else {
      open.back().children.push_back(std::move(node));
    }
  }
  if (!open.empty() || top.empty()) return std::nullopt;
  return top;
}

std::optional<std::vector<MenuNode>> ReadMenu(std::string_view resource) {
  std::optional<std::string> text = ReadTable(resource);
  if (!text) return std::nullopt;
  return ParseMenu(*text);
}

std::optional<std::vector<Accelerator>> ParseAccelerators(std::string_view text) {
  std::vector<Accelerator> accelerators;
  for (std::string_view line : Lines(text)) {
    Accelerator accelerator;
    int number = 0;
    std::string_view key;
    if (!TakeNumber(line, number) || !TakeWord(line, key) || !line.empty()) return std::nullopt;
    accelerator.command = CommandOfNumber(number);
    accelerator.key = std::string(key);
    accelerators.push_back(std::move(accelerator));
  }
  if (accelerators.empty()) return std::nullopt;
  return accelerators;
}

std::optional<std::vector<Accelerator>> ReadAccelerators(std::string_view resource) {
  std::optional<std::string> text = ReadTable(resource);
  if (!text) return std::nullopt;
  return ParseAccelerators(*text);
}

}  // namespace kavlor
