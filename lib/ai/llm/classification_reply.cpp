/*
 * Reads a category, subcategory and confidence from a reply, either strictly as JSON or loosely by
 * patterns. Both readers fill gaps with defaults and pass the result through vetted.
 */
#include "llm/classification_reply.h"

#include <cmath>

#include "core/log.h"
#include "llm/reply.h"
#include "support/error.h"
#include "support/signature.h"
#include "support/unicode.h"

namespace ai {
namespace {

// The lookbehind keeps the tail of a "subcategory" key from being read as a category.
constexpr Regex kCategoryPair{R"re((?i)(?<!sub)category"?\s*:\s*"([^"]+)")re"};
constexpr Regex kSubcategoryPair{R"re((?i)subcategory"?\s*:\s*"([^"]+)")re"};
constexpr Regex kConfidencePair{R"re((?i)confidence"?\s*:\s*([0-9.]+))re"};

void repair_keys(const py::dict& fields) {
  const py::object set_default = fields.attr("setdefault");
  if (fields.contains("Category")) set_default("category", fields["Category"]);
  if (fields.contains("Subcategory")) set_default("subcategory", fields["Subcategory"]);
  if (fields.contains("Description")) set_default("subcategory", kGeneralSubcategory);
  if (fields.contains("Confidence")) set_default("confidence", fields["Confidence"]);
  if (fields.contains("Description")) set_default("confidence", 0.8);
}

}  // namespace

Classification vetted(const Classification& parsed) {
  if (!std::isfinite(parsed.confidence())) {
    raise(PyExc_ValueError, fmt("confidence is not a finite number: {}", parsed.confidence()));
  }
  return Classification::of_file(without_surrogates(parsed.category()),
                                 without_surrogates(parsed.subcategory()), parsed.confidence());
}

Reading read_json_classification(const Text& reply, Language language) {
  const py::dict fields = require_type("reply", parse_json(inside_code_fence(reply)), PyDict_Type);
  repair_keys(fields);
  if (!fields.contains("category") || !fields.contains("subcategory") ||
      !fields.contains("confidence")) {
    log::warning("JSON缺少必要字段，尝试从现有字段构建: {}", fields);
  }
  // Looked up after repair_keys, so a capitalised "Category" also counts as named by the model.
  return {vetted(Classification::of_file(get(fields, "category", kDefaultCategory.in(language)),
                                         get(fields, "subcategory", kGeneralSubcategory),
                                         to_float(get(fields, "confidence", 0.7)))),
          fields.contains("category")};
}

Reading read_loose_classification(const Text& reply, Language language) {
  const auto value = [&](const Regex& pair, const Text& fallback) {
    const auto found = pair.search(reply);
    return found ? found->group(1) : fallback;
  };
  // A reply without any pair still gives a result: the default category, the general subcategory,
  // confidence 0.5 and names_category false.
  return {vetted(Classification::of_file(value(kCategoryPair, kDefaultCategory.in(language)),
                                         value(kSubcategoryPair, kGeneralSubcategory),
                                         to_float(value(kConfidencePair, "0.5")))),
          kCategoryPair.search(reply).has_value()};
}

}  // namespace ai
