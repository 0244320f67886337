#pragma once
// The comma-separated export of a view and the vCard import into the
// contacts: pure code over the shared state, no Qt, so that the command line
// can run them too.
#include <string>
#include <string_view>

#include "desk/app_state.h"
#include "encoding/text.h"

namespace kavlor {

// The lines of the view (code page 1250, CR LF ends); the device
// information view has none.
std::string ExportViewText(ViewKind view, const AppState& state);
// Whether the view has lines to export: the device information never has.
bool HasExportLines(ViewKind view, const AppState& state);
// Whether an export of the view adds to an existing file.
bool ExportAppends(ViewKind view);
// Writes the view's lines to the file in one atomic step, after the file's
// old content for a view that appends. False, with the file as it was, when
// the old content could not be read or the file not written.
bool WriteViewExport(ViewKind view, const AppState& state, const std::string& path);

struct CardImport {
  int Taken = 0;
  int WithoutName = 0;    // neither FN nor N
  int WithoutNumber = 0;  // no telephone at all
  int Full = 0;           // the contacts list was full
};
// Adds the cards of a vCard file to the local phonebook's contacts and as
// entries of memory AD, each under the lowest contact index not in use.
CardImport ImportVCards(LocalPhonebook& book, std::string_view data);
// "Vizitek načteno: 3, vynecháno: 1 (bez jména 1)".
Text CardImportReport(const CardImport& result);

}  // namespace kavlor
