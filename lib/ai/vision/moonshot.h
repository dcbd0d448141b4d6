// Text from any file, image or document, by uploading it to Moonshot's file service.
#pragma once

#include "core/endpoint.h"

namespace ai {

// Moonshot's service, at LIB_AI_MOONSHOT_URL, reached with `api_key`; its model describes the files
// that the service cannot read.
Endpoint moonshot_endpoint(const Text& api_key);

// Through the host's API manager, whose errors and whose None pass; a host without one gets
// recognize_with_moonshot_directly.
std::optional<Text> recognize_image_with_moonshot(const Text& image_path, const Text& api_key,
                                                  Int max_chars);

// The text that the service extracts or, when there is next to none, its model's guess from the
// file's name; cut to `max_chars`. A failure is logged and gives the empty text. The upload is
// deleted on every way out.
Text recognize_with_moonshot_directly(const Text& image_path, const Endpoint& moonshot,
                                      Int max_chars);

}  // namespace ai
