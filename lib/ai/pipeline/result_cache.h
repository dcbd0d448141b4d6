// The host's cache of classified files. When it fails or is missing, that costs a warning.
#pragma once

#include "pipeline/file_result.h"

namespace ai {

// A copy of the record as the host stored it, which stays as it was: its `file_info` need not be
// `entry`.
std::optional<FileResult> find_cached_result(const FileEntry& entry);

void cache_result(const FileEntry& entry, const FileResult& result);

}  // namespace ai
