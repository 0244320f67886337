/*
 * Converts text through the code page table, one byte to one QChar and one code point to one byte.
 */
#include "controls/qt_text.h"

#include <QList>

#include "encoding/code_page_1250.h"

namespace kavlor {

QString ToQString(std::string_view text) {
  QString result;
  result.reserve(qsizetype(text.size()));
  for (char byte : text) {
    // Every code page 1250 character lies in the basic plane.
    result.append(QChar(static_cast<char16_t>(Cp1250ToUnicode(static_cast<unsigned char>(byte)))));
  }
  return result;
}

Text ToText(const QString& text) {
  Text result;
  // UCS-4 joins surrogate pairs, so an emoji becomes one '?' instead of two.
  const QList<uint> codePoints = text.toUcs4();
  result.reserve(size_t(codePoints.size()));
  for (uint codePoint : codePoints) result.push_back(UnicodeToCp1250(char32_t(codePoint)));
  return result;
}

QString Utf8ToQString(std::string_view utf8) {
  return ToQString(Utf8ToCp1250(utf8));
}

}  // namespace kavlor
