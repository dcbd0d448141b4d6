/*
 * Declares the one entry point that registers the folder functions.
 */
#pragma once

#include "support/exports.h"

namespace ai {

void declare_folders(Exports& exports);

}  // namespace ai
