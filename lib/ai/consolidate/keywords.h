// The tables by which categories are aggregated without a model. Their order decides between two
// keywords that both fit.
#pragma once

#include "core/language.h"

namespace ai::keywords {

// A main category and the keywords that lead to it.
struct Group {
  Bilingual category;
  Bilingual word_list;

  std::vector<Text> words(Language language) const { return word_list.in(language).split(", "); }
};

// Applied to every plan.
extern const std::array<Group, 10> kMainCategories;

// Applied when the model is of no help, with one more group for the names that fit none.
extern const std::array<Group, 7> kFallbackGroups;
inline constexpr Bilingual kOtherFiles{"其他文件", "Other Files"};

}  // namespace ai::keywords
