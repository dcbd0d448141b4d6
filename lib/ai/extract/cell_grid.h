#pragma once

#include "support/text.h"

namespace ai {

// python-calamine sizes the grid of an XLS sheet by what the sheet's records claim: its
// dimensions, and the row and column of each cell that holds a value. It asks for that memory at
// once, and when it gets none the process aborts. One damaged byte can claim billions of cells,
// while the format's own grid has 65536 rows and 256 columns.
//
// Throws ValueError for an XLS file with a sheet that claims a cell beyond that grid, after the
// checks of `require_finite_sector_chain`. Sheets are read as python-calamine reads them: each
// from where the workbook's list of sheets says it starts, up to its end. Files of other formats
// pass. Requires xlrd, without which nothing is checked.
void require_cells_within_grid(const Text& path);

}  // namespace ai
