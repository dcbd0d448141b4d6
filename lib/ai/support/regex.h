#pragma once

#include "support/text.h"

namespace ai {

class Match {
 public:
  explicit Match(py::object match) : match_(std::move(match)) {}

  // Group 0 is the whole match. The group must have taken part in it.
  Text group(int index = 0) const { return match_.attr("group")(index); }
  Int end() const { return to_int(match_.attr("end")()); }

 private:
  py::object match_;
};

// A pattern for Python's `re`, which unlike std::regex knows Unicode. It can be a constant: `re`
// keeps the compiled form. Flags are written inline, as in "(?is)...".
class Regex {
 public:
  constexpr explicit Regex(std::string_view pattern) : pattern_(pattern) {}

  // The leftmost match anywhere in the text, and the match at its start.
  std::optional<Match> search(const Text& text) const { return found(compiled("search")(text)); }
  std::optional<Match> match(const Text& text) const { return found(compiled("match")(text)); }

  // Every match, or its group when the pattern has one.
  std::vector<Text> find_all(const Text& text) const { return texts(compiled("findall")(text)); }
  std::vector<Text> split(const Text& text) const { return texts(compiled("split")(text)); }

  // Replaces every match. `replacement` is a template of `re`, in which backslashes are special.
  Text replace(const Text& text, const Text& replacement) const {
    return compiled("sub")(replacement, text);
  }
  Text remove(const Text& text) const { return replace(text, ""); }

 private:
  py::object compiled(const char* method) const {
    return import_module("re").attr("compile")(pattern_).attr(method);
  }

  static std::optional<Match> found(py::object match) {
    if (match.is_none()) return std::nullopt;
    return Match(std::move(match));
  }

  std::string_view pattern_;
};

}  // namespace ai
