#include "folders/reply.h"

#include "core/log.h"
#include "support/error.h"
#include "support/unicode.h"

namespace ai {
namespace {

constexpr double kUnstatedConfidence = 0.5;
constexpr Int kLoggedReplyLength = 200;

// Braces may nest one level deep.
constexpr Regex kJsonObject{R"(\{[^{}]*(?:\{[^{}]*\}[^{}]*)*\})"};

constexpr const char* kCategoryKeys = "(?<!sub)category|(?<!子)类别|主要分类";
constexpr const char* kSubcategoryKeys = "subcategory|子类别|详细子类别";

// What follows a key. Possessive, so that no part of the punctuation can pass for the value.
constexpr const char* kValue =
    R"(["']?+(?:[:：]|[^\S\n])*+)"  // The key's closing quote, colons and blanks.
    R"((?:\s++(?![^\n]*[:：]))?+)"  // On to the next line, unless that has a key of its own.
    R"((?!null\b)["']?+([^"',\n]*[^"',\s]))";  // The value: neither blank nor JSON's null.

std::optional<Text> value_of(const std::string& keys, const Text& reply) {
  const std::string pattern = "(?i)(?:" + keys + ")" + kValue;
  const auto found = Regex(pattern).search(reply);
  return found ? std::optional(found->group(1).strip()) : std::nullopt;
}

// A name as the reply gives it, without the lone surrogates of a half-escaped emoji, which no
// folder on the disk may hold.
py::object name_in(const py::object& fields, const char* key, const Text& otherwise) {
  const py::object name = get(fields, key, otherwise);
  return fields.contains(key) && Text::check_(name) ? without_surrogates(name) : name;
}

}  // namespace

Classification read_folder_classification(const Text& reply, const FolderDefaults& defaults) {
  if (const auto object = kJsonObject.search(reply)) {
    const auto read = [&] {
      const py::object fields = parse_json(object->group());
      return Classification::of_folder(name_in(fields, "category", defaults.category),
                                       name_in(fields, "subcategory", defaults.subcategory),
                                       to_float(get(fields, "confidence", kUnstatedConfidence)));
    };
    const auto warn = [&](const Error& error) {
      log::warning("JSON解析失败: {}, 响应内容: {}", error, reply.first(kLoggedReplyLength));
    };
    if (auto record = attempt(read, warn)) return *record;
  }
  const auto category = value_of(kCategoryKeys, reply);
  const auto subcategory = category ? value_of(kSubcategoryKeys, reply) : std::nullopt;
  return Classification::of_folder(category.value_or(defaults.category),
                                   subcategory.value_or(defaults.subcategory), kUnstatedConfidence);
}

}  // namespace ai
