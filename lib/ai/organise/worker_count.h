#pragma once

#include "organise/options.h"

namespace ai {

// Both counts are 1 when the host's built-in vision model would read some of the files, because it
// crashes when two threads use it at once.

// The number of workers for a standard run, which may be 0: what the host's thread manager
// recommends for this mix of files, within the user's limit. Errors of the thread manager pass,
// and an entry without a path is a KeyError.
Int choose_worker_count(std::span<const FileEntry> entries, const OrganiseOptions& options);

// The size of a priority run's pool: `max_workers`. In a local run with images, which that model
// may read, one thread at least, so that the run does not fail for a lower `max_workers`.
Int choose_pool_size(Int max_workers, std::span<const FileEntry> entries, bool is_local);

}  // namespace ai
