#pragma once
// What an edit field lets the user type.
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <optional>
#include <string>

#include "encoding/code_page_1250.h"
#include "encoding/text.h"
#include "services/phonebook.h"

namespace kavlor {

// Digits and blank, "#", "*", "+", "-", "?".
inline void AcceptTelephoneNumber(QLineEdit* field) {
  field->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 #*+\\-?]*")), field));
}

// Everything except the characters in `refused`.
inline void RefuseCharacters(QLineEdit* field, const QString& refused) {
  field->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[^") + QRegularExpression::escape(refused) +
                         QStringLiteral("]*")),
      field));
}

// Index fields take 1 and up; an empty field lets the program choose.
inline void AcceptIndex(QLineEdit* field) {
  field->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[1-9][0-9]{0,4}")), field));
}

// The index as typed: nothing for an empty field (the program chooses),
// 0 for text that is no index from 1 to the largest one a memory has.
inline std::optional<int> TypedIndex(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  bool ok = false;
  const int index = trimmed.toInt(&ok);
  return ok && index >= 1 && index <= kMaxPhoneIndex ? index : 0;
}

// Told when TypedIndex gives 0.
inline Text IndexRangeText() {
  return Utf8ToCp1250("Index musí být číslo od 1 do " + std::to_string(kMaxPhoneIndex) + ".");
}

}  // namespace kavlor
