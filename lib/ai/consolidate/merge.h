// Folds categories that name one concept into one. Every file stays, under its subcategory's name;
// subcategories of the same name are united. The given plan is never changed: the result is a new
// plan with the same entries, or the given one when it has fewer than two categories.
#pragma once

#include "core/plan.h"
#include "llm/client.h"

namespace ai {

// Each category is absorbed by the first earlier one that are_categories_similar finds similar and
// that was not itself absorbed. Without a client, this is simple_merge_categories.
Plan merge_similar_categories(const Plan& plan, double threshold,
                              const std::optional<Client>& client);

// The same by spelling alone, where shorter names absorb longer ones.
Plan simple_merge_categories(const Plan& plan);

}  // namespace ai
