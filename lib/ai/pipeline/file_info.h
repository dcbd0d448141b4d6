#pragma once

#include "support/text.h"

namespace ai {

// `content` (always empty), `filetype`, `filesize`, `ctime` and `filename`. Throws OSError.
py::dict get_file_info(const Text& file_path);

}  // namespace ai
