#pragma once

#include "support/text.h"

namespace ai {

struct LeadingDate {
  Text text;    // As the name has it. It need not be a day of the calendar.
  Text format;  // Such as "YYYY-MM-DD".
};

// What a file name without its extension is made of.
struct FilenameStructure {
  std::optional<LeadingDate> date = std::nullopt;
  Text remaining_text;        // After the date and its separators; without a date, the whole name.
  std::vector<Text> numbers;  // Every run of digits, the date's included.

  py::dict to_dict() const;
};

FilenameStructure extract_filename_structure(const Text& stem);

}  // namespace ai
