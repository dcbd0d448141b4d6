#pragma once

#include "llm/client.h"

namespace ai {

// The global dict in which every judged pair of names keeps its similarity, from 0 to 1, for the
// life of the process. Neither the order nor the case of the names counts.
inline constexpr const char* kSimilarityCache = "_similarity_cache";

// Whether the model rates the names at least `threshold` alike. It is asked once for a pair, and
// not at all when one name contains the other or has no letter or digit. When it fails or gives no
// number, Spelling::resembles decides.
bool are_categories_similar(const Text& first, const Text& second, const Client& client,
                            double threshold);

}  // namespace ai
