#pragma once

#include "organise/options.h"

namespace ai {

// The number of workers for a standard run, which may be 0: what the host's thread manager
// recommends for this mix of files, within the user's limit and limit_for_vision_model.
// Errors of the thread manager pass, and an entry without a path is a KeyError.
Int choose_worker_count(std::span<const FileEntry> entries, const OrganiseOptions& options);

// 1 when the host's built-in vision model would read some of the files, because it crashes when two
// threads use it at once; else `workers`.
Int limit_for_vision_model(Int workers, std::span<const FileEntry> entries, bool is_local);

}  // namespace ai
