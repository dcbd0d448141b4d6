// Time, in seconds. `time.time`, `time.monotonic` and `time.sleep` are looked up at each use, so
// that Ctrl-C works and tests can speed up the clock.
#pragma once

#include "support/python.h"

namespace ai {

inline double now() { return to_float(import_module("time").attr("time")()); }

// A clock that no change of the system's time moves: for limits on how long something may take.
inline double monotonic() { return to_float(import_module("time").attr("monotonic")()); }

// Also monotonic, and moved by no fast clock of the tests that moves the two above: for the limits
// of work in other processes, which other threads' sleeps must not bring on. `time.perf_counter`.
inline double steady() { return to_float(import_module("time").attr("perf_counter")()); }

inline void sleep_for(double seconds) { import_module("time").attr("sleep")(seconds); }

// Counts wall-clock time from its construction.
class Stopwatch {
 public:
  double seconds() const { return now() - start_; }

 private:
  double start_ = now();
};

// Throws ValueError, quoting `seconds`, unless it is a number above zero and no greater than the
// longest time-out that Python's sockets and waits for threads take on this platform,
// `threading.TIMEOUT_MAX` (49 days on Windows, 292 years elsewhere). `seconds` may be any Python
// number: NaN, the infinities and integers beyond any C type are refused as well.
void require_time_out(py::handle seconds);

}  // namespace ai
