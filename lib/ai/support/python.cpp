#include "support/python.h"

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

void collect_garbage() { import_module("gc").attr("collect")(); }

}  // namespace ai
