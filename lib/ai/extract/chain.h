// What the extractors' chains of methods are made of.
#pragma once

#include "apart/reading.h"
#include "core/log.h"
#include "extract/extractors.h"
#include "support/error.h"

namespace ai {}  // namespace ai

template <>
struct ai::apart::Crossing<ai::Extraction> {
  static py::object to(const Extraction& found) { return py::make_tuple(found.text, found.method); }
  static Extraction from(py::handle value) {
    const auto [text, method] = unpack<2>(value);
    return {text, method};
  }
};

namespace ai {

// What one method yields. After nothing, the next method has its turn.
using Found = std::optional<Extraction>;

// A log line with one field, for the error.
using FailureLine = FormatPattern<1>;

// Runs one method. An error is written to the debug log and yields nothing.
template <class Method>
Found try_method(FailureLine failure, Method&& method) {
  return attempt(method, [&](const Error& error) { log::debug(failure, error); });
}

// `text` cut to `max_chars`; nothing when the whole of it is blank.
inline Found unless_blank(const Text& text, const Text& method, Int max_chars) {
  if (text.is_blank()) return std::nullopt;
  return Extraction{text.first(max_chars), method};
}

// A document's text in the making: one block for each sheet or slide.
class Blocks {
 public:
  void add(const Text& block) {
    blocks_.push_back(block);
    characters_ += block.size();
  }

  Int count() const { return std::ssize(blocks_); }
  // Of the blocks alone, without what will stand between them.
  Int characters() const { return characters_; }

  // The blocks with an empty line between them, cut to `max_chars`; nothing when there is none.
  Found found_by(const Text& method, Int max_chars) const {
    return unless_blank(Text("\n\n").join(blocks_), method, max_chars);
  }

 private:
  std::vector<Text> blocks_;
  Int characters_ = 0;
};

// The first `count` elements of an iterable. No more are fetched.
inline std::vector<py::object> first_elements(const py::object& iterable, Int count) {
  return elements(import_from("itertools", "islice")(iterable, count));
}

}  // namespace ai
