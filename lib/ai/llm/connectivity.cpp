#include "llm/connectivity.h"

#include "core/log.h"
#include "core/settings.h"
#include "support/error.h"
#include "support/format.h"
#include "support/request_limit.h"

namespace ai {
namespace {

// Credentials go first, because the parser's errors quote them.
py::object parse_url(const Text& url) {
  return import_from("urllib.parse", "urlparse")(log::endpoint(url));
}

Text host_and_port(const py::object& url) { return url.attr("netloc"); }

void connect_once(const py::object& url, Int seconds) {
  const py::object socket = import_module("socket");
  socket.attr("setdefaulttimeout")(seconds);
  py::object port = url.attr("port");
  if (port.is_none()) port = py::int_(Text(url.attr("scheme")) == "https" ? 443 : 80);
  with(socket.attr("socket")(socket.attr("AF_INET"), socket.attr("SOCK_STREAM")),
       [&](const py::object& connection) {
         connection.attr("connect")(py::make_tuple(url.attr("hostname"), port));
       });
}

bool probe_server(const py::object& url, Int seconds) {
  return attempt(
      [&] {
        connect_once(url, seconds);
        log::info("API服务器连接正常: {}", host_and_port(url));
        return true;
      },
      [&](const Error& error) {
        log::warning("API服务器连接失败: {}, 错误: {}", host_and_port(url), error);
        return false;
      });
}

// The whole exchange, a proxy's answer and redirects included, gets `seconds`: per read, a proxy
// that sends a byte now and then would hold the caller for ever. The reply's body is not read.
bool probe_internet(Int seconds) {
  const py::object httpx = import_module("httpx");
  // The system's certificates, which a browser on this machine trusts too.
  const py::object client =
      httpx.attr("Client")("timeout"_a = seconds, "follow_redirects"_a = true,
                           "verify"_a = import_from("ssl", "create_default_context")());
  limit_each_request(client, seconds);
  with(client, [&](const py::object& opened) {
    with(opened.attr("stream")("GET", settings::probe_url()), [](const py::object& response) {
      if (truthy(response.attr("is_success"))) return;
      raise(PyExc_OSError,
            fmt("HTTP Error {}: {}", response.attr("status_code"), response.attr("reason_phrase")));
    });
  });
  log::info("网络连接正常");
  return true;
}

// The ways to write the server's host and port: loopback has two.
std::vector<Text> spellings_of(const Text& server_url) {
  const Text location = host_and_port(parse_url(server_url));
  return {location.replace("127.0.0.1", "localhost"), location.replace("localhost", "127.0.0.1")};
}

}  // namespace

bool check_network_connectivity(const std::optional<Text>& api_base, Int seconds) {
  return attempt(
      [&] {
        return has_text(api_base) ? probe_server(parse_url(*api_base), seconds)
                                  : probe_internet(seconds);
      },
      [](const Error& error) {
        log::warning("网络连接检查失败: {}", error);
        return false;
      });
}

void use_ollama_as_proxy_for(const Text& api_base) {
  const Text ollama = settings::ollama_url();
  const auto follows_a_scheme = [&](const Text& location) { return api_base.find(location) > 0; };
  if (std::ranges::none_of(spellings_of(ollama), follows_a_scheme)) return;
  const py::object environment = import_module("os").attr("environ");
  environment["http_proxy"] = ollama;
  environment["https_proxy"] = ollama;
}

}  // namespace ai
