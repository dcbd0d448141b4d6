#pragma once

#include "support/text.h"

namespace ai {

// An XLS file keeps its workbook in a chain of sectors. When that of a small workbook runs in a
// circle, xlrd follows it until memory runs out. Throws ValueError for such a file, and what xlrd
// would for one whose container is otherwise damaged. Files of other formats pass.
void require_finite_sector_chain(const Text& path);

// The workbook stream of an XLS file, after the checks above. Nothing for a file of another
// format, for one without a workbook, and where xlrd is not installed. Throws what xlrd does for
// a stream whose sectors are damaged.
std::optional<py::bytes> read_workbook_stream(const Text& path);

}  // namespace ai
