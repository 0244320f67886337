#pragma once
// "Preferovaný operátor": the form of a preferred operator, a known
// network's label (or a code) and its place in the list.
#include <functional>

#include "encoding/text.h"
#include "services/networks.h"

class QWidget;

namespace kavlor {

// What the form does after OK: stays open for another try, or closes as
// saved or as cancelled.
struct OperatorFormAnswer {
  bool Close = false;
  bool Saved = false;
};
// Shows `edited` (nullptr for a new operator) with the known networks to
// choose from; on OK hands the label and the index typed to `save`. True
// when it closed as saved.
bool EditOperatorForm(
    QWidget* parent, const NetworkEntry* edited, const NetworkList* known,
    const std::function<OperatorFormAnswer(const Text& label, const Text& index)>& save);

}  // namespace kavlor
