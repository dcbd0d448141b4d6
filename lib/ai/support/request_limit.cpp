#include "support/request_limit.h"

#include "support/clock.h"
#include "support/error.h"
#include "support/format.h"
#include "support/function.h"

namespace ai {
namespace {

// When the request that a connection carries must end. A connection keeps it through a
// handshake; one thread at a time uses it.
class RequestClock {
 public:
  explicit RequestClock(Int seconds) : seconds_(seconds) {}

  // A write that follows a read starts the next request.
  void writing() {
    if (reading_) ends_ = now() + static_cast<double>(seconds_);
    reading_ = false;
  }
  void reading() { reading_ = true; }

  // The time-out for one step: the step's own, None for none, or what is left if that is less.
  // Throws httpcore's `error` once nothing is left.
  py::object time_out(py::handle step_time_out, const char* error) const {
    const double left = ends_ - now();
    if (left <= 0) raise(import_from("httpcore", error), fmt("请求超过{}秒的总时限", seconds_));
    return py::float_(step_time_out.is_none() ? left : std::min(to_float(step_time_out), left));
  }

 private:
  Int seconds_;
  double ends_ = now() + static_cast<double>(seconds_);
  bool reading_ = false;
};

using SharedClock = std::shared_ptr<RequestClock>;

py::object namespace_of(const py::dict& members) {
  return import_from("types", "SimpleNamespace")(**members);
}

Parameter time_out_parameter() { return param::optional("timeout"); }

// An httpcore network stream whose steps keep to `clock`.
py::object limited_stream(const py::object& stream, const SharedClock& clock) {
  const auto read = [clock](const py::object& inner, const Arguments& args) {
    clock->reading();
    return py::object(
        inner.attr("read")(args["max_bytes"], clock->time_out(args["timeout"], "ReadTimeout")));
  };
  const auto write = [clock](const py::object& inner, const Arguments& args) {
    clock->writing();
    return py::object(
        inner.attr("write")(args["buffer"], clock->time_out(args["timeout"], "WriteTimeout")));
  };
  const auto start_tls = [clock](const py::object& inner, const Arguments& args) {
    const py::object secured =
        inner.attr("start_tls")(args["ssl_context"], args["server_hostname"],
                                clock->time_out(args["timeout"], "ConnectTimeout"));
    return limited_stream(secured, clock);
  };
  const Parameters start_tls_parameters{param::any("ssl_context"),
                                        param::optional("server_hostname"), time_out_parameter()};
  return namespace_of(py::dict(
      "read"_a =
          make_closure({"read", {param::any("max_bytes"), time_out_parameter()}}, stream, read),
      "write"_a =
          make_closure({"write", {param::any("buffer"), time_out_parameter()}}, stream, write),
      "start_tls"_a = make_closure({"start_tls", start_tls_parameters}, stream, start_tls),
      "close"_a = stream.attr("close"), "get_extra_info"_a = stream.attr("get_extra_info")));
}

// An httpcore network backend whose connections each start a RequestClock.
py::object limited_backend(const py::object& backend, Int seconds) {
  const auto connect_tcp = [seconds](const py::object& inner, const Arguments& args) {
    const auto clock = std::make_shared<RequestClock>(seconds);
    const py::object stream = inner.attr("connect_tcp")(
        args["host"], args["port"],
        "timeout"_a = clock->time_out(args["timeout"], "ConnectTimeout"),
        "local_address"_a = args["local_address"], "socket_options"_a = args["socket_options"]);
    return limited_stream(stream, clock);
  };
  const auto connect_unix_socket = [seconds](const py::object& inner, const Arguments& args) {
    const auto clock = std::make_shared<RequestClock>(seconds);
    const py::object stream = inner.attr("connect_unix_socket")(
        args["path"], "timeout"_a = clock->time_out(args["timeout"], "ConnectTimeout"),
        "socket_options"_a = args["socket_options"]);
    return limited_stream(stream, clock);
  };
  const Parameters tcp{param::any("host"), param::any("port"), time_out_parameter(),
                       param::optional("local_address"), param::optional("socket_options")};
  const Parameters unix_socket{param::any("path"), time_out_parameter(),
                               param::optional("socket_options")};
  return namespace_of(
      py::dict("connect_tcp"_a = make_closure({"connect_tcp", tcp}, backend, connect_tcp),
               "connect_unix_socket"_a =
                   make_closure({"connect_unix_socket", unix_socket}, backend, connect_unix_socket),
               "sleep"_a = backend.attr("sleep")));
}

}  // namespace

void limit_each_request(const py::object& client, Int seconds) {
  const py::object own_kind = import_from("httpx", "HTTPTransport");
  std::vector<py::object> transports = elements(client.attr("_mounts").attr("values")());
  transports.push_back(client.attr("_transport"));
  for (const py::object& transport : transports) {
    if (!py::isinstance(transport, own_kind)) continue;
    const py::object pool = transport.attr("_pool");
    pool.attr("_network_backend") = limited_backend(pool.attr("_network_backend"), seconds);
  }
}

}  // namespace ai
