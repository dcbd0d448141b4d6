/*
 * Registers the consolidation functions for Python. Each declaration pairs a signature with a
 * lambda that turns the parsed arguments into a Plan, a Client or a language choice, calls the C++
 * function and, where the result is a plan, hands back its dict. Small helpers build the
 * parameters and read them again, so that functions sharing a parameter also share its name and
 * default. The declare functions only register; consolidation itself runs when Python calls a
 * lambda.
 */
#include "consolidate/bindings.h"

#include "consolidate/aggregate.h"
#include "consolidate/category_name.h"
#include "consolidate/edit_distance.h"
#include "consolidate/mapping.h"
#include "consolidate/merge.h"
#include "consolidate/name_merge.h"
#include "consolidate/predefined.h"
#include "consolidate/similarity.h"
#include "consolidate/spelling.h"
#include "consolidate/synonyms.h"
#include "core/globals.h"

namespace ai {
namespace {

// Shared by the pairwise test and the merge, so that by default both hold a pair to the same bar.
constexpr double kDefaultThreshold = 0.8;
// The target, not the limit: intelligent_aggregate_categories tolerates two more, so by default it
// goes beyond the predefined mapping only from 11 categories on.
constexpr Int kDefaultMaxCategories = 8;

// The names given here must equal those by which the readers below fetch the values.
Parameter plan_parameter() { return param::dict("organized_files"); }
Parameter language_parameter() { return param::text("language", "Chinese"); }
Parameter target_parameter() { return param::integer("max_categories", kDefaultMaxCategories); }

// Usable only in functions that list plan_parameter().
Plan plan(const Arguments& args) { return Plan(args.dict("organized_files")); }
LanguageChoice language(const Arguments& args) { return {args.text("language")}; }

// None becomes an absent client, which sends merging to the comparison by spelling and aggregation
// to the fixed keywords.
std::optional<Client> optional_client(const Arguments& args) {
  if (args["llm"].is_none()) return std::nullopt;
  return Client(args["llm"]);
}

// Sequences other than texts are compared by giving each distinct element a letter.
Int distance_between(const py::object& first, const py::object& second) {
  // Code points make the distance count characters rather than bytes. A text paired with something
  // else takes the general path below, which iterates over it.
  if (py::isinstance<Text>(first) && py::isinstance<Text>(second)) {
    return levenshtein_distance(Text(first).code_points(), Text(second).code_points());
  }
  // One alphabet serves both sequences, so equal elements get equal letters: [10, 20, 10] and [10,
  // 30] can become 0 1 0 and 0 2, at distance 2. Elements are dict keys here, so they must be
  // hashable, and Python's equality decides: 1 and 1.0 share a letter.
  const py::dict alphabet;
  const auto spelled = [&](const py::object& sequence) {
    std::u32string letters;
    for (const py::handle element : sequence) {
      // The size is taken before the insertion, so a new element gets the next free number, while
      // a known one keeps its own. The numbers are mere labels and need not be real characters.
      const Int letter = to_int(alphabet.attr("setdefault")(element, alphabet.size()));
      letters += static_cast<char32_t>(letter);
    }
    return letters;
  };
  // C++ leaves open which argument is spelled first. That may change the letters but not the
  // distance, which depends only on which of them are equal.
  return levenshtein_distance(spelled(first), spelled(second));
}

void declare_similarity(Exports& exports) {
  const Parameters names{param::text("cat1"), param::text("cat2")};
  exports.value(globals::kSimilarityCache.name(), [] { return py::dict(); });
  exports.function({"levenshtein_distance", {param::any("s1"), param::any("s2")}},
                   [](const Arguments& args) { return distance_between(args["s1"], args["s2"]); });
  // Needs no model. It asks `resembles`, whereas simple_merge_categories asks `merges_with`, so
  // the two need not agree on a pair.
  exports.function({"are_categories_similar_simple", names}, [](const Arguments& args) {
    return Spelling(args.text("cat1")).resembles(Spelling(args.text("cat2")));
  });
  exports.function(
      {"are_categories_similar",
       names + Parameters{param::any("llm"), param::real("threshold", kDefaultThreshold)}},
      [](const Arguments& args) {
        // The client is built without a test for None, as this call has no path that does without
        // a model.
        return are_categories_similar(args.text("cat1"), args.text("cat2"), Client(args["llm"]),
                                      args.real("threshold"));
      });
}

void declare_merging(Exports& exports) {
  exports.function(
      {"merge_similar_categories",
       {plan_parameter(), param::real("similarity_threshold", kDefaultThreshold),
        param::optional("llm")}},
      [](const Arguments& args) {
        // Has an effect only with a client; the merge by spelling takes no threshold.
        const double threshold = args.real("similarity_threshold");
        return merge_similar_categories(plan(args), threshold, optional_client(args)).dict();
      });
  exports.function({"simple_merge_categories", {plan_parameter()}}, [](const Arguments& args) {
    return simple_merge_categories(plan(args)).dict();
  });
}

void declare_mappings(Exports& exports) {
  // This dict and that of apply_aggregation_mapping run in opposite directions: {"Media":
  // ["Photos", "Clips"]} here says the same as {"Photos": "Media", "Clips": "Media"} there.
  exports.function(
      {"apply_aggregation_plan", {plan_parameter(), param::dict("aggregation_plan")}},
      [](const Arguments& args) {
        return apply_aggregation_plan(plan(args), args.dict("aggregation_plan")).dict();
      });
  exports.function(
      {"apply_aggregation_mapping", {plan_parameter(), param::dict("category_mapping")}},
      [](const Arguments& args) {
        return apply_aggregation_mapping(plan(args), args.dict("category_mapping")).dict();
      });
  // The result is the mapping itself and not a plan, hence no dict() call.
  exports.function(
      {"get_predefined_category_mapping", {language_parameter()}},
      [](const Arguments& args) { return get_predefined_category_mapping(language(args)); });
  exports.function({"apply_predefined_category_mapping", {plan_parameter(), language_parameter()}},
                   [](const Arguments& args) {
                     return apply_predefined_category_mapping(plan(args), language(args)).dict();
                   });
}

void declare_aggregation(Exports& exports) {
  exports.function(
      {"intelligent_aggregate_categories",
       {plan_parameter(), param::optional("llm"), target_parameter(), language_parameter()}},
      [](const Arguments& args) {
        return intelligent_aggregate_categories(plan(args), optional_client(args),
                                                args.integer("max_categories"), language(args))
            .dict();
      });
  exports.function(
      {"simple_aggregate_categories", {plan_parameter(), target_parameter(), language_parameter()}},
      [](const Arguments& args) {
        const Int target = args.integer("max_categories");
        return simple_aggregate_categories(plan(args), target, language(args)).dict();
      });
}

void declare_category_names(Exports& exports) {
  // synonym_group_of reads the sets through the same globals entry, so the exported name has to
  // come from there too.
  exports.value(globals::kFileTypeSynonyms.name(), make_file_type_synonyms);
  // core() returns a reference into a temporary CategoryName. The lambda's deduced return type is
  // a value, so the text is copied out in time; returning a reference would leave it dangling.
  exports.function({"_extract_category_core", {param::text("name")}},
                   [](const Arguments& args) { return CategoryName(args.text("name")).core(); });
  exports.function({"_get_synonym_group", {param::text("name")}}, [](const Arguments& args) {
    return CategoryName(args.text("name")).synonym_group();
  });
  exports.function(
      {"_match_existing_category", {param::text("new_name"), param::dict("existing_dict")}},
      [](const Arguments& args) {
        return match_existing_category(args.text("new_name"), args.dict("existing_dict"));
      });
  exports.function({"_post_merge_categories", {param::dict("organized_files")}},
                   [](const Arguments& args) {
                     // Built directly because the plan() helper does not pass kForgivingFilePlan.
                     // The local name hides that helper within the lambda.
                     const Plan plan(args.dict("organized_files"), kForgivingFilePlan);
                     // Called for its effect on `plan`, so the dict has to be fetched afterwards.
                     post_merge_categories(plan);
                     return plan.dict();
                   });
}

}  // namespace

// The functions above are local to this file, so a new group takes effect only once it is called
// from here.
void declare_consolidate(Exports& exports) {
  declare_similarity(exports);
  declare_merging(exports);
  declare_mappings(exports);
  declare_aggregation(exports);
  declare_category_names(exports);
}

}  // namespace ai
