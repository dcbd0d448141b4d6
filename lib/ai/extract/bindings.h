/*
 * Declares the one call that adds the document extractors to `exports`.
 */
#pragma once

#include "support/exports.h"

namespace ai {

void declare_extract(Exports& exports);

}  // namespace ai
