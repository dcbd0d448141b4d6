// The values that are not parameters. Each is an environment variable, read at each use.
#pragma once

#include "support/text.h"

namespace ai::settings {

// LIB_AI_OLLAMA_URL: the local Ollama server, without a path or a trailing slash.
Text ollama_url();

// LIB_AI_MOONSHOT_URL: the base of Moonshot's file and chat API.
Text moonshot_url();

// LIB_AI_PROBE_URL: the page fetched to tell whether the internet can be reached.
Text probe_url();

// LIB_AI_LLAVA_TIMEOUT, in seconds. Throws ValueError when it is no number, or not one that
// require_time_out of support/clock.h accepts.
double llava_timeout();

}  // namespace ai::settings
