#pragma once
// What the import and the send say about the rows of a phonebook file that
// they leave out.
#include "cli/cli.h"

namespace kavlor {
struct OutsidePhonebook;
}  // namespace kavlor

namespace kavlor::cli {

// "Řádek 7: chybí číslo" on standard error for every row with a problem;
// returns their number.
int ReportRefusedRows(Context& context, const OutsidePhonebook& file);

}  // namespace kavlor::cli
