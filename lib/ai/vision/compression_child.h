#pragma once

#include "support/text.h"
#include "vision/jpeg.h"

namespace ai {

// Compresses the image in a new interpreter, where a crash of Pillow cannot harm the host. This
// process opens the file, and the child reads it as its standard input. Takes no lock and at most
// 30 seconds. Every failure is logged and gives nothing; so does a frozen host, which has no
// interpreter to start, and a pipe, a socket or a device, for which none is started. A file that
// cannot be opened leaves the child nothing to read.
std::optional<py::bytes> compress_in_child_process(const Text& image_path, JpegLimits limits);

}  // namespace ai
