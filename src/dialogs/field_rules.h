#pragma once
// What an edit field lets the user type.
#include <QLineEdit>
#include <QRegularExpressionValidator>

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

}  // namespace kavlor
