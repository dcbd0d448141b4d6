#include "support/request_limit.h"

#include "support/clock.h"
#include "support/error.h"
#include "support/format.h"
#include "support/function.h"

namespace ai {
namespace {

// httpcore reads a step's time-out from the request, once for each phase of it (the headers, the
// body), and hands that number to every read or write of the phase. So the number itself carries
// the request's budget, under this attribute, and each step asks the budget afresh.
constexpr const char* kBudget = "request_budget";

// The steps that the budget bounds; the wait for a free connection ("pool") keeps its own.
constexpr std::array kBudgetedSteps{"connect", "read", "write"};

py::object namespace_of(const py::dict& members) {
  return import_from("types", "SimpleNamespace")(**members);
}

// What the request of `budget` has left. Its time starts with its first step on the network.
double time_left(const py::object& budget) {
  const double time = monotonic();
  if (budget.attr("ends").is_none()) {
    budget.attr("ends") = time + to_float(budget.attr("seconds"));
  }
  return to_float(budget.attr("ends")) - time;
}

// The budget that a step's time-out carries, or None.
py::object budget_of(py::handle time_out) {
  return find_attribute(time_out, kBudget).value_or(py::none());
}

// The time-out for one step under `budget` (None for none): the step's own, or what the request
// has left if that is less. Throws httpcore's `error` once nothing is left.
py::object step_time_out(py::handle own, const py::object& budget, const char* error) {
  if (budget.is_none()) return py::reinterpret_borrow<py::object>(own);
  const double left = time_left(budget);
  if (left <= 0) {
    raise(import_from("httpcore", error), fmt("请求超过{}秒的总时限", budget.attr("seconds")));
  }
  return py::float_(own.is_none() ? left : std::min(to_float(own), left));
}

bool has_budget(const py::dict& time_outs) {
  return std::ranges::any_of(kBudgetedSteps, [&](const char* step) {
    return find_attribute(get(time_outs, step), kBudget).has_value();
  });
}

// Gives `request` a budget of `seconds` unless it has one already: a redirect shares the
// extensions of the request that it follows, and so its budget. The extensions are replaced, not
// changed, since a caller may have handed the same ones to other requests. `carrier` is a float
// type whose instances take attributes.
void give_budget(const py::object& request, Int seconds, const py::object& carrier) {
  const py::dict extensions(**request.attr("extensions"));
  const py::dict time_outs(**get(extensions, "timeout", py::dict()));
  if (has_budget(time_outs)) return;
  const py::object budget = namespace_of(py::dict("seconds"_a = seconds, "ends"_a = py::none()));
  const auto whole = static_cast<double>(seconds);
  for (const char* step : kBudgetedSteps) {
    const py::object own = get(time_outs, step);
    const py::object limit = carrier(own.is_none() ? whole : std::min(to_float(own), whole));
    limit.attr(kBudget) = budget;
    time_outs[step] = limit;
  }
  extensions["timeout"] = time_outs;
  request.attr("extensions") = extensions;
}

Parameter time_out_parameter() { return param::optional("timeout"); }

// An httpcore network stream whose steps keep to the budget of the request that the connection
// carries, which its last step with a budget brought. Those without one keep to it as well: a
// proxy's handshake that passes no time-out, a read whose time-out a client library replaced.
// A connection carries one request at a time.
py::object limited_stream(const py::object& stream, const py::object& budget) {
  const py::object held = namespace_of(py::dict("stream"_a = stream, "budget"_a = budget));
  const auto step = [](const py::object& connection, py::handle own, const char* error) {
    if (py::object brought = budget_of(own); !brought.is_none()) {
      connection.attr("budget") = brought;
    }
    return step_time_out(own, connection.attr("budget"), error);
  };
  const auto read = [step](const py::object& connection, const Arguments& args) {
    return py::object(connection.attr("stream").attr("read")(
        args["max_bytes"], step(connection, args["timeout"], "ReadTimeout")));
  };
  const auto write = [step](const py::object& connection, const Arguments& args) {
    return py::object(connection.attr("stream").attr("write")(
        args["buffer"], step(connection, args["timeout"], "WriteTimeout")));
  };
  const auto start_tls = [step](const py::object& connection, const Arguments& args) {
    const py::object time_out = step(connection, args["timeout"], "ConnectTimeout");
    return limited_stream(connection.attr("stream").attr("start_tls")(
                              args["ssl_context"], args["server_hostname"], time_out),
                          connection.attr("budget"));
  };
  const Parameters start_tls_parameters{param::any("ssl_context"),
                                        param::optional("server_hostname"), time_out_parameter()};
  return namespace_of(py::dict(
      "read"_a =
          make_closure({"read", {param::any("max_bytes"), time_out_parameter()}}, held, read),
      "write"_a =
          make_closure({"write", {param::any("buffer"), time_out_parameter()}}, held, write),
      "start_tls"_a = make_closure({"start_tls", start_tls_parameters}, held, start_tls),
      "close"_a = stream.attr("close"), "get_extra_info"_a = stream.attr("get_extra_info")));
}

// An httpcore network backend whose connections keep to their requests' budgets.
py::object limited_backend(const py::object& backend) {
  const auto connect_tcp = [](const py::object& inner, const Arguments& args) {
    const py::object budget = budget_of(args["timeout"]);
    return limited_stream(
        inner.attr("connect_tcp")(
            args["host"], args["port"],
            "timeout"_a = step_time_out(args["timeout"], budget, "ConnectTimeout"),
            "local_address"_a = args["local_address"], "socket_options"_a = args["socket_options"]),
        budget);
  };
  const auto connect_unix_socket = [](const py::object& inner, const Arguments& args) {
    const py::object budget = budget_of(args["timeout"]);
    return limited_stream(
        inner.attr("connect_unix_socket")(
            args["path"], "timeout"_a = step_time_out(args["timeout"], budget, "ConnectTimeout"),
            "socket_options"_a = args["socket_options"]),
        budget);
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

// `transport`'s own way of sending, each request with a budget of `seconds` unless it has one. It
// holds the transport weakly, since the transport holds it.
py::object budgeted_sending(const py::object& transport, Int seconds, const py::object& carrier) {
  const py::object held =
      namespace_of(py::dict("transport"_a = import_from("weakref", "ref")(transport),
                            "seconds"_a = seconds, "carrier"_a = carrier));
  const auto send = [](const py::object& kept, const Arguments& args) {
    const py::object sender = kept.attr("transport")();
    const py::object request = args["request"];
    give_budget(request, kept.attr("seconds").cast<Int>(), kept.attr("carrier"));
    return py::object(py::type::of(sender).attr("handle_request")(sender, request));
  };
  return make_closure({"handle_request", {param::any("request")}}, held, send);
}

}  // namespace

void limit_each_request(const py::object& client, Int seconds) {
  const py::object own_kind = import_from("httpx", "HTTPTransport");
  const py::object carrier =
      make_class("RequestTimeOut", "A step's time-out that carries its request's budget.", {},
                 reinterpret_cast<PyObject*>(&PyFloat_Type));
  std::vector<py::object> transports = elements(client.attr("_mounts").attr("values")());
  transports.push_back(client.attr("_transport"));
  for (const py::object& transport : transports) {
    if (!py::isinstance(transport, own_kind)) continue;
    const py::object pool = transport.attr("_pool");
    pool.attr("_network_backend") = limited_backend(pool.attr("_network_backend"));
    // The client hands each request to its transport, a redirect included. Its hooks would serve
    // as well, but they are the host's to replace.
    transport.attr("handle_request") = budgeted_sending(transport, seconds, carrier);
  }
}

}  // namespace ai
