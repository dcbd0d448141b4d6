#pragma once

#include "core/plan.h"
#include "organise/options.h"

namespace ai {

// Classifies `files` by the user's own prompt, on a thread pool. Every distinct path stands in the
// plan exactly once. The user's categories are neither merged by the model nor aggregated, and the
// plan gains `processing_info`. When no client can be created, this is organise_standard.
// An error while filing passes, once every file has been worked on.
Plan organise_with_priority(const py::list& files, const OrganiseOptions& options);

}  // namespace ai
