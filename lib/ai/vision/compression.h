#pragma once

#include "support/text.h"
#include "vision/jpeg.h"

namespace ai {

// The image as a JPEG within `limits`, with white behind what was transparent and none of the
// file's metadata (EXIF, colour profile, XMP, comment). It is made in this process, under
// `_PIL_LOCK`; when that fails, or once crashed the host (see crash_markers.h), in a child
// process. When the child fails too, the result is the file as it is. Throws only when that
// cannot be read whole (see read_whole_image), and for a pipe, a socket or a device, which is not
// opened.
py::bytes compress_image_for_api(const Text& image_path, JpegLimits limits);

}  // namespace ai
