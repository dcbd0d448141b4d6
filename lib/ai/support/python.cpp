#include "support/python.h"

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
  signal.attr("signal")(sigint, hold);
  finally([&] { collect(); }, [&] { signal.attr("signal")(sigint, handler); });
  // The handler runs inside this call, and its error, KeyboardInterrupt among them, leaves it.
  if (*pressed) signal.attr("raise_signal")(sigint);
}

}  // namespace ai
