// Files with the same content. An entry is the host's dict, with a path under `file_path` or
// `path`. Nothing here changes an entry or a file.
#pragma once

#include "core/progress.h"

namespace ai {

// The entries without those whose content hash equals that of an earlier one. What cannot be judged
// is kept, and only files that share their size are read. The result lists the entries without a
// readable size, then those of a size of their own, then the rest, size by size.
//
// A true `progress_callback` is called with values from 1 to 6; its errors pass.
py::list deduplicate_files_by_content(const py::list& entries,
                                      const ProgressCallback& progress_callback);

// The entry with the most meaningful name, the shortest path and the newest file, in that order of
// weight; the first among equals. None for an empty list.
py::object select_file_to_keep(const py::list& entries);

}  // namespace ai
