#include "core/plan.h"

namespace ai {
namespace {

constexpr const char* kCategories = "categories";
constexpr const char* kSubcategories = "subcategories";
constexpr const char* kUnclassified = "unclassified";

template <class Container>
Container read(const py::object& record, const char* key, PlanShape shape) {
  return shape.forgiving ? get(record, key, Container()) : py::object(record[key]);
}

template <class View>
std::vector<View> views_of(const py::dict& records, PlanShape shape) {
  std::vector<View> views;
  views.reserve(records.size());
  for (const auto [name, record] : records) {
    views.emplace_back(py::reinterpret_borrow<py::object>(name),
                       py::reinterpret_borrow<py::object>(record), shape);
  }
  return views;
}

// `records[name]`, first added as `{key: Container()}` when it is missing.
template <class Container>
py::object find_or_add(const py::dict& records, const py::object& name, const char* key) {
  if (!records.contains(name)) records[name] = py::dict(py::arg(key) = Container());
  return records[name];
}

}  // namespace

py::list Subcategory::entries() const {
  return read<py::list>(record_, shape_.entries_key, shape_);
}

std::vector<Subcategory> Category::subcategories() const {
  return views_of<Subcategory>(subcategories_by_name(), shape_);
}

py::dict Category::subcategories_by_name() const {
  return read<py::dict>(record_, kSubcategories, shape_);
}

Int Category::entry_count() const {
  Int count = 0;
  for (const Subcategory& subcategory : subcategories()) count += length(subcategory.entries());
  return count;
}

Subcategory Category::subcategory(const Text& name) const {
  return {name, find_or_add<py::list>(subcategories_by_name(), name, shape_.entries_key), shape_};
}

Plan::Plan(PlanShape shape)
    : plan_(py::arg(kCategories) = py::dict(), py::arg(kUnclassified) = py::list()),
      shape_(shape) {}

bool Plan::has_categories_key() const { return plan_.contains(kCategories); }

bool Plan::has_categories() const { return truthy(get(plan_, kCategories)); }

std::vector<Category> Plan::categories() const {
  return views_of<Category>(categories_by_name(), shape_);
}

py::dict Plan::categories_by_name() const { return read<py::dict>(plan_, kCategories, shape_); }

Int Plan::entry_count() const {
  Int count = 0;
  for (const Category& category : categories()) count += category.entry_count();
  return count;
}

py::object Plan::unclassified() const { return get(plan_, kUnclassified, py::list()); }

Category Plan::category(const py::object& name) const {
  return {name, find_or_add<py::dict>(categories_by_name(), name, kSubcategories), shape_};
}

void Plan::add_unclassified(const py::object& entry) const {
  plan_[kUnclassified].attr("append")(entry);
}

Plan Plan::without_categories() const {
  Plan plan(shape_);
  plan.plan_[kUnclassified] = unclassified();
  return plan;
}

void Plan::take_categories_of(const Plan& other) const {
  plan_[kCategories] = other.categories_by_name();
}

}  // namespace ai
