/*
 * Declares the one call that registers the renaming functions.
 */
#pragma once

#include "support/exports.h"

namespace ai {

void declare_rename(Exports& exports);

}  // namespace ai
