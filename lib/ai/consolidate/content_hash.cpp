/*
 * Feeds a file's size and then its content, or three samples of it, to Python's hashlib. Any error
 * on the way ends in the log and an empty text.
 */
#include "consolidate/content_hash.h"

#include "core/log.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr Int kSampleSize = 65536;

Text hash_of(const Text& file_path) {
  const Int size = path::size(file_path);
  if (size == 0) return {};
  // With the size hashed first, long files whose samples agree but whose lengths differ still give
  // different input.
  const py::object md5 = import_module("hashlib").attr("md5")(py::bytes(std::to_string(size)));
  with(path::open_binary(file_path), [&](const py::object& file) {
    if (size <= 2 * kSampleSize) {
      md5.attr("update")(file.attr("read")());
      return;
    }
    // The size exceeds two samples here, so no offset is negative. Samples may overlap: at 200000
    // bytes they start at 0, 100000 and 134464, and the second ends at 165536.
    for (const Int offset : {Int{0}, size / 2, size - kSampleSize}) {
      file.attr("seek")(offset);
      md5.attr("update")(file.attr("read")(kSampleSize));
    }
  });
  return md5.attr("hexdigest")();
}

}  // namespace

Text calculate_content_hash(const Text& file_path) {
  return attempt([&] { return hash_of(file_path); },
                 [&](const Error& error) {
                   log::error("计算文件哈希值时出错 {}: {}", file_path, error);
                   return Text();
                 });
}

}  // namespace ai
