// What the recognisers that use an OpenAI-compatible service share.
#pragma once

#include "core/endpoint.h"

namespace ai {

// The calling thread's `openai.OpenAI` for the endpoint's key and address; each request names its
// own model. It is made at the first request, has a connection pool of its own, and lives in
// `_thread_local` until the thread ends. Each request ends within 5 minutes, as a time-out if
// need be.
class RecognitionClient {
 public:
  explicit RecognitionClient(const Endpoint& endpoint);

  const py::object& object() const { return client_; }

  // Sends one user message, with `options` as the request's other fields, and returns the answer.
  // Throws when the reply holds no text.
  Text complete_chat(const py::object& message, const py::dict& options) const;

 private:
  py::object client_;
};

}  // namespace ai
