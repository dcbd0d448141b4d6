// Whether an endpoint can be reached, and the proxy that a local Ollama endpoint brings.
#pragma once

#include "support/text.h"

namespace ai {

inline constexpr Int kProbeSeconds = 10;

// Whether the endpoint's server accepts a connection or, without an endpoint, a public web page
// answers. Logs the outcome and never throws for a failed probe. Probing an endpoint makes
// `seconds` the process's default socket time-out, for good.
bool check_network_connectivity(const std::optional<Text>& api_base, Int seconds = kProbeSeconds);

// When `api_base` lies on the Ollama server's host and port, sets `http_proxy` and `https_proxy`
// to that server for the rest of the process.
void use_ollama_as_proxy_for(const Text& api_base);

}  // namespace ai
