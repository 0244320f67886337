/*
 * Prints the problem of each refused row, converted from code page 1250 to UTF-8; a row with an
 * empty problem is accepted and not counted.
 */
#include "cli/file_rows.h"

#include <ostream>

#include "encoding/code_page_1250.h"
#include "storage/local_phonebook.h"

namespace kavlor::cli {

int ReportRefusedRows(Context& context, const OutsidePhonebook& file) {
  int refused = 0;
  for (const LocalPhonebookRow& row : file.Rows) {
    if (row.Problem.empty()) continue;
    context.Err() << "Řádek " << row.Line << ": " << Cp1250ToUtf8(row.Problem) << '\n';
    ++refused;
  }
  return refused;
}

}  // namespace kavlor::cli
