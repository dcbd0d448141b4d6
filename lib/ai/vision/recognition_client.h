// What the recognisers that use an OpenAI-compatible service share.
#pragma once

#include "support/text.h"

namespace ai {

// The calling thread's `openai.OpenAI` for this key and address. It is made at the first request,
// has a connection pool of its own, and lives in `_thread_local` until the thread ends.
py::object recognition_client(const Text& api_key, const Text& api_base);

// Sends one user message, with `options` as the request's other fields, and returns the answer.
// Throws when the reply holds no text.
Text complete_chat(const py::object& client, const py::object& message, const py::dict& options);

}  // namespace ai
