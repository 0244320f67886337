#pragma once
// "Vložení a úprava pref. operátora": a preferred operator added or edited
// in the list; the phone gets the list with the sending of the operators.
#include <cstddef>
#include <optional>

namespace kavlor {

class MainWindow;

// `position`: the operator edited (its place in the list); none for a new one.
void RunOperatorDialog(MainWindow& window, std::optional<size_t> position);

}  // namespace kavlor
