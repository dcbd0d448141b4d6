#pragma once

#include "core/host.h"
#include "loading/source.h"

namespace ai {

struct Recognition {
  Text text;
  Text method;  // For the log.
};

// The host's OCR optimizer, which chooses among the recognisers.
class OcrOptimizer {
 public:
  // Throws ImportError when the host has none.
  static OcrOptimizer load() { return OcrOptimizer(host::kOcrOptimizer.load()); }

  // Reads a picture with the settings of `source`, and with `more_keywords`. The text is empty
  // where the host gave None. Its errors pass.
  Recognition read(const Source& source, const Text& image_path, Int max_chars,
                   const py::dict& more_keywords = {}) const;

 private:
  explicit OcrOptimizer(py::object service) : service_(std::move(service)) {}

  py::object service_;
};

}  // namespace ai
