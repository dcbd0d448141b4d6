#pragma once

#include "support/exports.h"

namespace ai {

void declare_apart(Exports& exports);

// Whether this process was started as a reading process.
bool is_reading_process();

}  // namespace ai
