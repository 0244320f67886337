#pragma once
// The rows of the seven views, built by pure code (no Qt): the list window
// draws the visible ones, a printer draws a page of them, tests read them.
//
// A row is one line of six columns: a row number, a picture, three texts
// (the third after an optional picture), and an index with a fourth text;
// or a wrapped line of text in column 3; or a skipped, empty row. Rows are
// built once per change of the data, the sort column, the font or the
// column edges, never per paint.
#include <functional>
#include <string_view>
#include <vector>

#include "desk/app_state.h"
#include "encoding/text.h"

namespace kavlor {

enum class RowKind {
  Item,     // drawn in the six columns; can be highlighted
  Wrapped,  // a piece of wrapped text in column 3
  Skipped,  // an empty row
};

struct ViewRow {
  RowKind Kind = RowKind::Item;
  int Number = -1;            // column 1; -1 for none
  std::string_view Picture;   // column 2, a picture's resource name; empty for none
  std::string_view Picture5;  // before the text of column 5
  Text Text3, Text4, Text5;   // a wrapped row's text is Text3
  PhoneText Phone3;           // Text3 as the phone holds it, where the code page cannot
  int Number6 = -1;           // column 6: "(" + number + ")"; -1 for none
  Text Text6;
  ItemRef Item;  // what selecting the row selects; none for most rows
};

// The width of a text (code page 1250) in pixels, in the views' font.
using TextWidth = std::function<int(std::string_view text)>;

struct RowLayout {
  TextWidth Width;
  int WrapWidth = 470;  // (PosCol6 - PosCol3) × scale
  int SortKey = 2;      // 2 memory, 3 name, 4 number, 6 index
};

// Splits a text into the pieces DrawWrapped puts on its rows: at most 251
// characters, shortened until it fits `width` (never under 10 characters),
// then back to the last blank or one of "!,.:;?" within 19 more characters
// (the piece keeps that character). An empty text is one empty piece.
std::vector<Text> WrapText(std::string_view text, int width, const TextWidth& measure);

// The rows of a view from the state's lists; a list that is absent adds
// nothing. Names guessed for entries without one are shown, never stored.
std::vector<ViewRow> BuildViewRows(ViewKind view, const AppState& state, const RowLayout& layout);

// Parts of the views, for tests and the benchmark.
void AddPhonebookRows(std::vector<ViewRow>& rows, const EntryList& list, ItemList which,
                      const AppState& state, const RowLayout& layout);
void AddWrappedRows(std::vector<ViewRow>& rows, std::string_view text, const RowLayout& layout);

// The repetition text of an appointment: "Týdně  (úterý,...)", "Měsíčně  (15.)".
Text RepetitionText(const CalendarEntry& entry);
// The message's state text, with a mark for a long message that lacks parts.
Text MessageRowState(const ReceivedMessage& message);

}  // namespace kavlor
