// Folds many categories into a few main ones, of which they become subcategories. Every file stays.
// The given plan is never changed: the result is a new plan with the same entries, or the given one
// when there is nothing to do.
#pragma once

#include "core/language.h"
#include "core/plan.h"
#include "llm/client.h"

namespace ai {

// Applies the predefined main categories. When that leaves clearly more than `max_categories`, the
// model groups the rest, under names that the host has made safe as folder names. Without a client
// or a usable answer, simple_aggregate_categories does. Throws only for a malformed plan.
Plan intelligent_aggregate_categories(const Plan& plan, const std::optional<Client>& client,
                                      Int max_categories, const LanguageChoice& language);

// Sorts a plan of more than `max_categories` categories into at most eight, by fixed keywords.
Plan simple_aggregate_categories(const Plan& plan, Int max_categories,
                                 const LanguageChoice& language);

}  // namespace ai
