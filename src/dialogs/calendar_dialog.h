#pragma once
// "Schůzky": a calendar entry created or edited, with the month window
// beside it (a clicked day goes into both dates). Saving changes only the
// appointment list; the calendar reaches the phone with `Command::SendCalendar`.
#include <cstddef>
#include <optional>

namespace kavlor {

class MainWindow;

// Opens the dialog for the appointment at `position` of the window's list
// (none: a new entry). True when an entry was saved. Nothing opens without
// an appointment list.
bool RunCalendarDialog(MainWindow& window, std::optional<size_t> position);

}  // namespace kavlor
