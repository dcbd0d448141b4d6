#pragma once

#include "core/log.h"
#include "support/error.h"

namespace ai {

// `done` of `total`, which is not 0, in whole per cent: rounded toward zero and not clamped.
inline Int percentage(Int done, Int total) {
  return static_cast<Int>(static_cast<double>(done) / static_cast<double>(total) * 100);
}

// Runs `report`, which calls the host's progress callback. Its failure is only logged.
template <class Report>
void guard_progress(Report&& report) {
  attempt(report, [](const Error& error) { log::error("更新进度时出错: {}", error); });
}

}  // namespace ai
