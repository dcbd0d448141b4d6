/*
 * Offers the one entry point that registers the consolidation functions and values.
 */
#pragma once

#include "support/exports.h"

namespace ai {

void declare_consolidate(Exports& exports);

}  // namespace ai
