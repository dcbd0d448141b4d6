// The loop of a reading process. Internal to apart/.
#pragma once

#include "support/text.h"

namespace ai::apart {

// Runs readings that come through `channel` (a file descriptor, or on Windows a handle to be
// detached) until none has come for a while or the host is gone, which `lifeline` tells: a file
// descriptor whose pipe ends with the host, or on Windows a handle of the host's process. Returns
// the reader's exit code. Requires the main thread.
int serve(const py::object& channel, const py::object& lifeline);

}  // namespace ai::apart
