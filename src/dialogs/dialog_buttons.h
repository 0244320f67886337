#pragma once
// Qt names its standard buttons in English unless a translation is loaded;
// the program's dialogs speak Czech.
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "controls/qt_text.h"

namespace kavlor {

inline void CzechButtons(QDialogButtonBox* buttons) {
  const std::pair<QDialogButtonBox::StandardButton, const char*> texts[] = {
      {QDialogButtonBox::Ok, "OK"},
      {QDialogButtonBox::Cancel, "Storno"},
      {QDialogButtonBox::Close, "Zavřít"},
  };
  for (const auto& [which, text] : texts) {
    if (QPushButton* button = buttons->button(which)) button->setText(Utf8ToQString(text));
  }
}

// Builds a dialog from its template, with the Czech button names.
template <class Form>
void BuildDialog(QDialog& dialog, Form& form) {
  form.setupUi(&dialog);
  CzechButtons(form.buttons);
}

}  // namespace kavlor
