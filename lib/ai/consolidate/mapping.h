// Rebuilds a plan under new category names. A mapping is a dict from old names to new ones; it is
// applied once, and a name that it lacks stays. The result is a new plan that holds each of the
// given plan's entries once, and its very `unclassified` list. A malformed plan is a KeyError.
#pragma once

#include "core/plan.h"

namespace ai {

// A renamed category brings its subcategories along, to be united with those of the same name.
Plan apply_merge_mapping(const Plan& plan, const py::dict& mapping);

// A renamed category becomes one subcategory, under its old name.
Plan apply_aggregation_mapping(const Plan& plan, const py::dict& mapping);

// The same for `groups`, a dict from each new name to its members. A name's last listing counts.
Plan apply_aggregation_plan(const Plan& plan, const py::dict& groups);

// The members of one group: a text is one name, anything else is iterated.
std::vector<py::object> group_members(py::handle listing);

}  // namespace ai
