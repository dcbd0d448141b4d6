#pragma once

#include "core/log.h"
#include "support/error.h"

namespace ai {

// `part / whole`; 0 while there is no whole.
inline double ratio(Int part, Int whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// The host's progress callback. None, or any other false value, stands for none.
class ProgressCallback {
 public:
  ProgressCallback() = default;
  explicit ProgressCallback(py::object callback) : callback_(std::move(callback)) {}

  bool is_set() const { return truthy(callback_); }

  // Calls the callback with `value`, when there is one. Its errors pass.
  void operator()(Int value) const {
    if (is_set()) callback_(value);
  }

  // Calls it with `value` and then runs `after`, a log line say, when there is a callback. An error
  // of either goes to `on_error`; by default it is only logged.
  template <class After, class OnError>
  void report(Int value, const After& after, const OnError& on_error) const {
    attempt(
        [&] {
          if (!is_set()) return;
          callback_(value);
          after();
        },
        on_error);
  }
  template <class After>
  void report(Int value, const After& after) const {
    report(value, after, [](const Error& error) { log::error("更新进度时出错: {}", error); });
  }
  void report(Int value) const {
    report(value, [] {});
  }

 private:
  py::object callback_ = py::none();
};

// `done` of `total` in whole per cent: rounded toward zero and not clamped.
inline Int percentage(Int done, Int total) { return static_cast<Int>(ratio(done, total) * 100); }

}  // namespace ai
