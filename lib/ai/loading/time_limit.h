#pragma once

#include "loading/loader.h"

namespace ai {

// The seconds allowed for loading a file of this type and size.
Int get_dynamic_timeout(const Text& file_path);

// load_document on a daemon thread, limited to `seconds` or else to get_dynamic_timeout. After that
// and a short grace wait it abandons the load and throws FileLoadTimeoutException.
std::optional<Text> load_document_with_timeout(const Text& file_path, const LoadOptions& options,
                                               std::optional<Int> seconds = std::nullopt);

}  // namespace ai
