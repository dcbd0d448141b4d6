#pragma once

#include "support/text.h"

namespace ai {

// The Chinese and English text that Tesseract reads in the image or in its preprocessed copy,
// whichever yields more, cut to `max_chars`. Empty when there is none, and after a failure, which
// is logged; a pipe, a socket or a device is one, and is not opened. Takes `_PIL_LOCK`, which the
// caller must not hold.
Text recognize_image_with_basic_ocr(const Text& image_path, Int max_chars);

}  // namespace ai
