#pragma once

#include "core/endpoint.h"
#include "support/text.h"

namespace ai {

// The endpoint that stands for the host's in-process model.
inline constexpr const char* kBuiltinEndpoint = "builtin://local";

inline constexpr const char* kDefaultModel = "gpt-3.5-turbo";

// A language-model client: a LangChain chat client, an Ollama text client or the host's in-process
// model. One client must not serve two classifications at once.
class Client {
 public:
  explicit Client(py::object client) : client_(std::move(client)) {}

  const py::object& object() const { return client_; }
  // Whether it is an Ollama text client: one that create_llm makes, or one of the class of that
  // name that a host may still build itself.
  bool is_ollama() const;
  // Whether it is the host's in-process model; false when the host has none.
  bool is_local() const;
  // Whether it is a chat client that sends where and as a client of kind "openai" made now would
  // send: to the client library's default service, whose address the environment may set, with
  // nothing of its own that changes the way (a subclass, an HTTP client that the module did not
  // make, its own headers, query, proxy or organisation), and through parts that all are as the
  // library makes them from those settings: OpenAI clients given to it whole may send anywhere.
  bool uses_default_service() const;

  // Sends a prompt text or a list of messages and returns the reply's text.
  Text ask(const py::object& input) const;

  // Closes its HTTP connections, if it has any. It must not be used afterwards. Logs its failure.
  void force_close() const;

 private:
  py::object client_;
};

struct ModelSettings {
  // "openai", "ollama", "custom" or "builtin"; kept as the host gave it, for the log.
  py::object kind;
  // The model, and for "custom" also where it answers. "openai" uses OpenAI's own address.
  Endpoint endpoint;
  double temperature = 0.0;
  // How often a chat client sends a request again when the client library deems it worth another
  // try (a time-out, a lost connection, a 5xx or a 429). Below zero counts as zero.
  Int max_retries = 1;
};

// Throws ValueError for an unknown kind, "custom" without an endpoint and an in-process model that
// cannot be had; errors of the client libraries pass. Each request of a chat client that it makes
// ends within 2 minutes, and each of an Ollama client within 10, as a time-out if need be.
Client create_llm(const ModelSettings& settings);

// create_llm after a probe of the endpoint, which decides only a warning, with `max_retries` in
// place of the settings' own, and as the client's `max_retries` where it has that attribute.
Client create_robust_llm(const ModelSettings& settings, Int max_retries);

// A chat client for `settings.endpoint.api_base`, or for OpenAI's own endpoint when there is none.
// For an endpoint on the Ollama port it points the process's proxy variables at that server, for
// good.
Client create_chat_client(const ModelSettings& settings);

// An `httpx.Client` for one chat client alone, with time-outs on every phase of a request and a
// limit on the whole of each.
py::object create_http_client();

}  // namespace ai
