#pragma once

#include "loading/ocr_optimizer.h"

namespace ai {

// So many pages of a scan are read, each with an equal share of the budget.
inline constexpr Int kMaxScannedPages = 3;

// The method of a page for which no recogniser has answered.
inline constexpr const char* kUnknownMethod = "未知";

// The rendered page `number`, counted from 1, of a scanned PDF.
struct PageImage {
  Int number;
  Text path;
};

// Reads the page through the host's OCR optimizer. While it has no text, a model key is set and no
// local model is used, it goes to the host's multimodal service and then to Moonshot.
// The text is blank when none could read it. Only errors of the optimizer pass.
Recognition recognize_page(const Source& source, const PageImage& page);

}  // namespace ai
