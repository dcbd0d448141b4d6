// The ten main categories that the model's own inventions are folded into first.
#pragma once

#include "core/language.h"
#include "core/plan.h"

namespace ai {

// A new dict from each main category to the list of its keywords.
py::dict get_predefined_category_mapping(const LanguageChoice& language);

// Files each category under the main category of the keyword that it equals, else of the first that
// it contains or is part of. Returns the given plan itself when no name changes.
Plan apply_predefined_category_mapping(const Plan& plan, const LanguageChoice& language);

}  // namespace ai
