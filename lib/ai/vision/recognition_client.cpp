#include "vision/recognition_client.h"

#include "core/globals.h"
#include "core/log.h"
#include "support/request_limit.h"

namespace ai {
namespace {

constexpr double kConnectSeconds = 10;
constexpr double kTransferSeconds = 60;
// A request may carry a whole file, and the service reads it before it answers.
constexpr Int kRequestSeconds = 300;
constexpr int kMaxRetries = 1;
constexpr int kMaxConnections = 5;
constexpr int kMaxIdleConnections = 2;

py::object create_client(const Endpoint& endpoint) {
  const py::object httpx = import_module("httpx");
  const py::object client_class = import_from("openai", "OpenAI");
  const py::object timeout = httpx.attr("Timeout")(kTransferSeconds, "connect"_a = kConnectSeconds);
  const py::object limits = httpx.attr("Limits")(
      "max_connections"_a = kMaxConnections, "max_keepalive_connections"_a = kMaxIdleConnections);
  const py::object http_client = httpx.attr("Client")("timeout"_a = timeout, "limits"_a = limits);
  limit_each_request(http_client, kRequestSeconds);
  return client_class("base_url"_a = endpoint.api_base, "api_key"_a = endpoint.api_key,
                      "timeout"_a = timeout, "max_retries"_a = kMaxRetries,
                      "http_client"_a = http_client);
}

py::dict clients_of_this_thread() {
  return globals::kThreadLocal.get().attr("__dict__").attr("setdefault")("clients", py::dict());
}

py::object client_for(const Endpoint& endpoint) {
  const py::dict clients = clients_of_this_thread();
  const py::tuple service = py::make_tuple(endpoint.api_key, endpoint.api_base);
  if (!clients.contains(service)) {
    clients[service] = create_client(endpoint);
    log::debug("🔧 为线程 {} 创建新的 OpenAI 客户端", Thread::current_name());
  }
  return clients[service];
}

}  // namespace

RecognitionClient::RecognitionClient(const Endpoint& endpoint) : client_(client_for(endpoint)) {}

Text RecognitionClient::complete_chat(const py::object& message, const py::dict& options) const {
  const std::array messages{py::dict("role"_a = "user", "content"_a = message)};
  const py::object reply =
      client_.attr("chat").attr("completions").attr("create")("messages"_a = messages, **options);
  return reply.attr("choices")[py::int_(0)].attr("message").attr("content");
}

}  // namespace ai
