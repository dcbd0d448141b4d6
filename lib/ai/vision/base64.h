#pragma once

#include "vision/image_file.h"

namespace ai {

// Standard base64, without line breaks.
inline Text to_base64(const py::bytes& data) {
  return import_from("base64", "b64encode")(data).attr("decode")("ascii");
}

// The whole file, unchanged. Throws OSError as read_whole_image does.
inline Text encode_image_to_base64(const Text& image_path) {
  return to_base64(read_whole_image(image_path));
}

}  // namespace ai
