#include "vision/image_file.h"

#include "core/globals.h"

namespace ai {

py::object open_image(const py::object& file, const Text& path) {
  return path::naming_path_in_errors(file, path,
                                     [&] { return globals::kImage.get().attr("open")(file); });
}

}  // namespace ai
