#pragma once

#include "core/models.h"

namespace ai {

// The category that a file's extension suggests, for when the model names none.
Classification default_classification(const Text& file_name, Language language);

}  // namespace ai
