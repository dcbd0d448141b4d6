#include "consolidate/name_merge.h"

#include "consolidate/category_name.h"
#include "core/log.h"

namespace ai {
namespace {

// For each absorbed category's name, the name of the one that absorbs it. A name always points to
// a heavier category, or to an earlier one of the same weight, so every chain ends.
py::dict find_merges(const std::vector<Category>& categories) {
  std::vector<CategoryName> names;
  names.reserve(categories.size());
  for (const Category& category : categories) names.emplace_back(category.name());

  py::dict merges;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    const Category& earlier = categories[i];
    if (merges.contains(earlier.name())) continue;
    for (std::size_t j = i + 1; j < categories.size(); ++j) {
      const Category& later = categories[j];
      if (!names[i].means_same_as(names[j]) || merges.contains(later.name())) continue;
      if (earlier.entry_count() >= later.entry_count()) {
        merges[later.name()] = earlier.name();
      } else {
        merges[earlier.name()] = later.name();
      }
    }
  }
  return merges;
}

Text final_name(Text name, const py::dict& merges) {
  while (merges.contains(name)) name = merges[name];
  return name;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): from `source` into `target`; one caller.
void pour(const Category& source, const Category& target) {
  for (const Subcategory& subcategory : source.subcategories()) {
    target.subcategory(match_existing_category(subcategory.name(), target.subcategories_by_name()))
        .add_all_of(subcategory);
  }
}

}  // namespace

void post_merge_categories(const Plan& plan) {
  if (plan.category_count() <= 1) return;
  const std::vector<Category> categories = plan.categories();
  const py::dict merges = find_merges(categories);
  if (merges.empty()) return;

  log::info("🔄 分类后聚合: 合并 {} 个重复分类", merges.size());
  for (const auto [absorbed, absorbing] : merges) {
    log::info("  合并: '{}' -> '{}'", absorbed, absorbing);
  }
  const Plan merged;
  for (const Category& category : categories) {
    pour(category, merged.category(final_name(category.name(), merges)));
  }
  plan.take_categories_of(merged);
  log::info("🔄 聚合完成: {} 个分类", merged.category_count());
}

}  // namespace ai
