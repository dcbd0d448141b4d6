/*
 * Wraps CPython's string functions where one fits and calls the `str` methods for the rest. A
 * handle from elsewhere goes through `checked`, so a wrong type is an error at construction, not
 * at a later use. Positions are code points throughout, and `preview`, `before` and `after` are
 * built on `slice` and `find`.
 */
#include "support/text.h"

namespace ai {
namespace {

py::object checked(py::handle value) {
  if (Text::check_(value)) return py::reinterpret_borrow<py::object>(value);
  // Names the type alone, cut at 200 bytes, and never the value.
  PyErr_Format(PyExc_TypeError, "expected str, got %.200s", Py_TYPE(value.ptr())->tp_name);
  throw py::error_already_set();
}

}  // namespace

Text::Text(std::string_view utf8)
    : py::object(adopt(PyUnicode_FromStringAndSize(utf8.data(), std::ssize(utf8)))) {}

Text::Text(py::handle value) : py::object(checked(value)) {}

Text Text::of(py::handle value) { return adopt(PyObject_Str(value.ptr())); }

Text Text::from_code_points(std::u32string_view code_points) {
  return adopt(
      PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, code_points.data(), std::ssize(code_points)));
}

std::optional<Text> Text::or_none(py::handle value) {
  if (value.is_none()) return std::nullopt;
  return Text(value);
}

// `"".isspace()` is False in Python, so the empty text needs its own test.
bool Text::is_blank() const { return empty() || truthy(attr("isspace")()); }

// A `str` stores 1, 2 or 4 bytes for each character, depending on its widest one. `kind` tells
// PyUnicode_READ which, so each code point lands in one char32_t, lone surrogates included.
std::u32string Text::code_points() const {
  const int kind = PyUnicode_KIND(ptr());
  const void* data = PyUnicode_DATA(ptr());
  std::u32string result(size(), U'\0');
  for (Int i = 0; i < size(); ++i) result[i] = PyUnicode_READ(kind, data, i);
  return result;
}

Text Text::slice(Int start, Int stop) const {
  // Resolves negative and too large positions as Python does: for 5 characters, (-3, 9) becomes
  // (2, 5). PyUnicode_Substring raises IndexError for negative positions, so this must come first;
  // a start beyond the stop gives the empty text.
  PySlice_AdjustIndices(size(), &start, &stop, 1);
  return adopt(PyUnicode_Substring(ptr(), start, stop));
}

// The dots come on top of `count`: preview(3) of "abcde" is "abc...", while "abc" stays as it is.
Text Text::preview(Int count) const { return size() > count ? first(count) + "..." : *this; }

Text Text::before(const Text& separator) const { return first(find(separator).value_or(size())); }

Text Text::after(const Text& separator) const {
  const auto position = find(separator);
  // Skips the whole separator and keeps later ones: "a=b=c" after "=" is "b=c".
  return position ? from(*position + separator.size()) : Text();
}

std::vector<Text> Text::split(const Text& separator) const {
  return texts(attr("split")(separator));
}

std::vector<Text> Text::words() const { return texts(attr("split")()); }

Text Text::join(const std::vector<Text>& pieces) const { return attr("join")(pieces); }

std::optional<Int> Text::find(const Text& part) const {
  const Int position = PyUnicode_Find(ptr(), part.ptr(), 0, size(), 1);
  // -2 means that a Python error is set, -1 only that `part` does not occur. An empty `part` is
  // found at 0.
  if (position == -2) throw py::error_already_set();
  if (position == -1) return std::nullopt;
  return position;
}

bool Text::starts_with(const Text& prefix) const {
  // The last argument picks the end to compare: -1 the start, 1 the tail.
  return PyUnicode_Tailmatch(ptr(), prefix.ptr(), 0, size(), -1) == 1;
}

bool Text::ends_with(const Text& suffix) const {
  return PyUnicode_Tailmatch(ptr(), suffix.ptr(), 0, size(), 1) == 1;
}

Text Text::operator+(const Text& tail) const { return adopt(PyUnicode_Concat(ptr(), tail.ptr())); }

std::vector<Text> texts(py::handle iterable) {
  std::vector<Text> all;
  for (const py::handle element : iterable) all.emplace_back(element);
  return all;
}

Text type_name(py::handle value) { return adopt(PyType_GetName(Py_TYPE(value.ptr()))); }

}  // namespace ai
