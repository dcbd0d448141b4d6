/*
 * Reads the start of a text file, up to max_chars, and logs a preview of it.
 */
#include "apart/reading.h"
#include "loading/readers.h"

namespace ai {
namespace {

// The unary plus turns the lambda into a plain function pointer.
const apart::Reading kText{
    "text", +[](const Text& path, Int max_chars) { return path::read_text(path, max_chars); }};

}  // namespace

Text read_plain_text(const Source& source) {
  Text text = kText(source.path, source.options.max_chars);
  source.log_completion("文本", "内置open函数", text);
  return text;
}

}  // namespace ai
