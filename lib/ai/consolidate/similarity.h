#pragma once

#include "llm/client.h"

namespace ai {

// Whether the model rates the names at least `threshold` alike. It is asked once for a pair, and
// not at all when one name contains the other or has no letter or digit. When it fails or gives no
// number, Spelling::resembles decides. Each judged pair keeps its similarity, from 0 to 1, in the
// module's `_similarity_cache` for the life of the process; neither the order nor the case of the
// names counts.
bool are_categories_similar(const Text& first, const Text& second, const Client& client,
                            double threshold);

}  // namespace ai
