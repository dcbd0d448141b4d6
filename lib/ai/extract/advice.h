// What the user is told about a file that nothing could read.
#pragma once

#include "extract/extractors.h"

namespace ai::advice {

Extraction for_doc();
Extraction for_xlsx();
Extraction for_xls();
Extraction for_pptx();
// Names the file and gives its size: throws OSError when that cannot be read.
Extraction for_ppt(const Text& path);

}  // namespace ai::advice
