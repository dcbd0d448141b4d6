// The one owner of a plan's shape:
//
//   {"categories": {name: {"subcategories": {name: {"files": [entry, ...]}}}},
//    "unclassified": [entry, ...]}
//
// A plan of folders has "folders" in place of "files". The classes are views: they keep the
// identity and the order of the dicts they stand for, and their copies share them. None locks.
#pragma once

#include "support/text.h"

namespace ai {

// How a plan's dicts are read.
struct PlanShape {
  const char* entries_key;
  // Whether a missing key reads as empty; otherwise it is a KeyError.
  bool forgiving = false;
};

inline constexpr PlanShape kFilePlan{"files"};
inline constexpr PlanShape kForgivingFilePlan{"files", true};
inline constexpr PlanShape kFolderPlan{"folders"};

class Subcategory {
 public:
  Subcategory(Text name, py::object record, PlanShape shape)
      : name_(std::move(name)), record_(std::move(record)), shape_(shape) {}

  const Text& name() const { return name_; }
  py::list entries() const;

  void add(const py::object& entry) const { entries().append(entry); }
  // Appends the very entries of `other`, in their order.
  void add_all_of(const Subcategory& other) const { entries().attr("extend")(other.entries()); }

 private:
  Text name_;
  py::object record_;
  PlanShape shape_;
};

class Category {
 public:
  Category(py::object key, py::object record, PlanShape shape)
      : key_(std::move(key)), record_(std::move(record)), shape_(shape) {}

  // Throws TypeError when a plan from the host has a key that is no text.
  Text name() const { return key_; }
  const py::object& key() const { return key_; }
  std::vector<Subcategory> subcategories() const;
  py::dict subcategories_by_name() const;
  // In all its subcategories.
  Int entry_count() const;

  // The subcategory of that name, added at the end when it is new.
  Subcategory subcategory(const Text& name) const;

 private:
  py::object key_;
  py::object record_;
  PlanShape shape_;
};

class Plan {
 public:
  // A new, empty plan.
  explicit Plan(PlanShape shape = kFilePlan);
  // A view of an existing one.
  explicit Plan(py::dict plan, PlanShape shape = kFilePlan)
      : plan_(std::move(plan)), shape_(shape) {}

  const py::dict& dict() const { return plan_; }
  // For plans from the host, in which "categories" may be missing or None: whether the key is
  // there, and whether it holds any category.
  bool has_categories_key() const;
  bool has_categories() const;
  std::vector<Category> categories() const;
  py::dict categories_by_name() const;
  Int category_count() const { return length(categories_by_name()); }
  // In all its categories.
  Int entry_count() const;
  // A plan without the key reads as having none.
  py::object unclassified() const;

  // The category of that name, added at the end when it is new.
  Category category(const py::object& name) const;
  void add_unclassified(const py::object& entry) const;

  // A new plan to regroup this one into: no categories yet, and this plan's own unclassified list.
  Plan without_categories() const;
  // Replaces this plan's categories by those of `other`; every other key stays.
  void take_categories_of(const Plan& other) const;

 private:
  py::dict plan_;
  PlanShape shape_;
};

}  // namespace ai
