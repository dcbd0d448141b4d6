// What the user is told about a file that nothing could read.
#pragma once

#include "extract/extractors.h"

namespace ai::advice {

Extraction for_doc();
Extraction for_xlsx();
Extraction for_xls();
Extraction for_pptx();
Extraction for_ppt(const Text& file_name, double kilobytes);

}  // namespace ai::advice
