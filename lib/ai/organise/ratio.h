#pragma once

#include "support/python.h"

namespace ai {

// `part / whole`; 0 while there is no whole.
inline double ratio(Int part, Int whole) {
  return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace ai
