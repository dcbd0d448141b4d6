#pragma once

#include "support/python.h"

namespace ai {

// The one type for text and paths: a Python `str`. It counts and cuts code points, strips and
// lower-cases as Python does, and carries the lone surrogates of undecodable file names.
// Copies are cheap, and a Text goes wherever a Python object does.
class Text : public py::object {
 public:
  using Words = std::initializer_list<std::string_view>;

  // NOLINTBEGIN(google-explicit-constructor): literals and Python results read best unadorned.
  Text() : Text(std::string_view()) {}
  Text(const char* utf8) : Text(std::string_view(utf8)) {}
  Text(std::string_view utf8);
  // Throws TypeError unless `value` is a str. To convert any value, see Text::of.
  Text(py::handle value);
  template <class Policy>
  Text(const py::detail::accessor<Policy>& value) : Text(py::object(value)) {}
  // NOLINTEND(google-explicit-constructor)

  // `str(value)`.
  static Text of(py::handle value);
  static Text from_code_points(std::u32string_view code_points);
  // Like the constructor, but None is nothing.
  static std::optional<Text> or_none(py::handle value);

  Int size() const { return PyUnicode_GET_LENGTH(ptr()); }
  bool empty() const { return size() == 0; }
  // Empty, or white space alone.
  bool is_blank() const;
  std::u32string code_points() const;

  // `text[:count]`, `text[start:]` and `text[start:stop]`: negative positions count from the end.
  Text first(Int count) const { return slice(0, count); }
  Text from(Int start) const { return slice(start, size()); }
  Text slice(Int start, Int stop) const;
  // The first `count` characters, followed by "..." when there are more.
  Text preview(Int count) const;
  // What stands before the first `separator`; the whole text when there is none.
  Text before(const Text& separator) const;
  // What stands after the first `separator`; the empty text when there is none.
  Text after(const Text& separator) const;

  Text strip() const { return attr("strip")(); }
  Text strip(const Text& characters) const { return attr("strip")(characters); }
  Text lstrip(const Text& characters) const { return attr("lstrip")(characters); }
  Text rstrip(const Text& characters) const { return attr("rstrip")(characters); }
  Text lower() const { return attr("lower")(); }
  Text upper() const { return attr("upper")(); }
  Text replace(const Text& old, const Text& with) const { return attr("replace")(old, with); }
  std::vector<Text> split(const Text& separator) const;
  // Splits at runs of white space; yields no empty pieces.
  std::vector<Text> words() const;
  // The pieces with this text between them.
  Text join(const std::vector<Text>& pieces) const;

  std::optional<Int> find(const Text& part) const;
  bool contains(const Text& part) const { return find(part).has_value(); }
  bool starts_with(const Text& prefix) const;
  bool ends_with(const Text& suffix) const;

  template <class Range = Words>
  bool contains_any(const Range& parts) const {
    return std::ranges::any_of(parts, [this](const Text& part) { return contains(part); });
  }
  template <class Range = Words>
  bool is_one_of(const Range& choices) const {
    return std::ranges::any_of(choices, [this](const Text& choice) { return *this == choice; });
  }

  bool operator==(const Text& other) const { return PyUnicode_Compare(ptr(), other.ptr()) == 0; }
  bool operator!=(const Text& other) const { return !(*this == other); }
  bool operator<(const Text& other) const { return PyUnicode_Compare(ptr(), other.ptr()) < 0; }
  Text operator+(const Text& tail) const;
  Text& operator+=(const Text& tail) { return *this = *this + tail; }

  // A handle's own test is for null, which is never what is meant: ask empty().
  explicit operator bool() const = delete;

  // What pybind11 requires of an object type.
  Text(py::handle value, borrowed_t tag) : py::object(value, tag) {}
  Text(py::handle value, stolen_t tag) : py::object(value, tag) {}
  static bool check_(py::handle value) { return value && PyUnicode_Check(value.ptr()); }
};

inline Text operator+(const char* head, const Text& tail) { return Text(head) + tail; }

// Python's truth of an optional text: it is there, and not empty.
inline bool has_text(const std::optional<Text>& text) { return text && !text->empty(); }

// Every element of an iterable as a Text; throws TypeError for one that is no str.
std::vector<Text> texts(py::handle iterable);

// `type(value).__name__`.
Text type_name(py::handle value);

}  // namespace ai
