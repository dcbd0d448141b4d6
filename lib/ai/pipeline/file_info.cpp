#include "pipeline/file_info.h"

#include "support/paths.h"

namespace ai {

py::dict get_file_info(const Text& file_path) {
  const py::object status = import_module("os").attr("stat")(file_path);
  return py::dict("content"_a = "", "filetype"_a = path::extension(file_path),
                  "filesize"_a = status.attr("st_size"), "ctime"_a = status.attr("st_ctime"),
                  "filename"_a = path::stem(file_path));
}

}  // namespace ai
