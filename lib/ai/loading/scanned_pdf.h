#pragma once

#include "loading/source.h"

namespace ai {

// What is recognised on the first pages, each under a heading; nothing when no page yields text.
// Failures are logged. A page's picture lies in the temporary folder only while it is being read.
std::optional<Text> read_scanned_pdf(const Source& source);

}  // namespace ai
