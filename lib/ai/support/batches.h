#pragma once

#include "support/python.h"

namespace ai {

// `items` in their order, cut into batches of `size`. The last one may be shorter.
template <class T>
std::vector<std::vector<T>> in_batches(const std::vector<T>& items, std::size_t size) {
  std::vector<std::vector<T>> batches;
  for (const T& item : items) {
    if (batches.empty() || batches.back().size() == size) batches.emplace_back();
    batches.back().push_back(item);
  }
  return batches;
}

}  // namespace ai
