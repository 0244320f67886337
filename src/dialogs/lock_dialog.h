#pragma once
// "Zámky a blokace" and "Přesměrování hovorů": the phone's locks, call
// barrings and call forwarding, read from the phone and changed one by one.
namespace kavlor {

class MainWindow;

void RunLockDialog(MainWindow& window);
void RunForwardDialog(MainWindow& window);

}  // namespace kavlor
