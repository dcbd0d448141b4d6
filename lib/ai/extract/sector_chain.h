#pragma once

#include "support/text.h"

namespace ai {

// An XLS file keeps its workbook in a chain of sectors. When that of a small workbook runs in a
// circle, xlrd follows it until memory runs out. Throws ValueError for the bytes of such a file,
// and what xlrd would for one whose container is otherwise damaged. Files of other formats pass.
void require_finite_sector_chain(const py::bytes& contents);

}  // namespace ai
