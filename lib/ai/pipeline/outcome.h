#pragma once

#include <optional>
#include <utility>

namespace ai {

// How one step of a file's journey ends: either the journey goes on, to the next step or to
// another attempt at this one, or it stops here with `T`: the file's error, result or
// classification.
template <class T>
class Outcome {
 public:
  static Outcome go_on() { return Outcome(std::nullopt); }
  static Outcome stop_with(T value) { return Outcome(std::move(value)); }

  bool stops() const { return value_.has_value(); }
  // What the step stops with. Requires stops().
  const T& value() const { return *value_; }

 private:
  explicit Outcome(std::optional<T> value) : value_(std::move(value)) {}

  std::optional<T> value_;
};

}  // namespace ai
