#include "support/clock.h"

#include "support/error.h"
#include "support/format.h"

namespace ai {

void require_time_out(py::handle seconds) {
  // Python compares an integer of any size with a float exactly, and NaN with nothing.
  if (!(seconds > py::int_(0))) {
    raise(PyExc_ValueError, fmt("超时时间必须是正数秒: {}", seconds));
  }
  const py::object longest = import_module("threading").attr("TIMEOUT_MAX");
  if (!(seconds <= longest)) {
    raise(PyExc_ValueError, fmt("超时时间不能超过{}秒: {}", longest, seconds));
  }
}

}  // namespace ai
