// The last steps of a standard run, when every file has been filed.
#pragma once

#include "organise/options.h"
#include "organise/worker.h"

namespace ai {

void log_summary(const Workload& workload, double seconds);

// Merges similar categories, then names that mean the same, and then aggregates if asked to. What
// the model proposes is adopted only when it has fewer categories; its failures are only logged.
Plan consolidate(const Plan& plan, const Client& client, const OrganiseOptions& options,
                 Int total_files);

}  // namespace ai
