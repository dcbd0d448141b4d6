/*
 * Splits a file name's stem into a leading date, the remaining text and its runs of digits, and
 * turns the result into a Python dict. The patterns are anchored, so a date further on counts only
 * among the numbers.
 */
#include "rename/structure.h"

#include "core/log.h"

namespace ai {
namespace {

struct DateFormat {
  const char* label;
  Regex pattern;
};

// The first that fits is taken.
constexpr std::array kDateFormats{
    DateFormat{"YYYY-MM-DD", Regex{R"(^(\d{4}-\d{2}-\d{2}))"}},
    DateFormat{"YYYY_MM_DD", Regex{R"(^(\d{4}_\d{2}_\d{2}))"}},
    DateFormat{"YYYYMMDD", Regex{R"(^(\d{8}))"}},
    DateFormat{"YYYY.MM.DD", Regex{R"(^(\d{4}\.\d{2}\.\d{2}))"}},
    DateFormat{"DD-MM-YYYY", Regex{R"(^(\d{2}-\d{2}-\d{4}))"}},
};

constexpr Regex kNumber{R"(\d+)"};

}  // namespace

py::dict FilenameStructure::to_dict() const {
  py::dict record("dates"_a = py::list(), "numbers"_a = numbers, "has_date"_a = date.has_value(),
                  "date_prefix"_a = py::none(), "remaining_text"_a = remaining_text);
  if (date) {
    record["dates"].attr("append")(date->text);
    // "date_prefix" is present even without a date, as None, but "date_format" exists only with
    // one.
    record["date_prefix"] = date->text;
    record["date_format"] = date->format;
  }
  return record;
}

FilenameStructure extract_filename_structure(const Text& stem) {
  FilenameStructure structure{.remaining_text = stem, .numbers = kNumber.find_all(stem)};
  for (const auto& [label, pattern] : kDateFormats) {
    if (const auto date = pattern.match(stem)) {
      structure.date = {date->group(), label};
      // "2024-01-15_report" leaves "report", and a stem that is only a date leaves an empty text.
      structure.remaining_text = stem.from(date->end()).lstrip("-_. ");
      log::info("检测到日期前缀: {} (格式: {})", date->group(), label);
      break;
    }
  }
  return structure;
}

}  // namespace ai
