#pragma once

#include "core/models.h"

namespace ai {

// Whether the host can file under the classification's category: whether its clean-up leaves a
// name of a folder of its own. When the clean-up fails, the name is judged as it stands; the
// failure is the filing's to report.
bool has_usable_category(const Classification& classification);

// The category that a file's extension suggests, for when the model names none.
Classification default_classification(const Text& file_name, Language language);

}  // namespace ai
