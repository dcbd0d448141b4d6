#pragma once

#include "support/error.h"

namespace ai {

// Whether the error's text says that the service wants fewer requests.
bool is_rate_limit(const Error& error);

struct BackOff {
  Int max_retries = 3;
  double base_delay = 2;  // Seconds; doubled at each retry, plus up to one at random.
};

// Returns what `request` does, repeating it after a rate limit or an exhausted quota. Any other
// error, and the last one, is thrown as it is.
py::object retry_on_rate_limit(const std::function<py::object()>& request, BackOff back_off = {});

// Returns what `operation` does, in at most `attempts` attempts while it throws OSError.
// Every failure is logged and gives None.
py::object safe_file_operation(const std::function<py::object()>& operation, Int attempts);

}  // namespace ai
