#pragma once

#include "core/plan.h"

namespace ai {

// Of two categories whose names mean the same (see CategoryName), folds the one with fewer files
// into the other, or the later into the earlier. When it folds any, it also unites the matching
// subcategories within every category. Only the plan's categories change, and not after an error.
void post_merge_categories(const Plan& plan);

}  // namespace ai
