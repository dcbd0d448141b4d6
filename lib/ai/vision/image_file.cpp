/*
 * Reads picture files through a handle that is already open, either whole and with a bound on the
 * size, or by handing the handle to Pillow.
 */
#include "vision/image_file.h"

#include "core/globals.h"
#include "support/format.h"

namespace ai {
namespace {

// Asks the open descriptor, not the path, so the size belongs to the very file being read.
Int size_of(const py::object& file) {
  return to_int(import_module("os").attr("fstat")(file.attr("fileno")()).attr("st_size"));
}

[[noreturn]] void refuse_as_too_large(const Text& path, Int size) {
  raise_os_error("EFBIG", fmt("图片文件过大，无法读取: {}, 大小: {} 字节, 上限: {} 字节", path,
                              size, kLargestWholeImage));
}

}  // namespace

py::bytes read_whole_image(const Text& path) {
  return with(path::open_binary(path), [&](const py::object& file) {
    // A file of exactly 67,108,864 bytes still passes; one byte more is refused before anything is
    // read.
    if (size_of(file) > kLargestWholeImage) refuse_as_too_large(path, size_of(file));
    // A byte beyond the bound tells a file that has grown since.
    py::bytes content = file.attr("read")(kLargestWholeImage + 1);
    if (length(content) > kLargestWholeImage) refuse_as_too_large(path, size_of(file));
    return content;
  });
}

py::object open_image(const py::object& file, const Text& path) {
  return path::naming_path_in_errors(file, path,
                                     [&] { return globals::kImage.get().attr("open")(file); });
}

}  // namespace ai
