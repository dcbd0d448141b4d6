// The base of every source file: pybind11, and the few things that Python spells as syntax.
// Unless a declaration says otherwise, everything in this module requires the GIL.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ai {

namespace py = pybind11;
using namespace py::literals;  // "keyword"_a = value

// Lengths, counts and limits. Signed, as Python's are, so that they mix without casts.
using Int = Py_ssize_t;

// A C++ value that has a Python form. pybind11 itself would refuse the others only at run time.
template <class T>
concept PythonValue =
    !std::is_base_of_v<py::detail::type_caster_generic, py::detail::make_caster<T>>;

template <PythonValue T>
py::object to_python(T&& value) {
  if constexpr (std::is_convertible_v<T, py::object>) {
    return std::forward<T>(value);
  } else {
    return py::cast(std::forward<T>(value));
  }
}

// Takes over the new reference that a C API call returned; throws the pending error for null.
py::object adopt(PyObject* result);

// `import module`. For a dotted name the result is the last component.
py::object import_module(const char* module);

// `from module import name`: a missing name is an ImportError, like a missing module.
py::object import_from(const char* module, const char* name);

// `bool(value)`. Beware that `if (object)` in C++ only tests for a null handle.
bool truthy(py::handle value);

// `float(value)`: numbers and numeric texts convert.
double to_float(py::handle value);

// An integer's value, saturated far beyond any real size, so that arithmetic cannot overflow.
Int to_int(py::handle value);

// `len(value)`.
Int length(py::handle value);

// `value.name`, or nothing when that is an AttributeError. Unlike py::hasattr and py::getattr,
// every other error passes.
std::optional<py::object> find_attribute(py::handle value, const char* name);

// `mapping.get(key, fallback)`.
template <PythonValue T = py::none>
py::object get(py::handle mapping, const char* key, T&& fallback = py::none()) {
  return mapping.attr("get")(key, std::forward<T>(fallback));
}

// The elements of an iterable, each owned, so that the iterable may change while they are used.
std::vector<py::object> elements(py::handle iterable);

// `a, b = iterable`, for a structured binding. Throws ValueError for another number of elements.
template <std::size_t kCount>
std::array<py::object, kCount> unpack(py::handle iterable) {
  std::vector<py::object> all = elements(iterable);
  if (all.size() != kCount) {
    throw py::value_error("expected " + std::to_string(kCount) + " values to unpack, got " +
                          std::to_string(all.size()));
  }
  std::array<py::object, kCount> values;
  std::ranges::move(all, values.begin());
  return values;
}

// `json.loads(text)`.
py::object parse_json(py::handle text);

// `gc.collect()`. On the main thread, a Ctrl-C that comes during the collection is held until it is
// over and then handed, once, to the SIGINT handler in place, as if it had come just then: the
// collection runs the finalizers of garbage on this thread, and Python would raise the
// KeyboardInterrupt inside one of them, where the interpreter drops it. The handler that was in
// place before is back however the collection ends, also when the handler of another signal
// raises meanwhile (that error is raised afterwards), unless a finalizer installed one of its own.
void collect_garbage();

}  // namespace ai
