// The output folder of a run: the categories already in it, and tidying it after the host's moves.
#pragma once

#include "support/text.h"

namespace ai {

// The names of the folders in `output_folder`, links to folders included. A failure is logged and
// yields no names.
std::vector<Text> get_existing_categories(const Text& output_folder);

// Removes every folder below `root` that holds nothing, or nothing but such folders. Links and
// junctions below `root` are neither entered nor removed. A removal that fails is logged; a folder
// below `root` that cannot be listed throws OSError.
void remove_empty_directories(const Text& root);

}  // namespace ai
