// Time limits for calls that cannot be interrupted. The call runs on a daemon thread, which is
// abandoned when the limit passes: so the call must own what it captures.
#pragma once

#include "support/error.h"
#include "support/threads.h"

namespace ai {

// One call on a thread of its own, running from construction. Dropping it abandons the call.
class BackgroundCall {
 public:
  explicit BackgroundCall(std::function<py::object()> call);

  // Waits at most `seconds`. Returns whether the call has ended.
  bool wait(std::optional<double> seconds) const { return thread_.join(seconds); }

  // The rest requires that the call has ended.

  // What it returned; throws the very error that it threw.
  py::object result() const;
  // Whether it ended in an interrupt or an exit request, which is neither result nor failure.
  bool was_cut_short() const { return outcome_->error && !outcome_->error->is(PyExc_Exception); }

 private:
  struct Outcome {
    py::object value;
    std::optional<Error> error;
  };

  std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
  Thread thread_;
};

// Returns or throws what `call` does. After `seconds` it logs, naming the call `name`, and throws
// TimeoutError.
py::object call_with_time_limit(const Text& name, Int seconds, std::function<py::object()> call);

// A Python function that calls `function` under call_with_time_limit.
py::object limit_time_of(const py::object& function, Int seconds);

}  // namespace ai
