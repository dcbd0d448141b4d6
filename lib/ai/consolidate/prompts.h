// The prompts of merging and aggregation. The line breaks at their ends belong to them.
#pragma once

#include "core/language.h"

namespace ai::prompts {

// Template text (see ChatPrompt), in Chinese only.
extern const std::string_view kSimilarityRules;
extern const std::string_view kSimilarityRequest;  // {cat1}, {cat2}

// Plain text. The category names stand between the two.
extern const Bilingual kAggregationHead;
extern const Bilingual kAggregationTail;

}  // namespace ai::prompts
