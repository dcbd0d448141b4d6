#include "duplicates/content_hash.h"

#include "core/log.h"
#include "support/error.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr Int kSampleSize = 65536;
constexpr Int kBufferSize = 4096;

}  // namespace

ContentHasher::ContentHasher()
    : size_of_(path::os_path().attr("getsize")),
      open_(import_from("builtins", "open")),
      md5_(import_from("hashlib", "md5")) {}

Text ContentHasher::hash(const Text& file_path) const {
  return attempt([&] { return digest(file_path); },
                 [&](const Error& error) {
                   log::error("计算文件哈希值时出错 {}: {}", file_path, error);
                   return Text();
                 });
}

Text ContentHasher::digest(const Text& file_path) const {
  const Int size = to_int(size_of_(file_path));
  if (size == 0) return {};
  const py::object md5 = md5_(py::bytes(std::to_string(size)));
  // Naming the buffer's size spares the question whether the file is a terminal.
  with(open_(file_path, "rb", kBufferSize), [&](const py::object& file) {
    if (size <= 2 * kSampleSize) {
      md5.attr("update")(file.attr("read")());
      return;
    }
    for (const Int offset : {Int{0}, size / 2, size - kSampleSize}) {
      file.attr("seek")(offset);
      md5.attr("update")(file.attr("read")(kSampleSize));
    }
  });
  return md5.attr("hexdigest")();
}

}  // namespace ai
