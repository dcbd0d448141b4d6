#include "core/watchdog.h"

#include "core/globals.h"
#include "core/log.h"
#include "support/error.h"
#include "support/function.h"

namespace ai {
namespace {

// The state is public to the host, so it lives in the instance's attributes.

void initialise(const Arguments& args) {
  const py::object self = args["self"];
  self.attr("timeout") = args["timeout"];
  self.attr("callback") = args["callback"];
  self.attr("timer") = py::none();
  self.attr("is_active") = false;
}

void expire(const Arguments& args) {
  const py::object self = args["self"];
  self.attr("is_active") = false;
  if (const py::object callback = self.attr("callback"); truthy(callback)) {
    callback();
  } else {
    log::error("看门狗超时 ({}秒)", self.attr("timeout"));
  }
}

void cancel_timer(const py::object& self) {
  if (const py::object timer = self.attr("timer"); !timer.is_none()) timer.attr("cancel")();
}

void start(const Arguments& args) {
  const py::object self = args["self"];
  cancel_timer(self);
  self.attr("is_active") = true;
  const py::object timer =
      import_from("threading", "Timer")(self.attr("timeout"), self.attr("_timeout_handler"));
  self.attr("timer") = timer;
  timer.attr("start")();
}

void stop(const Arguments& args) {
  const py::object self = args["self"];
  self.attr("is_active") = false;
  cancel_timer(self);
  self.attr("timer") = py::none();
}

}  // namespace

py::object make_watchdog_class() {
  const Parameter self = param::any("self");
  return make_class(
      "WatchdogTimer", "看门狗定时器，用于监控函数执行时间",
      {
          make_function({"__init__", {self, param::real("timeout"), param::optional("callback")}},
                        initialise),
          make_function({"_timeout_handler", {self}, "超时处理"}, expire),
          make_function({"start", {self}, "启动看门狗"}, start),
          make_function({"stop", {self}, "停止看门狗"}, stop),
      });
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): two lambdas, written in place at the call.
void under_watchdog(double seconds, std::function<void()> on_expiry,
                    const std::function<void()>& work) {
  const py::object watchdog =
      globals::kWatchdogTimer.get()(seconds, make_callable("on_expiry", std::move(on_expiry)));
  finally(
      [&] {
        watchdog.attr("start")();
        work();
      },
      [&] { watchdog.attr("stop")(); });
}

}  // namespace ai
