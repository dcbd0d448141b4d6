#pragma once

#include "support/python.h"

namespace ai {

// The fewest insertions, deletions and substitutions that turn one text into the other.
Int levenshtein_distance(std::u32string_view first, std::u32string_view second);

}  // namespace ai
