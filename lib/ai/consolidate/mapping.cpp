/*
 * Rebuilds a plan by pouring its subcategories into a fresh one under mapped category names. The
 * public functions differ in the form of their mapping and in what a renamed category turns into;
 * regroup does the work for all of them.
 */
#include "consolidate/mapping.h"

#include "core/log.h"

namespace ai {
namespace {

enum class Renamed { KeepsSubcategories, BecomesSubcategory };

// With "Photos" mapped to "Media", the files of Photos/Trips go to Media/Trips when subcategories
// are kept, and to Media/Photos when the category becomes one.
Plan regroup(const Plan& plan, const py::dict& mapping, Renamed renamed) {
  Plan result = plan.without_categories();
  for (const Category& category : plan.categories()) {
    // Looked up once per category, so chains are not followed: with A to B and B to C, the files
    // of A end in B.
    const Category target = result.category(mapping.attr("get")(category.key(), category.key()));
    // A category mapped to its own name counts as not renamed and keeps its subcategories.
    const bool demoted =
        renamed == Renamed::BecomesSubcategory && !target.key().equal(category.key());
    for (const Subcategory& subcategory : category.subcategories()) {
      target.subcategory(demoted ? category.name() : subcategory.name()).add_all_of(subcategory);
    }
  }
  return result;
}

}  // namespace

Plan apply_merge_mapping(const Plan& plan, const py::dict& mapping) {
  return regroup(plan, mapping, Renamed::KeepsSubcategories);
}

Plan apply_aggregation_mapping(const Plan& plan, const py::dict& mapping) {
  Plan result = regroup(plan, mapping, Renamed::BecomesSubcategory);
  log::info("聚合完成，类别数量从 {} 减少到 {}", plan.category_count(), result.category_count());
  return result;
}

Plan apply_aggregation_plan(const Plan& plan, const py::dict& groups) {
  const py::dict mapping;
  for (const py::object& name : elements(groups)) {
    // Turns the groups around into old name to new name. A later group overwrites an earlier one,
    // so a category listed twice moves only once.
    for (const py::object& member : group_members(groups[name])) mapping[member] = name;
  }
  return apply_aggregation_mapping(plan, mapping);
}

std::vector<py::object> group_members(py::handle listing) {
  // A text can itself be iterated, so without this test "图片" would count as two names of one
  // character each.
  if (py::isinstance<Text>(listing)) return {Text(listing)};
  return elements(listing);
}

}  // namespace ai
