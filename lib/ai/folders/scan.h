#pragma once

#include "support/text.h"

namespace ai {

// One dict (`folder_path`, `folder_name`, `relative_path`, `parent_path`) for every folder below
// `root`; a folder's children stand together, before any of their own. A link to a folder is listed
// but not entered. What cannot be read contributes nothing, and is no error.
py::list scan_folder_structure(const Text& root);

}  // namespace ai
