#include "support/python.h"

#include <csignal>

#include "support/error.h"
#include "support/function.h"

namespace ai {

py::object adopt(PyObject* result) {
  if (result == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(result);
}

py::object import_module(const char* module) { return py::module_::import(module); }

py::object import_from(const char* module, const char* name) {
  const py::tuple names = py::make_tuple(name);
  const py::object source =
      adopt(PyImport_ImportModuleLevel(module, nullptr, nullptr, names.ptr(), 0));
  if (auto value = find_attribute(source, name)) return *value;
  PyErr_Format(PyExc_ImportError, "cannot import name '%s' from '%s'", name, module);
  throw py::error_already_set();
}

bool truthy(py::handle value) {
  const int truth = PyObject_IsTrue(value.ptr());
  if (truth < 0) throw py::error_already_set();
  return truth != 0;
}

double to_float(py::handle value) {
  return PyFloat_AsDouble(adopt(PyNumber_Float(value.ptr())).ptr());
}

Int to_int(py::handle value) {
  constexpr Int kBound = PY_SSIZE_T_MAX / 1024;
  const Int number = PyNumber_AsSsize_t(value.ptr(), nullptr);
  if (number == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
  return std::clamp(number, -kBound, kBound);
}

Int length(py::handle value) { return static_cast<Int>(py::len(value)); }

std::optional<py::object> find_attribute(py::handle value, const char* name) {
  if (PyObject* found = PyObject_GetAttrString(value.ptr(), name)) return adopt(found);
  if (PyErr_ExceptionMatches(PyExc_AttributeError) == 0) throw py::error_already_set();
  PyErr_Clear();
  return std::nullopt;
}

std::vector<py::object> elements(py::handle iterable) {
  std::vector<py::object> all;
  for (const py::handle element : iterable) {
    all.push_back(py::reinterpret_borrow<py::object>(element));
  }
  return all;
}

py::object parse_json(py::handle text) { return import_module("json").attr("loads")(text); }

namespace {

// The error that `body` raises, interrupts and exits included, instead of raising it.
std::optional<Error> error_of(const std::function<void()>& body) {
  return catching(
      PyExc_BaseException,
      [&] {
        body();
        return std::optional<Error>();
      },
      [](const Error& error) { return std::optional(error); });
}

// SIGINT's handler before a collection, and the one that holds the presses during it.
struct CtrlCHandlers {
  py::object before;
  py::object hold;
};

// Puts the handler from before back, unless something other than the hold has taken its place.
// The handlers of pending signals run before `signal.signal` changes anything, and in any Python
// code of the signal module: where one of them raises, this looks again and tries again, and
// returns the first such error.
std::optional<Error> put_back(const py::object& signal, const CtrlCHandlers& handlers) {
  const py::object sigint = signal.attr("SIGINT");
  std::optional<Error> first;
  for (bool done = false; !done;) {
    std::optional<Error> error = error_of([&] {
      if (signal.attr("getsignal")(sigint).is(handlers.hold)) {
        signal.attr("signal")(sigint, handlers.before);
      }
      done = true;
    });
    if (!first) first = std::move(error);
  }
  return first;
}

// Hands a press to the SIGINT handler now in place, as if it came just then. With another error
// under way, the press waits for the next check, as Python lets a second signal wait for the
// first one's error; only the default action, which ends the process, does not wait.
void hand_on_ctrl_c(const py::object& signal, bool other_error) {
  if (other_error && PyOS_getsig(SIGINT) != SIG_DFL) {
    PyErr_SetInterruptEx(SIGINT);
    return;
  }
  // The handler runs inside this call, and its error, KeyboardInterrupt among them, leaves it.
  signal.attr("raise_signal")(signal.attr("SIGINT"));
}

}  // namespace

void collect_garbage() {
  const py::object collect = import_module("gc").attr("collect");
  const py::object threading = import_module("threading");
  const py::object signal = import_module("signal");
  const py::object sigint = signal.attr("SIGINT");
  const bool on_main_thread =
      threading.attr("current_thread")().is(threading.attr("main_thread")());
  // A handler installed outside Python cannot be put back from here; it does not run in Python
  // code either, so no finalizer can swallow what it raises.
  const py::object handler = on_main_thread ? signal.attr("getsignal")(sigint) : py::none();
  if (handler.is_none()) {
    collect();
    return;
  }
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  const auto pressed = std::make_shared<bool>(false);
  const py::object hold =
      make_function({"hold_ctrl_c", {param::any("signum"), param::any("frame")}},
                    [pressed](const Arguments&) { *pressed = true; });
  std::optional<Error> failure = error_of([&] {
    signal.attr("signal")(sigint, hold);
    collect();
  });
  std::optional<Error> restoring = put_back(signal, {.before = handler, .hold = hold});
  if (!failure) failure = std::move(restoring);
  if (*pressed) hand_on_ctrl_c(signal, failure.has_value());
  if (failure) failure->raise();
}

}  // namespace ai
