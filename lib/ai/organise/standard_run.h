#pragma once

#include "core/plan.h"
#include "organise/options.h"

namespace ai {

// Classifies `files` on worker threads and consolidates the categories. Every distinct path that is
// left after duplicate removal stands in the plan exactly once, under a category or as
// unclassified. Errors of the set-up pass, except that a client that cannot be created leaves every
// file unclassified. It resets `processed_count`, so two of these runs should not overlap.
Plan organise_standard(const py::list& files, const OrganiseOptions& options);

}  // namespace ai
