#pragma once

#include "loading/source.h"

namespace ai {

struct Recognition {
  Text text;
  Text method;  // For the log.
};

// Has the host's OCR optimizer read a picture with the settings of `source`, and with
// `more_keywords`. The text is empty where it gave None. Its errors pass: ImportError when the host
// has none.
Recognition ask_ocr_optimizer(const Source& source, const Text& image_path, Int max_chars,
                              const py::dict& more_keywords = {});

}  // namespace ai
