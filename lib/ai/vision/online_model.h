// An image described by a vision model behind any OpenAI-compatible endpoint.
#pragma once

#include "support/text.h"

namespace ai {

// Through the host's API manager, whose errors and whose None pass; a host without one gets
// recognize_with_online_model_directly.
std::optional<Text> recognize_image_with_online_model(const Text& image_path, const Text& api_key,
                                                      const Text& api_base, const Text& model_name,
                                                      Int max_chars);

// Sends the compressed image and returns the model's answer, cut to `max_chars`.
// A failure is logged and gives the empty text.
Text recognize_with_online_model_directly(const Text& image_path, const Text& api_key,
                                          const Text& api_base, const Text& model_name,
                                          Int max_chars);

}  // namespace ai
