// C++ bodies as Python functions and classes.
#pragma once

#include "support/signature.h"

namespace ai {

using ClosureBody = std::function<py::object(const py::object& captured, const Arguments&)>;

// A Python function whose body also receives `captured`. The garbage collector sees that object,
// which it cannot do for what a C++ lambda captures: use it for objects of the host.
// It passes for a Python function, as a mock with a spec passes for its class: `__class__` is
// `types.FunctionType` and `__code__` a code object without instructions, so that `help`, `inspect`
// and the host's tools name it and treat it as one. Its signature is `__text_signature__`.
py::object make_closure(Signature signature, py::object captured, ClosureBody body);

// A Python function. `body` takes the Arguments and returns a Python value or nothing.
// Like a function written in Python, it becomes a method when it stands in a class.
template <class Body>
py::object make_function(Signature signature, Body body) {
  return make_closure(std::move(signature), py::none(),
                      [body = std::move(body)](const py::object&, const Arguments& args) {
                        if constexpr (std::is_void_v<decltype(body(args))>) {
                          body(args);
                          return py::object(py::none());
                        } else {
                          return to_python(body(args));
                        }
                      });
}

// A Python function without parameters, for a thread, a pool or a timer to call.
template <class Body>
py::object make_callable(const Text& name, Body body) {
  return make_function({name}, [body = std::move(body)](const Arguments&) { return body(); });
}

// An ordinary Python class of this module, with `methods` under their own names; a method made by
// make_function takes the class's name into its `__qualname__`.
py::object make_class(const char* name, const char* doc, const std::vector<py::object>& methods,
                      py::handle base = reinterpret_cast<PyObject*>(&PyBaseObject_Type));

// An object whose `write` throws away what it is given: for a library that reports to a file what
// is no concern of the host's.
py::object discarding_writer();

}  // namespace ai
