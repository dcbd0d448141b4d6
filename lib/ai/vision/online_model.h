// An image described by a vision model behind any OpenAI-compatible endpoint.
#pragma once

#include "core/endpoint.h"

namespace ai {

// Through the host's API manager, whose errors and whose None pass; a host without one gets
// recognize_with_online_model_directly.
std::optional<Text> recognize_image_with_online_model(const Text& image_path,
                                                      const Endpoint& endpoint, Int max_chars);

// Sends the compressed image to `endpoint.model_name` and returns the model's answer, cut to
// `max_chars`. A failure is logged and gives the empty text.
Text recognize_with_online_model_directly(const Text& image_path, const Endpoint& endpoint,
                                          Int max_chars);

}  // namespace ai
