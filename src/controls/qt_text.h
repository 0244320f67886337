#pragma once
// The one crossing between Text (code page 1250) and QString, through the
// code page's own table.
#include <QString>
#include <string_view>

#include "encoding/text.h"

namespace kavlor {

QString ToQString(std::string_view text);
// Characters the code page lacks become '?'.
Text ToText(const QString& text);
// Czech literals of the GUI, written in UTF-8 in the source.
QString Utf8ToQString(std::string_view utf8);

}  // namespace kavlor
