// Where an OpenAI-compatible service answers, and which of its models is asked.
#pragma once

#include "support/text.h"

namespace ai {

struct Endpoint {
  // The service's base URL. Absent: the client library's default, OpenAI's own service.
  std::optional<Text> api_base = std::nullopt;
  // The key sent with each request. Absent: the client library's own, from OPENAI_API_KEY.
  std::optional<Text> api_key = std::nullopt;
  // The model that answers; empty where each request names its own.
  Text model_name = {};
};

}  // namespace ai
