#pragma once

#include "support/python.h"

namespace ai {

// The class `WatchdogTimer`: a restartable one-shot timer that reports and interrupts nothing.
py::object make_watchdog_class();

// Runs `work` on the calling thread. When that takes longer than `seconds`, `on_expiry` is called
// once on a timer thread, possibly after this has returned: it must own what it captures.
void under_watchdog(double seconds, std::function<void()> on_expiry,
                    const std::function<void()>& work);

}  // namespace ai
