#pragma once

#include "support/text.h"

namespace ai {

// Writes a copy of the image that is easier to read, a PNG in the temporary folder, and returns its
// path; the caller deletes it. A failure is logged, leaves no copy and gives `image_path` itself; a
// pipe, a socket or a device is one, and is not opened. Takes `_PIL_LOCK`, which the caller must
// not hold.
Text preprocess_image_for_ocr(const Text& image_path);

}  // namespace ai
