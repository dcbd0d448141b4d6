#include "core/time_limit.h"

#include "core/log.h"
#include "support/function.h"

namespace ai {

BackgroundCall::BackgroundCall(std::function<py::object()> call)
    : thread_([outcome = outcome_, call = std::move(call)] {
        catching(
            PyExc_BaseException, [&] { outcome->value = call(); },
            [&](const Error& error) { outcome->error = error; });
      }) {}

py::object BackgroundCall::result() const {
  if (outcome_->error) outcome_->error->raise();
  return outcome_->value;
}

py::object call_with_time_limit(const Text& name, Int seconds, std::function<py::object()> call) {
  const BackgroundCall background(std::move(call));
  if (!background.wait(static_cast<double>(seconds))) {
    log::error("函数 {} 执行超时 ({}秒)", name, seconds);
    collect_garbage();
    raise(PyExc_TimeoutError, fmt("函数执行超时 ({}秒)", seconds));
  }
  if (background.was_cut_short()) raise(PyExc_RuntimeError, fmt("函数 {} 未正常返回结果", name));
  return background.result();
}

py::object limit_time_of(const py::object& function, Int seconds) {
  return make_closure(
      {"wrapper", {param::args(), param::kwargs()}}, function,
      [seconds](const py::object& limited, const Arguments& args) {
        const Text name =
            Text::of(find_attribute(limited, "__name__").value_or(type_name(limited)));
        return call_with_time_limit(
            name, seconds, [limited, positional = args["args"], keywords = args["kwargs"]] {
              return limited(*positional, **keywords);
            });
      });
}

}  // namespace ai
