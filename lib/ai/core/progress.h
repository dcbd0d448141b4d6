#pragma once

#include "support/python.h"

namespace ai {

// `done` of `total`, which is not 0, in whole per cent: rounded toward zero and not clamped.
inline Int percentage(Int done, Int total) {
  return static_cast<Int>(static_cast<double>(done) / static_cast<double>(total) * 100);
}

}  // namespace ai
