#include "consolidate/edit_distance.h"

#include <numeric>

namespace ai {
namespace {

// About a millisecond's work. Below that, getting the GIL back can cost more than the work itself.
constexpr std::size_t kCellsWorthReleasingGil = 1'000'000;

}  // namespace

Int levenshtein_distance(std::u32string_view first, std::u32string_view second) {
  if (first.size() < second.size()) std::swap(first, second);
  std::optional<py::gil_scoped_release> released;
  if (first.size() * second.size() > kCellsWorthReleasingGil) released.emplace();

  // row[j] is the distance from what has been read of `first` to the first j letters of `second`.
  std::vector<Int> row(second.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (const char32_t letter : first) {
    Int diagonal = row[0]++;
    for (std::size_t j = 0; j < second.size(); ++j) {
      const Int substituted = diagonal + (letter == second[j] ? 0 : 1);
      diagonal = row[j + 1];
      row[j + 1] = std::min({substituted, diagonal + 1, row[j] + 1});
    }
  }
  return row.back();
}

}  // namespace ai
