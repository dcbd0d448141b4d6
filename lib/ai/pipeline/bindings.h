#pragma once

#include "support/exports.h"

namespace ai {

void declare_pipeline(Exports& exports);

}  // namespace ai
