// A hard crash in Pillow's native code ends the host and cannot be caught. Two files in the folder
// `_PIL_CRASH_SENTINEL_DIR` make it visible at the next start: a sentinel that exists while an
// image is compressed in this process, and a permanent marker written when a sentinel was left
// behind.
#pragma once

#include "support/text.h"

namespace ai {

// The folder "logs" beside the folder that holds the module's file.
Text default_crash_marker_folder();

// The start-up check: sets `_PIL_CRASH_DETECTED` when either file is there. Creates no folder.
void check_pil_crash_history();

// Write and remove the sentinel. Neither reports a failure.
void set_pil_sentinel();
void clear_pil_sentinel();

}  // namespace ai
