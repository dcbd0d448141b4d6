/*
 * Gives other sources the declaration of declare_vision, which receives `exports` by reference.
 */
#pragma once

#include "support/exports.h"

namespace ai {

void declare_vision(Exports& exports);

}  // namespace ai
