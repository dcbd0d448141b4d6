/*
 * Finds which categories to fold together, by model or by spelling, and leaves the rebuilding to
 * apply_merge_mapping. Both ways produce a dict from absorbed to absorbing names in which no
 * absorbing name is itself absorbed. That matters because the mapping is applied only once,
 * without following chains.
 */
#include "consolidate/merge.h"

#include "consolidate/mapping.h"
#include "consolidate/similarity.h"
#include "consolidate/spelling.h"
#include "core/log.h"
#include "support/batches.h"
#include "support/error.h"

namespace ai {
namespace {

// Sets both the pace of the progress log and how many comparisons one failure can cost.
constexpr std::size_t kBatchSize = 20;

bool has_several_categories(const Plan& plan) {
  return plan.has_categories() && plan.category_count() > 1;
}

// Each name in its turn, unless absorbed itself, absorbs the later names that the model finds
// similar to it.
class ModelMerge {
 public:
  ModelMerge(const Plan& plan, double threshold, const Client& client)
      : unsettled_(elements(plan.categories_by_name())), threshold_(threshold), client_(client) {}

  // The names that no turn has settled.
  const std::vector<py::object>& unsettled() const { return unsettled_; }
  const py::dict& absorbed() const { return absorbed_; }

  // Compares a name only with those still unsettled, so no pair is asked about twice. Of A, B and
  // C, if A absorbs C, then B finds nothing left to compare with, and the turn of C ends at once.
  void take_turn(const py::object& name) {
    if (absorbed_.contains(name)) return;
    // Must come before the comparisons: it keeps the name from being compared with itself and from
    // being absorbed in a later turn, and drops what earlier turns absorbed.
    std::erase_if(unsettled_, [&](const py::object& other) {
      return other.is(name) || absorbed_.contains(other);
    });
    for (const auto& candidates : in_batches(unsettled_, kBatchSize)) compare(name, candidates);
  }

 private:
  // Here a failure, such as a name that is no text, costs only the rest of one batch.
  void compare(const py::object& name, const std::vector<py::object>& candidates) {
    // Matches recorded before the failure stay in absorbed_, and the next batch is still tried.
    attempt([&] { absorb_similar(name, candidates); },
            [](const Error& error) { log::error("比较类别相似性时出错: {}", error); });
  }

  void absorb_similar(const py::object& name, const std::vector<py::object>& candidates) {
    for (const py::object& candidate : candidates) {
      if (are_categories_similar(name, candidate, client_, threshold_)) absorbed_[candidate] = name;
    }
    collect_garbage();
  }

  std::vector<py::object> unsettled_;
  py::dict absorbed_;
  double threshold_;
  // Only a reference, so the client must outlive this object.
  const Client& client_;
};

// Both mappings lead from each absorbed name to the one that absorbs it.
py::dict mapping_by_model(const Plan& plan, double threshold, const Client& client) {
  ModelMerge merge(plan, threshold, client);
  // Formed before the first turn, as the turns shrink the unsettled list.
  const auto batches = in_batches(merge.unsettled(), kBatchSize);
  for (std::size_t i = 0; i < batches.size(); ++i) {
    log::info("处理第 {}/{} 批类别比较", i + 1, batches.size());
    for (const py::object& name : batches[i]) merge.take_turn(name);
  }
  return merge.absorbed();
}

py::dict mapping_by_spelling(const Plan& plan) {
  std::vector<Text> names = texts(plan.categories_by_name());
  // Shorter names come first, so an absorbing name is never longer than the absorbed one. The
  // stable sort keeps names of equal length in the plan's order.
  std::ranges::stable_sort(names, {}, &Text::size);

  const py::dict absorbed;
  std::vector<Spelling> staying;
  for (const Text& name : names) {
    Spelling spelling(name);
    // Searches only names that stay, which rules out chains, and takes the earliest fit.
    const auto absorbing = std::ranges::find_if(
        staying, [&](const Spelling& earlier) { return earlier.merges_with(spelling); });
    if (absorbing == staying.end()) {
      staying.push_back(std::move(spelling));
    } else {
      absorbed[name] = absorbing->name();
    }
  }
  return absorbed;
}

}  // namespace

Plan merge_similar_categories(const Plan& plan, double threshold,
                              const std::optional<Client>& client) {
  // Tested before the number of categories, which simple_merge_categories checks for itself.
  if (!client) return simple_merge_categories(plan);
  if (!has_several_categories(plan)) return plan;
  return apply_merge_mapping(plan, mapping_by_model(plan, threshold, *client));
}

Plan simple_merge_categories(const Plan& plan) {
  if (!has_several_categories(plan)) return plan;
  return apply_merge_mapping(plan, mapping_by_spelling(plan));
}

}  // namespace ai
