#pragma once

#include "support/text.h"

namespace ai {

// The image as the local Ollama server's LLaVA model describes it, cut to `max_chars`.
// A failure is logged and gives the empty text.
Text recognize_image_with_llava(const Text& image_path, Int max_chars);

}  // namespace ai
