#pragma once

#include "support/exports.h"

namespace ai {

// Imports the host's logger and the packages, sets the feature flags and creates the module-wide
// state, all as module attributes. A required import that fails throws its own error.
void start_up(Exports& exports);

}  // namespace ai
