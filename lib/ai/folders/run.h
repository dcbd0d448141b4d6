#pragma once

#include "core/plan.h"
#include "core/progress.h"
#include "folders/classifier.h"

namespace ai {

struct FolderRunOptions {
  Text output_folder;
  ModelSettings model;
  FolderCriteria criteria = {};
  Int max_workers = 4;
  // Called on the calling thread with the number of folders filed so far. Its errors are logged.
  ProgressCallback progress_callback = {};
};

// Classifies entries of scan_folder_structure on a pool of threads, each with a client of its own,
// and creates the output folder. The plan lists every entry once, if only as unclassified.
// Throws when the output folder cannot be created, for fewer than one worker, for an entry that is
// no mapping, and when the host cannot sanitise a name.
Plan process_folder_classification(const py::list& entries, const FolderRunOptions& options);

}  // namespace ai
