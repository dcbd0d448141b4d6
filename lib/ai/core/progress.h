#pragma once

#include "core/log.h"
#include "support/error.h"

namespace ai {

// `part / whole`; 0 while there is no whole.
inline double ratio(Int part, Int whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// Runs `report`, which calls the host's progress callback. Its failure is only logged.
template <class Report>
void guard_progress(Report&& report) {
  attempt(report, [](const Error& error) { log::error("更新进度时出错: {}", error); });
}

// `done` of `total` in whole per cent: rounded toward zero and not clamped.
inline Int percentage(Int done, Int total) { return static_cast<Int>(ratio(done, total) * 100); }

}  // namespace ai
