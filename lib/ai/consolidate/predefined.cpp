/*
 * Renames a plan's categories to a fixed set of main categories by matching keywords, without
 * asking a model. The keyword groups are turned into a lower-case index, each category name is
 * looked up in it, and the names that change are collected in a mapping that
 * apply_aggregation_mapping carries out. Both public functions read a language other than
 * "Chinese" as English.
 */
#include "consolidate/predefined.h"

#include "consolidate/keywords.h"
#include "consolidate/mapping.h"
#include "core/log.h"

namespace ai {
namespace {

// From each keyword, in lower case, to its main category. One that is listed twice has the place of
// its first listing and the category of its last.
py::dict keyword_index(Language language) {
  const py::dict index;
  for (const keywords::Group& group : keywords::kMainCategories) {
    const Text category = group.category.in(language);
    for (const Text& keyword : group.words(language)) index[keyword.lower()] = category;
  }
  return index;
}

// The whole-name lookup has to come first: the scan takes the first keyword that overlaps, so a
// name equal to a late keyword could otherwise go to an earlier one that it merely contains. The
// scan follows the index's insertion order, so the order of the keyword groups decides between
// several overlaps. With a keyword "resume", both "My Resumes" and "Res" match.
std::optional<Text> main_category(const Text& name, const py::dict& index) {
  const Text lowered = name.lower();
  if (index.contains(lowered)) return index[lowered];
  for (const auto [keyword, category] : index) {
    if (lowered.contains(keyword) || Text(keyword).contains(lowered)) return category;
  }
  return std::nullopt;
}

}  // namespace

py::dict get_predefined_category_mapping(const LanguageChoice& language) {
  const py::dict table;
  for (const keywords::Group& group : keywords::kMainCategories) {
    table[group.category.in(language.or_english())] = group.words(language.or_english());
  }
  return table;
}

Plan apply_predefined_category_mapping(const Plan& plan, const LanguageChoice& language) {
  if (!plan.has_categories_key()) return plan;
  const py::dict index = keyword_index(language.or_english());
  const py::dict mapping;
  for (const Text& name : texts(plan.categories_by_name())) {
    const auto category = main_category(name, index);
    // Names already equal to their main category stay out, so an empty mapping means that nothing
    // would change.
    if (!category || *category == name) continue;
    mapping[name] = *category;
    log::debug("预定义规则映射: {} -> {}", name, *category);
  }
  if (mapping.empty()) {
    log::info("没有找到可以应用的预定义映射规则");
    return plan;
  }
  log::info("应用 {} 条预定义映射规则", mapping.size());
  return apply_aggregation_mapping(plan, mapping);
}

}  // namespace ai
