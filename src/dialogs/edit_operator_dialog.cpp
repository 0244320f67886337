/*
 * Edits one entry of the preferred operators kept in the application state. The dialog is filled
 * from that list and, when they are loaded, from the known networks; its OK handler passes the
 * typed label and index to ApplyPreferredOperator. The outcome decides whether the user is asked
 * about overwriting, sees an error and stays in the dialog, or leaves it, after which the
 * selection is cleared and the views are redrawn.
 */
#include "dialogs/edit_operator_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "encoding/code_page_1250.h"
#include "services/networks.h"
#include "shell/gui_link_ui.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "texts/message_texts.h"
#include "ui_dl_prefoper.h"
#include "views/list_window.h"

namespace kavlor {
namespace {

constexpr int kQuestionCaption = 34;
constexpr int kNoCodeText = 38;
constexpr int kOverwriteQuestion = 39;
constexpr int kLabelLength = 40;

}  // namespace

void RunOperatorDialog(MainWindow& window, std::optional<size_t> position) {
  AppState& state = window.State();
  NetworkList* preferred = state.Networks.Preferred ? &*state.Networks.Preferred : nullptr;
  // Without a loaded preferred list nothing opens. A position equal to the size is already out of
  // range: with three entries, 3 is refused.
  if (!preferred || (position && *position >= preferred->size())) return;
  const NetworkList* known = state.Networks.Known ? &*state.Networks.Known : nullptr;

  QDialog dialog(&window);
  Ui::PrefOperDialog form;
  BuildDialog(dialog, form);
  // Zero and an empty field pass this pattern, so the index is judged on OK through the
  // BadPosition outcome.
  form.operatorIndex->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]*")), form.operatorIndex));
  form.operatorChoice->lineEdit()->setMaxLength(kLabelLength);
  if (known) {
    for (const NetworkEntry& entry : *known) {
      form.operatorChoice->addItem(ToQString(KnownNetworkLabel(entry)));
    }
  }
  // Qt selects the first item added to an empty box; -1 drops that choice before the edit text is
  // set.
  form.operatorChoice->setCurrentIndex(-1);
  // The index the entry had on opening, kept apart from the one typed later; empty for a new
  // operator.
  std::optional<int> edited;
  if (position) {
    const NetworkEntry& entry = (*preferred)[*position];
    edited = entry.Status;
    form.operatorIndex->setText(QString::number(entry.Status));
    form.operatorChoice->setEditText(ToQString(KnownNetworkLabel(entry)));
  } else {
    form.operatorChoice->setEditText(QString());
  }
  // A refused label keeps the dialog open for another try.
  QObject::disconnect(form.buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(form.buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    const Text label = ToText(form.operatorChoice->currentText());
    const Text index = Trim(ToText(form.operatorIndex->text()));
    PreferredOutcome outcome =
        ApplyPreferredOperator(*preferred, known, label, index, edited, false);
    // The first call was made with false for overwriting. Declining closes the whole dialog as a
    // cancel; agreeing repeats the call with true, and that second outcome still passes through
    // the error checks below.
    if (outcome == PreferredOutcome::NeedsOverwrite) {
      if (window.AskUser(MessageText(kQuestionCaption), MessageText(kOverwriteQuestion)) !=
          kButtonOk) {
        dialog.reject();
        return;
      }
      outcome = ApplyPreferredOperator(*preferred, known, label, index, edited, true);
    }
    if (outcome == PreferredOutcome::Refused) {
      window.Parts().linkUi.ShowError(MessageText(kNoCodeText));
      return;
    }
    if (outcome == PreferredOutcome::BadPosition) {
      window.Parts().linkUi.ShowError(Utf8ToCp1250("Index musí být číslo od 1."));
      return;
    }
    dialog.accept();
  });
  if (dialog.exec() != QDialog::Accepted) return;
  state.ClearSelection();
  window.List()->Refresh();
  window.RepaintChildren();
}

}  // namespace kavlor
