// Picture files, each opened once with path::open_binary, which waits for no pipe's writer. The
// libraries get the open file, never the path, which by then may lead to something else.
#pragma once

#include "support/error.h"
#include "support/paths.h"

namespace ai {

// The largest picture file that is read whole, to be sent as it is: several times what an online
// vision service takes in one picture, and a bound on what a file whose size is nearly all holes
// can make the module hold.
inline constexpr Int kLargestWholeImage = Int{64} * 1024 * 1024;

// All of the file's bytes. Throws OSError: shutil.SpecialFileError for a pipe, a socket or a
// device, and one with errno EFBIG for a file larger than kLargestWholeImage, of which nothing is
// read.
py::bytes read_whole_image(const Text& path);

// Pillow's `Image.open` of `file`, which open_binary opened from `path`. Its errors name the path,
// as when Pillow opens the path itself. Requires `_PIL_LOCK`.
py::object open_image(const py::object& file, const Text& path);

// `with open_binary(path) as file, open_image(file, path) as image: return body(image)`. Pillow
// reads lazily, so `body` reads what it needs of the picture while the file is open. Requires
// `_PIL_LOCK`.
template <class Body>
auto with_image(const Text& path, Body&& body) {
  return with(path::open_binary(path),
              [&](const py::object& file) { return with(open_image(file, path), body); });
}

}  // namespace ai
