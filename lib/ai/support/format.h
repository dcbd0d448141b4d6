#pragma once

#include "support/error.h"
#include "support/text.h"

namespace ai {

// A pattern for Python's `str.format`. The compiler checks that it has `kCount` fields, so a line
// on a rarely taken road cannot fail for want of an argument.
template <std::size_t kCount>
class FormatPattern {
 public:
  // NOLINTBEGIN(google-explicit-constructor)
  consteval FormatPattern(const char* pattern) : FormatPattern(std::string_view(pattern)) {}
  consteval FormatPattern(std::string_view pattern) : pattern_(pattern) {
    std::size_t fields = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (pattern.substr(i, 2) == "{{") {
        ++i;
      } else if (pattern[i] == '{') {
        ++fields;
      }
    }
    if (fields != kCount) fields_and_arguments_differ_in_number();
  }
  // NOLINTEND(google-explicit-constructor)

  Text text() const { return pattern_; }

 private:
  static void fields_and_arguments_differ_in_number() {}  // Not constexpr: a compile error.

  std::string_view pattern_;
};

namespace detail {

template <class Value>
const Value& shown(const Value& value) {
  // NOLINTNEXTLINE(bugprone-return-const-ref-from-parameter): an argument of fmt's one call.
  return value;
}
inline Text shown(const Error& error) { return error.description(); }

}  // namespace detail

// `pattern.format(*values)`, by Python's rules: an empty optional is written None, a bool True or
// False, a whole double 45.0; "{:.2f}" and "{:.1%}" work. An Error is written as its description.
template <PythonValue... Values>
Text fmt(FormatPattern<sizeof...(Values)> pattern, const Values&... values) {
  return pattern.text().attr("format")(detail::shown(values)...);
}

}  // namespace ai
