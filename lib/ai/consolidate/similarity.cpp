/*
 * Decides whether two category names mean the same, trying the cheapest means first. Names without
 * letters or digits are compared exactly; then come the cache, containment, the model and finally
 * spelling. Results from containment onwards are stored under a key that ignores order and case,
 * so a later call compares the stored number with its own threshold.
 */
#include "consolidate/similarity.h"

#include "consolidate/prompts.h"
#include "consolidate/spelling.h"
#include "core/globals.h"
#include "core/log.h"
#include "llm/chat_prompt.h"
#include "llm/reply.h"
#include "support/error.h"

namespace ai {
namespace {

constexpr double kSameSimilarity = 1.0;
constexpr double kContainedSimilarity = 0.9;
constexpr double kNoSimilarity = 0.0;

// The prompt's own labels for the two names, which a wordy reply repeats. Not so the end of
// "同一类别1.0", where the digit begins the rating.
constexpr Regex kNameLabel{R"(类别[12](?!\.?\d))"};
// Group 1 is the number, group 2 an optional percent sign, half or full width.
constexpr Regex kNumber{R"((\d+(?:\.\d+)?)\s*([%％]?))"};

// Labels go before the search: "类别1和类别2的相似度是0.8" would otherwise yield 1 instead of 0.8. A percent
// sign divides by 100, so "85%" gives 0.85, and anything above 1 is capped at 1.
std::optional<double> read_similarity(const Text& reply) {
  const auto number = kNumber.search(kNameLabel.replace(without_reasoning(reply), " "));
  if (!number) return std::nullopt;
  const double scale = number->group(2).empty() ? 1 : 100;
  return std::min(to_float(number->group(1)) / scale, kSameSimilarity);
}

// An empty result stands for a failed call as well as a reply without a number; both are logged,
// and the caller then falls back on spelling.
std::optional<double> ask_for_similarity(const Text& first, const Text& second,
                                         const Client& client) {
  const auto ask = [&] {
    const ChatPrompt prompt(prompts::kSimilarityRules, prompts::kSimilarityRequest);
    const py::dict names("cat1"_a = first, "cat2"_a = second);
    const Text reply = reply_text(prompt.send(client, names)).strip();
    const auto similarity = read_similarity(reply);
    if (!similarity) log::warning("无法从LLM响应中提取相似度值: {}", reply);
    return similarity;
  };
  return attempt(ask,
                 [](const Error& error) { log::error("使用LLM判断类别相似性时出错: {}", error); });
}

}  // namespace

bool are_categories_similar(const Text& first, const Text& second, const Client& client,
                            double threshold) {
  const Spelling first_spelling(first);
  const Spelling second_spelling(second);
  if (first_spelling.empty() || second_spelling.empty()) return first == second;

  // The braces select the overload of std::minmax that returns copies; the one for two arguments
  // would return references to temporaries that die with this statement. Sorting gives a pair the
  // same key in either order.
  const auto [low, high] = std::minmax({first.lower(), second.lower()});
  const py::tuple key = py::make_tuple(low, high);
  const py::dict cache = globals::kSimilarityCache.get();
  if (cache.contains(key)) return to_float(cache[key]) >= threshold;

  if (low.contains(high) || high.contains(low)) {
    cache[key] = low == high ? kSameSimilarity : kContainedSimilarity;
    return true;
  }
  if (const auto similarity = ask_for_similarity(first, second, client)) {
    cache[key] = *similarity;
    return *similarity >= threshold;
  }
  // The verdict from spelling is cached too, as 1 or 0, so a failed pair is not sent to the model
  // again.
  const bool similar = first_spelling.resembles(second_spelling);
  cache[key] = similar ? kSameSimilarity : kNoSimilarity;
  return similar;
}

}  // namespace ai
