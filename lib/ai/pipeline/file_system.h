// Reading and tidying the disk around a run.
#pragma once

#include "support/text.h"

namespace ai {

// The names of the folders in `folder`, links to folders included, in the system's order.
// Throws OSError.
std::vector<Text> subfolder_names(const Text& folder);

// The same, but a failure is logged and yields no names.
std::vector<Text> get_existing_categories(const Text& output_folder);

// `content` (always empty), `filetype`, `filesize`, `ctime` and `filename`. Throws OSError.
py::dict get_file_info(const Text& file_path);

// Removes every folder below `root` that holds nothing, or nothing but such folders. Links and
// junctions below `root` are neither entered nor removed. A removal that fails is logged; a folder
// below `root` that cannot be listed throws OSError.
void remove_empty_directories(const Text& root);

}  // namespace ai
