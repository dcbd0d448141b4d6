// A proposal as the record that the host acts on:
//
//   {"original_path", "original_filename", "new_filename", "status", "error"}
//
// The status is "success" or "error"; after an error the new name is the old one.
#pragma once

#include "core/progress.h"
#include "rename/proposal.h"

namespace ai {

// A file's place in its caller's list, for the log and the percentage.
struct ListPosition {
  Int index = 0;
  Int total = 0;
};

// Proposes a name, then calls `progress_callback` with a percentage, unless it is false or the
// total is 0. A failure of either gives an error record.
py::dict rename_single_file(const Text& file_path, const Client& client,
                            const RenameOptions& options, ListPosition position,
                            const ProgressCallback& progress_callback = {});

// The error record for `file_path`, which may be any object: what is no path has an empty name.
py::dict failed_rename(const py::object& file_path, const Text& message);

bool is_successful_rename(const py::object& record);

}  // namespace ai
