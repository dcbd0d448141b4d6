#include "loading/metadata.h"

#include "support/error.h"
#include "support/format.h"
#include "support/paths.h"

namespace ai {
namespace {

constexpr double kKilobyte = 1024;

}  // namespace

double megabytes_of(const Text& file_path) {
  return static_cast<double>(path::size(file_path)) / (kKilobyte * kKilobyte);
}

Text size_and_times(const Text& file_path) {
  const py::object status = import_module("os").attr("stat")(file_path);
  const py::object ctime = import_module("time").attr("ctime");
  return fmt("大小: {:.2f} KB\n创建时间: {}\n修改时间: {}",
             to_float(status.attr("st_size")) / kKilobyte, ctime(status.attr("st_ctime")),
             ctime(status.attr("st_mtime")));
}

Text get_file_metadata(const Text& file_path) {
  const Text name = path::base_name(file_path);
  return attempt(
      [&] { return fmt("文件基本信息:\n文件名: {}\n{}", name, size_and_times(file_path)); },
      [&](const Error&) { return "文件: " + name; });
}

}  // namespace ai
