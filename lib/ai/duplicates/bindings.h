#pragma once

#include "support/exports.h"

namespace ai {

void declare_duplicates(Exports& exports);

}  // namespace ai
