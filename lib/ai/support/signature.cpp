#include "support/signature.h"

#include <stdexcept>

#include "support/error.h"
#include "support/format.h"

namespace ai {
namespace {

using Kind = Parameter::Kind;

Text render(const Parameter& parameter) {
  if (parameter.kind == Kind::ExtraPositional) return fmt("*{}", parameter.name);
  if (parameter.kind == Kind::ExtraKeywords) return fmt("**{}", parameter.name);
  if (!parameter.default_value) return parameter.name;
  return fmt("{}={!a}", parameter.name, *parameter.default_value);
}

py::object as_float(py::handle value) {
  const double number = PyFloat_AsDouble(value.ptr());
  if (number == -1.0 && PyErr_Occurred() != nullptr) throw py::error_already_set();
  return py::float_(number);
}

py::object tested(const Parameter& parameter, const py::object& value) {
  if (parameter.type == nullptr) return value;
  if (parameter.type == &PyFloat_Type) return as_float(value);
  if (value.is_none() && parameter.admits_none) return value;
  return require_type(parameter.name, value, *parameter.type);
}

}  // namespace

Parameters operator+(Parameters head, const Parameters& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

Text Signature::render() const {
  std::vector<Text> pieces;
  pieces.reserve(parameters.size());
  for (const Parameter& parameter : parameters) pieces.push_back(ai::render(parameter));
  return fmt("({})", Text(", ").join(pieces));
}

Arguments::Arguments(const Signature& signature, const py::tuple& positional, py::handle keywords)
    : signature_(signature), values_(signature.parameters.size()) {
  if (!values_.empty() && signature.parameters.back().kind == Kind::ExtraKeywords) {
    values_.back() = py::dict();
  }
  bind_positional(positional);
  if (keywords) {
    for (const auto [name, value] : py::reinterpret_borrow<py::dict>(keywords)) {
      bind_keyword(name, value);
    }
  }
  complete_and_test();
}

py::object Arguments::operator[](std::string_view name) const {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (signature_.parameters[i].name == name) return values_[i];
  }
  throw std::logic_error("undeclared parameter " + std::string(name));
}

void Arguments::bind_positional(const py::tuple& positional) {
  const Int given = length(positional);
  Int next = 0;
  for (const Parameter& parameter : signature_.parameters) {
    if (parameter.kind == Kind::ExtraPositional) {
      values_[next] = adopt(PyTuple_GetSlice(positional.ptr(), next, given));
      return;
    }
    if (parameter.kind == Kind::ExtraKeywords) break;
    if (next < given) values_[next] = positional[next];
    ++next;
  }
  if (given > next) {
    raise(PyExc_TypeError, fmt("{}() takes at most {} positional arguments ({} given)",
                               signature_.name, next, given));
  }
}

void Arguments::bind_keyword(const Text& name, py::handle value) {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const Parameter& parameter = signature_.parameters[i];
    if (parameter.kind == Kind::ExtraKeywords) {
      values_[i][name] = value;
      return;
    }
    if (parameter.kind != Kind::Single || name != parameter.name) continue;
    if (values_[i]) {
      raise(PyExc_TypeError,
            fmt("{}() got multiple values for argument '{}'", signature_.name, name));
    }
    values_[i] = py::reinterpret_borrow<py::object>(value);
    return;
  }
  raise(PyExc_TypeError,
        fmt("{}() got an unexpected keyword argument '{}'", signature_.name, name));
}

void Arguments::complete_and_test() {
  const Parameters& parameters = signature_.parameters;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (values_[i]) continue;
    const auto& default_value = parameters[i].default_value;
    if (!default_value) {
      raise(PyExc_TypeError,
            fmt("{}() missing required argument '{}'", signature_.name, parameters[i].name));
    }
    values_[i] = *default_value;
  }
  // Conversion to float belongs to binding, so its errors come before those of the type tests.
  for (const bool converting : {true, false}) {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      const bool is_float = parameters[i].type == &PyFloat_Type;
      if (is_float == converting) values_[i] = tested(parameters[i], values_[i]);
    }
  }
}

py::object require_type(const char* name, const py::object& value, PyTypeObject& type) {
  if (Py_IS_TYPE(value.ptr(), &type)) return value;
  PyErr_Format(PyExc_TypeError,
               "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)", name,
               type.tp_name, Py_TYPE(value.ptr())->tp_name);
  throw py::error_already_set();
}

py::object require_result(const py::object& value, PyTypeObject& type) {
  if (value.is_none() || Py_IS_TYPE(value.ptr(), &type)) return value;
  PyErr_Format(PyExc_TypeError, "Expected %s, got %.200s",
               &type == &PyUnicode_Type ? "unicode" : type.tp_name, Py_TYPE(value.ptr())->tp_name);
  throw py::error_already_set();
}

}  // namespace ai
