/*
 * Moves errors between C++ exceptions and Python's error indicator, in both directions.
 */
#include "support/error.h"

namespace ai {

Error Error::current() {
  try {
    // Rethrowing lets the clauses sort the exception by type. Derived types must precede
    // std::exception, or each would become a RuntimeError.
    throw;
  } catch (const py::error_already_set& error) {
    return py::reinterpret_steal<Error>(error.value().inc_ref());
  } catch (const py::builtin_exception& error) {
    error.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unknown C++ exception");
  }
  // Takes the error that a clause above has set and clears the indicator.
  return py::reinterpret_steal<Error>(PyErr_GetRaisedException());
}

Text Error::description() const {
  Text shown = text();
  return shown.empty() ? Text(py::type::handle_of(*this).attr("__name__")) : shown;
}

Text Error::stack_trace() const {
  return Text().join(texts(import_module("traceback").attr("format_exception")(*this)));
}

void Error::raise() const {
  // The call steals a reference, hence inc_ref.
  PyErr_SetRaisedException(inc_ref().ptr());
  throw py::error_already_set();
}

void raise(py::handle type, const Text& message) {
  PyErr_SetObject(type.ptr(), message.ptr());
  throw py::error_already_set();
}

void raise_os_error(const char* code, const Text& message) {
  // OSError's constructor picks the subclass: "ENOENT" gives a FileNotFoundError.
  const py::object error = py::handle(PyExc_OSError)(import_module("errno").attr(code), message);
  PyErr_SetObject(PyExc_OSError, error.ptr());
  throw py::error_already_set();
}

}  // namespace ai
