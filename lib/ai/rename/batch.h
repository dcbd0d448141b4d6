#pragma once

#include "core/progress.h"
#include "rename/proposal.h"

namespace ai {

// The callbacks run on the workers, several at a time. Their errors are logged.
struct BatchOptions {
  RenameOptions rename = {};
  Int max_workers = 5;                      // At least one runs.
  ProgressCallback progress_callback = {};  // (percentage)
  py::object status_callback = py::none();  // (path, record)
};

// One record of rename_single_file for each element of `file_paths`, in their order; an element
// that is no text gets an error record.
//
// Each worker makes a client of its own from the key, the endpoint and the model that the load
// options name. It uses `host_client`, shared with the others, when that fails, and for a local
// model without an endpoint. After an interrupt the workers take no further file.
py::list rename_files_batch(const py::list& file_paths, const Client& host_client,
                            const BatchOptions& options);

}  // namespace ai
