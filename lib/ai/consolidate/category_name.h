// The model names categories one file at a time, so one kind of content arrives as "PNG", "图片"
// and "图片文件". These tests tell, without a model, which names mean the same.
#pragma once

#include "support/text.h"

namespace ai {

// The name of a category or a subcategory, analysed once for many comparisons.
class CategoryName {
 public:
  explicit CategoryName(const Text& name);

  // In lower case, without modifiers such as "文件" and "other" and without separators. May be
  // empty.
  const Text& core() const { return core_; }
  // Its set in `_FILE_TYPE_SYNONYMS`, or None.
  const py::object& synonym_group() const { return synonym_group_; }

  // Equal but for letter case and spaces.
  bool reads_like(const CategoryName& other) const;
  // Equal cores, one synonym group, or one core inside the other.
  bool means_same_as(const CategoryName& other) const;

 private:
  Text lower_;
  Text core_;
  py::object synonym_group_;
};

// The name under which to file `name` in one level of a plan (its categories, or one category's
// subcategories): the key with the most files among those that read alike or mean the same, the
// first of them in a tie, or else `name` itself.
Text match_existing_category(const Text& name, const py::dict& existing);

}  // namespace ai
