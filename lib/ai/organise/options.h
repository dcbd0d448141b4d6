#pragma once

#include "core/progress.h"
#include "llm/client.h"
#include "pipeline/single_file.h"
#include "support/host_flag.h"

namespace ai {

// What the standard mode alone reads.
struct StandardModeOptions {
  // The Tesseract program that OCR is pointed at, when given.
  std::optional<Text> tesseract_path = std::nullopt;
  // When true, files whose content repeats an earlier one's are dropped before the run.
  bool remove_duplicates = false;
  // When true, the merged categories are grouped into main categories, and the model groups
  // further when clearly more than `max_categories` are left.
  HostFlag aggregate = true;
  Int max_categories = 8;
};

// What the priority mode alone reads.
struct PriorityModeOptions {
  // A classification less sure than this counts as a failure.
  double confidence_threshold = 0.8;
};

// What the host asks of a run, in either mode. A priority run whose client cannot be created
// falls back on the standard mode, so both modes' parts are always filled.
struct OrganiseOptions {
  // The folder that the plan files into; its subfolders are the existing categories.
  Text output_folder = {};
  // The model of the run's clients: one on the calling thread and one for each worker.
  ModelSettings model = {};
  // How each file is read and classified. Without existing categories: a standard run reads
  // those from the output folder.
  FileOptions each_file = {};
  // When true, a standard run first asks the model whether one of the output folder's categories
  // fits; a priority run only logs them.
  HostFlag match_existing = false;
  // The user's number of threads, from which each mode chooses its own.
  Int max_workers = 4;
  // Told of the files done, and of the steps before and after them.
  ProgressCallback progress_callback = {};

  PriorityModeOptions priority = {};
  StandardModeOptions standard = {};
};

}  // namespace ai
