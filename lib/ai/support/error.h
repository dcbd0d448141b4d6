// Python's try, except, finally and with. Feature code has no catch clauses of its own.
#pragma once

#include "support/text.h"

namespace ai {

// A Python exception object. It formats as its text, so it can go straight into a log line.
class Error : public py::object {
 public:
  // The exception being handled, C++ ones translated. Call it only inside a catch clause.
  static Error current();

  // `str(error)`.
  Text text() const { return Text::of(*this); }
  // How a log line shows it: its text or, where that is empty as a MemoryError's is, the name of
  // its type.
  Text description() const;
  // Its traceback, as the interpreter would print it.
  Text stack_trace() const;
  // Whether `except type:` would catch it.
  bool is(py::handle type) const { return PyErr_GivenExceptionMatches(ptr(), type.ptr()) != 0; }
  // Raises this very object again, with its traceback.
  [[noreturn]] void raise() const;

  // What pybind11 requires of an object type.
  Error(py::handle value, stolen_t tag) : py::object(value, tag) {}
};

// `raise type(message)`.
[[noreturn]] void raise(py::handle type, const Text& message);
// `raise OSError(errno.<code>, message)`, which Python makes the subclass for that code.
[[noreturn]] void raise_os_error(const char* code, const Text& message);

namespace detail {

template <class T>
struct Evaluated : std::type_identity<T> {};
// `object.attr("x")` and `object["x"]` are lazy: returned as they are, they would be evaluated
// outside the guard. Give such a lambda the return type py::object.
template <class Policy>
struct Evaluated<py::detail::accessor<Policy>>;

template <class Body>
using ResultOf = typename Evaluated<std::invoke_result_t<Body>>::type;

template <class T>
struct Optional : std::type_identity<std::optional<T>> {};
template <class T>
struct Optional<std::optional<T>> : std::type_identity<std::optional<T>> {};
template <>
struct Optional<void> : std::type_identity<void> {};

template <class Handler>
inline constexpr bool kYieldsNothing = std::is_void_v<std::invoke_result_t<Handler, const Error&>>;

template <class Body, class Handler>
using AttemptResult = std::conditional_t<kYieldsNothing<Handler>,
                                         typename Optional<ResultOf<Body>>::type, ResultOf<Body>>;

}  // namespace detail

// `try: return body()` / `except type as error: return on_error(error)`.
// A handler that returns nothing makes the result optional, empty after an error.
template <class Body, class Handler>
detail::AttemptResult<Body, Handler> catching(py::handle type, Body&& body, Handler&& on_error) {
  std::optional<Error> error;
  try {
    return body();
  } catch (...) {
    error = Error::current();
    if (!error->is(type)) throw;
  }
  if constexpr (detail::kYieldsNothing<Handler>) {
    on_error(*error);
    return detail::AttemptResult<Body, Handler>();
  } else {
    return on_error(*error);
  }
}

// The same for `except Exception`: interrupts and exit requests pass.
template <class Body, class Handler>
detail::AttemptResult<Body, Handler> attempt(Body&& body, Handler&& on_error) {
  return catching(PyExc_Exception, std::forward<Body>(body), std::forward<Handler>(on_error));
}

// `try: return body()` / `except Exception: pass`: the result, or nothing after an error.
template <class Body>
auto best_effort(Body&& body) {
  return attempt(std::forward<Body>(body), [](const Error&) {});
}

// The same for errors of `type` alone; others pass.
template <class Body>
auto best_effort(py::handle type, Body&& body) {
  return catching(type, std::forward<Body>(body), [](const Error&) {});
}

// `try: return body()` / `except Exception as error: note(error); raise`.
template <class Body, class Note>
detail::ResultOf<Body> noting_failure(Body&& body, Note&& note) {
  return attempt(body, [&](const Error& error) -> detail::ResultOf<Body> {
    note(error);
    error.raise();
  });
}

// Runs `body`; returns false when that ends in an ImportError.
template <class Body>
bool imports(Body&& body) {
  bool succeeded = true;
  catching(PyExc_ImportError, body, [&](const Error&) { succeeded = false; });
  return succeeded;
}

// `try: return body()` / `except BaseException: undo(); raise`: interrupts and exits count too.
template <class Body, class Undo>
detail::ResultOf<Body> on_any_error(Body&& body, Undo&& undo) {
  try {
    return body();
  } catch (...) {
    undo();
    throw;
  }
}

// `try: return body()` / `finally: clean_up()`. The clean-up may log and may raise.
template <class Body, class CleanUp>
detail::ResultOf<Body> finally(Body&& body, CleanUp&& clean_up) {
  if constexpr (std::is_void_v<detail::ResultOf<Body>>) {
    on_any_error(body, clean_up);
    clean_up();
  } else {
    auto result = on_any_error(body, clean_up);
    clean_up();
    return result;
  }
}

// `with resource as value: return body(value)`, for a resource that only wants to be closed: it
// is not shown the error and cannot suppress it.
template <class Body>
auto with(const py::object& resource, Body&& body) {
  const py::object value = resource.attr("__enter__")();
  return finally([&] { return body(value); },
                 [&] { resource.attr("__exit__")(py::none(), py::none(), py::none()); });
}

// For functions that the interpreter calls: hands an error of `body` to it and returns `failure`.
template <class Result, class Body>
Result at_boundary(Result failure, Body&& body) {
  try {
    return body();
  } catch (...) {
    PyErr_SetRaisedException(Error::current().release().ptr());
    return failure;
  }
}

}  // namespace ai
