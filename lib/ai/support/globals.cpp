#include "support/globals.h"

namespace ai {
namespace {

// Never released: abandoned threads may use it for as long as the interpreter runs.
PyObject* module_dict = nullptr;

}  // namespace

void use_globals_of(py::handle module) { module_dict = Py_NewRef(PyModule_GetDict(module.ptr())); }

py::object global(const char* name) {
  if (PyObject* value = PyDict_GetItemString(module_dict, name)) {
    return py::reinterpret_borrow<py::object>(value);
  }
  PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
  throw py::error_already_set();
}

void set_global(const char* name, const py::object& value) {
  if (PyDict_SetItemString(module_dict, name, value.ptr()) < 0) throw py::error_already_set();
}

}  // namespace ai
