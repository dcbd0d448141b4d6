/*
 * Judges whether category names mean the same by reducing each to a lower-case form, a core and a
 * synonym group, and comparing only those. match_existing_category runs that comparison against
 * the keys of one plan level and lets the number of files decide between several matches.
 */
#include "consolidate/category_name.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/plan.h"

namespace ai {
namespace {

// Each is cut off at most once, in this order.
constexpr std::array kModifierSuffixes{"文件", "文档", "素材",  "资料",     "类",
                                       "类型", "格式", "files", "documents"};
constexpr std::array kModifierPrefixes{"其他", "other"};
// A single character is part of too many unrelated words.
constexpr Int kShortestContainedCore = 2;

// Expects lower case, as the English affixes are. "其他图片文件" loses "文件", then "其他", and leaves "图片".
// A name that is nothing but an affix stays, yet "other files" shrinks to a space and so to an
// empty core.
Text core_of(Text name) {
  for (const Text suffix : kModifierSuffixes) {
    if (name.ends_with(suffix) && name != suffix) name = name.first(-suffix.size());
  }
  for (const Text prefix : kModifierPrefixes) {
    if (name.starts_with(prefix) && name != prefix) name = name.from(prefix.size());
  }
  return name.strip().replace(" ", "").replace("_", "").replace("-", "");
}

// Tries the full name too, since cutting affixes may remove part of what a set lists. The first
// set that holds either form wins.
py::object synonym_group_of(const Text& lower, const Text& core) {
  for (py::set group : elements(globals::kFileTypeSynonyms.get())) {
    if (group.contains(lower) || group.contains(core)) return group;
  }
  return py::none();
}

// The files under a key of either level. Even an empty record outweighs what is no record.
Int weight_of(const Text& name, const py::object& record) {
  // A weight of 0 keeps a key from ever being chosen by match_existing_category; the minimum of 1
  // below lets an empty record be chosen.
  if (!py::isinstance<py::dict>(record)) return 0;
  const Int files = Category(name, record, kForgivingFilePlan).entry_count() +
                    length(Subcategory(name, record, kForgivingFilePlan).entries());
  return std::max<Int>(files, 1);
}

}  // namespace

// Members are initialised in the order of their declaration in the class, and each one here reads
// those before it, so that order must stay.
CategoryName::CategoryName(const Text& name)
    : lower_(name.strip().lower()),
      core_(core_of(lower_)),
      synonym_group_(synonym_group_of(lower_, core_)) {}

bool CategoryName::reads_like(const CategoryName& other) const {
  return lower_.replace(" ", "") == other.lower_.replace(" ", "");
}

bool CategoryName::means_same_as(const CategoryName& other) const {
  if (!core_.empty() && core_ == other.core_) return true;
  // Groups are compared by identity. None is ruled out first, because it is a single object and
  // would unite all names without a group.
  if (!synonym_group_.is_none() && synonym_group_.is(other.synonym_group_)) return true;
  // "图片" lies inside "风景图片" and matches; "图" alone is too short to. The length test also stops an
  // empty core, which every text contains.
  return std::min(core_.size(), other.core_.size()) >= kShortestContainedCore &&
         (core_.contains(other.core_) || other.core_.contains(core_));
}

Text match_existing_category(const Text& name, const py::dict& existing) {
  // An exact key wins at once, even if a similar one holds more files.
  if (name.is_blank() || existing.contains(name)) return name;
  const CategoryName wanted(name);
  Text best = name;
  Int best_weight = 0;
  for (const Text& key : texts(existing)) {
    const CategoryName candidate(key);
    if (!wanted.reads_like(candidate) && !wanted.means_same_as(candidate)) continue;
    // The strict comparison keeps the first key in a tie.
    if (const Int weight = weight_of(key, existing[key]); weight > best_weight) {
      best = key;
      best_weight = weight;
    }
  }
  if (best_weight > 0) log::info("分类名归一化: '{}' -> '{}'", name, best);
  return best;
}

}  // namespace ai
