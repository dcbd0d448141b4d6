/*
 * Adds the organising functions to `exports`, ready to be bound.
 */
#pragma once

#include "support/exports.h"

namespace ai {

void declare_organise(Exports& exports);

}  // namespace ai
