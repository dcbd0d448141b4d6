#pragma once

#include "support/text.h"

namespace ai {

// A category name reduced to its letters and digits, in lower case, for comparisons that need no
// model. A name without any says nothing of its files: it resembles only the identical name.
class Spelling {
 public:
  explicit Spelling(Text name);

  const Text& name() const { return name_; }
  bool empty() const { return letters_.empty(); }

  // One contains the other, they begin alike, or they differ in at most 30% of the longer one.
  bool resembles(const Spelling& other) const;
  // One contains the other, or both are long enough to judge and they begin alike or differ by at
  // most three edits.
  bool merges_with(const Spelling& other) const;

 private:
  bool nests_with(const Spelling& other) const;
  bool begins_like(const Spelling& other) const;

  Text name_;
  std::u32string letters_;
};

}  // namespace ai
