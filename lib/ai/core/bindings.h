/*
 * Declares the call that registers the module's basic types and helpers.
 */
#pragma once

#include "support/exports.h"

namespace ai {

void declare_core(Exports& exports);

}  // namespace ai
