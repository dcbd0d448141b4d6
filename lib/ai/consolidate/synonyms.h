#pragma once

#include "support/text.h"

namespace ai {

// The list `_FILE_TYPE_SYNONYMS`: one set of lower-case names for each type of file. No name is in
// two sets.
py::object make_file_type_synonyms();

}  // namespace ai
