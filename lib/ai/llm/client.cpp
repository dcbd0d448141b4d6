#include "llm/client.h"

#include "core/globals.h"
#include "core/host.h"
#include "core/log.h"
#include "core/settings.h"
#include "llm/connectivity.h"
#include "llm/reply.h"
#include "support/error.h"
#include "support/request_limit.h"
#include "support/unicode.h"

namespace ai {
namespace {

constexpr double kConnectSeconds = 10;
constexpr double kReadSeconds = 30;
constexpr double kWriteSeconds = 10;
constexpr double kPoolSeconds = 10;
// A server sends a chat reply only once it is complete, so a healthy one begins within the read
// limit; the whole request gets four times that, and one that trickles ends after two minutes.
constexpr Int kRequestSeconds = 120;
// A silent Ollama server must not hold a caller for ever, but loading a model can take minutes.
// The whole request, a load and then a short reply, gets as long as the silence.
constexpr int kOllamaSilenceSeconds = 600;
constexpr Int kOllamaRequestSeconds = kOllamaSilenceSeconds;
// Sent in place of an empty key, which ChatOpenAI refuses although local servers need none.
constexpr const char* kNoKey = "EMPTY";

// Besides its address and its HTTP clients, what decides where and how a chat client sends.
constexpr std::array kHowItSends{"openai_organization", "openai_proxy", "default_headers",
                                 "default_query"};

// What ChatOpenAI makes its OpenAI clients from, as far as it decides where and how they send.
constexpr std::array kClientSettings{"openai_api_key", "openai_api_base",   "openai_organization",
                                     "openai_proxy",   "default_headers",   "default_query",
                                     "http_client",    "http_async_client", "http_socket_options"};

// A part of a chat client that sends: an OpenAI client, the chat resource of it that the chat
// client calls, and the setting of the HTTP client that the OpenAI client was made with.
struct SendingPart {
  const char* openai_client;
  const char* chat;
  const char* http_client;
};
constexpr std::array kSendingParts{
    SendingPart{"root_client", "client", "http_client"},
    SendingPart{"root_async_client", "async_client", "http_async_client"}};

// What decides where and how an OpenAI client sends, the key included.
constexpr std::array kOpenAiSettings{"base_url",         "auth_headers",  "organization",
                                     "project",          "default_query", "_custom_headers",
                                     "workload_identity"};

// Whether `client`'s part is as the library makes it from `client`'s settings, which `remade` was
// made from: an OpenAI client of the same class and settings, over the HTTP client of the settings
// or, without one, over one of the library's own kind; and the chat resource of that client.
bool made_from_its_settings(const py::object& client, const py::object& remade,
                            const SendingPart& part) {
  const py::object openai_client = client.attr(part.openai_client);
  const py::object made = remade.attr(part.openai_client);
  const py::object chat = client.attr(part.chat);
  const py::object http_setting = client.attr(part.http_client);
  const py::object http_client = openai_client.attr("_client");
  // A setting that one release lacks is one that it does not have to match.
  const auto same = [&](const char* setting) {
    const auto value_in = [&](const py::object& owner) {
      return find_attribute(owner, setting).value_or(py::none());
    };
    return value_in(openai_client).equal(value_in(made));
  };
  const bool http_as_made = http_setting.is_none()
                                ? py::type::of(http_client).is(py::type::of(made.attr("_client")))
                                : http_client.is(http_setting);
  return py::type::of(openai_client).is(py::type::of(made)) &&
         std::ranges::all_of(kOpenAiSettings, same) && http_as_made &&
         py::type::of(chat).is(py::type::of(remade.attr(part.chat))) &&
         openai_client.is(chat.attr("_client"));
}

// None, for which the library uses its own, or one that the module made.
bool sends_as_own(const py::object& http_client) {
  return http_client.is_none() ||
         truthy(globals::kOwnHttpClients.get().attr("__contains__")(http_client));
}

enum class ClientKind { OpenAi, Ollama, Custom, Builtin };

ClientKind kind_of(const py::object& name) {
  if (name.equal(Text("openai"))) return ClientKind::OpenAi;
  if (name.equal(Text("ollama"))) return ClientKind::Ollama;
  if (name.equal(Text("custom"))) return ClientKind::Custom;
  if (name.equal(Text("builtin"))) return ClientKind::Builtin;
  log::error("🤖 [LLM创建-失败] 不支持的LLM类型: {}", name);
  raise(PyExc_ValueError, fmt("不支持的LLM类型: {}", name));
}

Client create_ollama_client(const ModelSettings& model) {
  log::info("使用Ollama本地模型");
  const py::object printer = globals::kStreamingStdOutCallbackHandler.get()();
  const py::object client = globals::kOllama.get()(
      "model"_a = model.endpoint.model_name, "temperature"_a = model.temperature,
      "base_url"_a = settings::ollama_url(),
      "client_kwargs"_a = py::dict("timeout"_a = kOllamaSilenceSeconds),
      "callbacks"_a = globals::kCallbackManager.get()(std::array{printer}));
  // The httpx client that its Ollama client made from the arguments above.
  limit_each_request(client.attr("_client").attr("_client"), kOllamaRequestSeconds);
  return Client(client);
}

Client create_builtin_client(double temperature) {
  return attempt(
      [&] { return Client(host::kCreateLocalLlm.load()("temperature"_a = temperature)); },
      [](const Error& error) -> Client {
        log::error("内置本地模型创建失败: {}", error);
        raise(PyExc_ValueError, fmt("内置本地模型未加载或不可用: {}", error));
      });
}

Client create_custom_client(const ModelSettings& settings) {
  if (!has_text(settings.endpoint.api_base))
    raise(PyExc_ValueError, "使用custom类型时必须提供api_base");
  if (*settings.endpoint.api_base != kBuiltinEndpoint) return create_chat_client(settings);
  log::info("🤖 检测到内置本地模型标识，自动切换到 builtin 模式");
  return create_builtin_client(settings.temperature);
}

// `client.<holder>._client`, the object that owns the connections.
std::optional<py::object> connection_owner(const py::object& client, const char* holder) {
  const auto held = find_attribute(client, holder);
  return held ? find_attribute(*held, "_client") : std::nullopt;
}

// The two HTTP clients that a chat client may hold: `client` and `async_client`.
enum class Transport { Sync, Async };

// Closes the connections of one, if it is there. Only the sync one's closing and failure are
// logged; the async one's close is a coroutine, which nothing here can await. Left open, it would
// make Python warn, so it is closed instead.
void close_http_client(const py::object& client, Transport transport) {
  const bool is_async = transport == Transport::Async;
  attempt(
      [&] {
        const auto owner = connection_owner(client, is_async ? "async_client" : "client");
        if (!owner) return;
        const py::object closing = owner->attr("close")();
        if (!is_async) {
          log::info("🔌 已强制关闭LLM的HTTP客户端");
        } else if (PyCoro_CheckExact(closing.ptr())) {
          closing.attr("close")();
        }
      },
      [&](const Error& error) {
        if (!is_async) log::warning("关闭HTTP客户端时出错: {}", error);
      });
}

}  // namespace

bool Client::is_ollama() const {
  return py::isinstance(client_, globals::kOllama.get()) || type_name(client_) == "Ollama";
}

bool Client::is_local() const {
  const auto local_class =
      best_effort(PyExc_ImportError, [] { return host::kLocalModelClass.load(); });
  return local_class && py::isinstance(client_, *local_class);
}

bool Client::uses_default_service() const {
  const py::object chat_client = globals::kChatOpenAI.get();
  // A subclass may send in ways of its own.
  if (!py::type::of(client_).is(chat_client)) return false;
  const auto sends_to = [](const py::object& client) -> py::object {
    return client.attr("root_client").attr("base_url");
  };
  // Made as create_llm makes one of kind "openai", less the HTTP client; without socket options the
  // library reuses its own and warns of no proxy. What the environment sets, both take.
  const auto has_default_settings = [&] {
    const py::object fresh =
        chat_client("api_key"_a = kNoKey, "http_socket_options"_a = py::tuple());
    const auto same = [&](const char* setting) {
      return client_.attr(setting).equal(fresh.attr(setting));
    };
    return sends_to(client_).equal(sends_to(fresh)) && std::ranges::all_of(kHowItSends, same) &&
           client_.attr("http_async_client").is_none() && sends_as_own(client_.attr("http_client"));
  };
  // A host may hand it OpenAI clients of its own, which its settings do not show.
  const auto has_its_settings_parts = [&] {
    const py::dict settings;
    for (const char* setting : kClientSettings) settings[setting] = client_.attr(setting);
    const py::object remade = chat_client(**settings);
    return std::ranges::all_of(kSendingParts, [&](const SendingPart& part) {
      return made_from_its_settings(client_, remade, part);
    });
  };
  return best_effort([&] { return has_default_settings() && has_its_settings_parts(); })
      .value_or(false);
}

Text Client::ask(const py::object& input) const {
  const py::object sendable = Text::check_(input) ? without_surrogates(input) : input;
  return reply_text(client_.attr("invoke")(sendable));
}

void Client::force_close() const {
  close_http_client(client_, Transport::Sync);
  close_http_client(client_, Transport::Async);
}

Client create_llm(const ModelSettings& settings) {
  log::info("🤖 [LLM创建-开始] 类型={}, 模型={}, API地址={}, 线程={}", settings.kind,
            settings.endpoint.model_name, log::endpoint(settings.endpoint.api_base),
            Thread::current_name());
  switch (kind_of(settings.kind)) {
    case ClientKind::OpenAi: {
      ModelSettings at_default_endpoint = settings;
      at_default_endpoint.endpoint.api_base.reset();
      return create_chat_client(at_default_endpoint);
    }
    case ClientKind::Ollama:
      return create_ollama_client(settings);
    case ClientKind::Custom:
      return create_custom_client(settings);
    case ClientKind::Builtin:
      break;
  }
  log::info("🤖 使用内置本地模型 (llama-cpp-python)");
  return create_builtin_client(settings.temperature);
}

Client create_robust_llm(const ModelSettings& settings, Int max_retries) {
  if (has_text(settings.endpoint.api_base) &&
      !check_network_connectivity(settings.endpoint.api_base)) {
    log::warning("API服务器连接异常，可能会影响处理效果");
  }
  ModelSettings retrying = settings;
  retrying.max_retries = max_retries;
  Client client = create_llm(retrying);
  if (find_attribute(client.object(), "max_retries")) {
    client.object().attr("max_retries") = max_retries;
  }
  return client;
}

Client create_chat_client(const ModelSettings& settings) {
  const py::dict endpoint;
  std::optional<Text> key = settings.endpoint.api_key;
  if (settings.endpoint.api_base) {
    use_ollama_as_proxy_for(*settings.endpoint.api_base);
    endpoint["base_url"] = *settings.endpoint.api_base;
  }
  if (has_text(settings.endpoint.api_base) && key && key->empty()) key = kNoKey;
  // ChatOpenAI overrides its HTTP client's time-outs, with none unless it is given its own.
  const py::tuple limits =
      py::make_tuple(kConnectSeconds, kReadSeconds, kWriteSeconds, kPoolSeconds);
  return Client(globals::kChatOpenAI.get()(
      "model_name"_a = settings.endpoint.model_name, "temperature"_a = settings.temperature,
      "api_key"_a = key, "http_client"_a = create_http_client(), "timeout"_a = limits,
      "max_retries"_a = std::max<Int>(settings.max_retries, 0), **endpoint));
}

py::object create_http_client() {
  const py::object httpx = import_module("httpx");
  log::info("[HTTP] 创建新的线程安全 HTTP 客户端");
  // A client leaves pooling to the transport it is given, so that is where keep-alive goes off. The
  // transport gets no cap on connections: threads that fall back on one shared client would time
  // out waiting for each other.
  const py::object transport = httpx.attr("HTTPTransport")(
      "retries"_a = 0, "http2"_a = false,
      "limits"_a = httpx.attr("Limits")("max_keepalive_connections"_a = 0));
  const py::object client = httpx.attr("Client")(
      "transport"_a = transport,
      "timeout"_a = httpx.attr("Timeout")("connect"_a = kConnectSeconds, "read"_a = kReadSeconds,
                                          "write"_a = kWriteSeconds, "pool"_a = kPoolSeconds),
      "limits"_a =
          httpx.attr("Limits")("max_connections"_a = 1, "max_keepalive_connections"_a = 0));
  limit_each_request(client, kRequestSeconds);
  globals::kOwnHttpClients.get().attr("add")(client);
  return client;
}

}  // namespace ai
