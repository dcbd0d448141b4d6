// Python signatures, declared once each. A declaration gives argument binding, the exact-type
// tests and what `inspect.signature` shows. No error raised here quotes an argument's value,
// because that may be a key.
#pragma once

#include "support/text.h"

namespace ai {

struct Parameter {
  enum class Kind { Single, ExtraPositional, ExtraKeywords };

  const char* name;
  // Values must have exactly this type; for `float` they are converted instead.
  // Null: anything goes.
  PyTypeObject* type = nullptr;
  std::optional<py::object> default_value = std::nullopt;
  Kind kind = Kind::Single;
  // Whether None passes the type test. It does where it is the default.
  bool admits_none = default_value && default_value->is_none();
};

using Parameters = std::vector<Parameter>;

Parameters operator+(Parameters head, const Parameters& tail);

// `param::text("path")` is required; `param::text("language", "Chinese")` has a default.
namespace param {

class Typed {
 public:
  constexpr explicit Typed(PyTypeObject* type) : type_(type) {}

  Parameter operator()(const char* name) const { return {name, type_}; }
  template <PythonValue T>
  Parameter operator()(const char* name, const T& default_value) const {
    return {name, type_, to_python(default_value)};
  }

 private:
  PyTypeObject* type_;
};

inline const Typed any{nullptr};
inline const Typed text{&PyUnicode_Type};
inline const Typed integer{&PyLong_Type};
inline const Typed real{&PyFloat_Type};
inline const Typed dict{&PyDict_Type};
inline const Typed list{&PyList_Type};
inline const Typed set{&PySet_Type};

// With the default None.
inline Parameter optional(const char* name) { return any(name, py::none()); }
inline Parameter optional_text(const char* name) { return text(name, py::none()); }
inline Parameter optional_dict(const char* name) { return dict(name, py::none()); }

// `*args`, after which parameters bind by keyword only, and `**kwargs`.
inline Parameter args() { return {.name = "args", .kind = Parameter::Kind::ExtraPositional}; }
inline Parameter kwargs() { return {.name = "kwargs", .kind = Parameter::Kind::ExtraKeywords}; }

}  // namespace param

struct Signature {
  Text name;
  Parameters parameters = {};
  const char* doc = nullptr;

  // The parameter list as Python source, for `__text_signature__`.
  Text render() const;
};

// The arguments of one call, bound and tested, by parameter name. Valid during the call only: a
// body that outlives it copies the values it needs.
class Arguments {
 public:
  // `keywords` may be null. Throws TypeError when the call does not fit the signature.
  Arguments(const Signature& signature, const py::tuple& positional, py::handle keywords);

  py::object operator[](std::string_view name) const;

  Text text(std::string_view name) const { return (*this)[name]; }
  std::optional<Text> optional_text(std::string_view name) const {
    return Text::or_none((*this)[name]);
  }
  Int integer(std::string_view name) const { return to_int((*this)[name]); }
  double real(std::string_view name) const { return to_float((*this)[name]); }
  bool flag(std::string_view name) const { return truthy((*this)[name]); }
  py::dict dict(std::string_view name) const { return (*this)[name]; }
  py::list list(std::string_view name) const { return (*this)[name]; }

 private:
  void bind_positional(const py::tuple& positional);
  void bind_keyword(const Text& name, py::handle value);
  void complete_and_test();

  const Signature& signature_;
  std::vector<py::object> values_;  // One for each parameter; null while unbound.
};

// Returns `value` when it has exactly the type `type`; else throws the TypeError that a parameter
// `name` of that type would. For values that reach typed code from inside a container.
py::object require_type(const char* name, const py::object& value, PyTypeObject& type);

// Returns `value` when it is None or has exactly the type `type`; else throws TypeError. For
// results that are handed on from the host's own functions.
py::object require_result(const py::object& value, PyTypeObject& type);

}  // namespace ai
