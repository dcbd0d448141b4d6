#pragma once

#include "support/python.h"

namespace ai {

// What a compressed image may be like. Neither value is checked.
struct JpegLimits {
  Int max_side;  // In pixels. A smaller image is not enlarged.
  Int quality;
};

// A byte count as the log shows it.
constexpr double kilobytes(Int bytes) { return static_cast<double>(bytes) / 1024; }

}  // namespace ai
