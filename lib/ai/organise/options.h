#pragma once

#include "core/progress.h"
#include "llm/client.h"
#include "pipeline/single_file.h"
#include "support/host_flag.h"

namespace ai {

// What the host asks of a run, in either mode.
struct OrganiseOptions {
  Text output_folder;
  ModelSettings model;
  // Without existing categories: those are read from the output folder.
  FileOptions each_file;
  HostFlag match_existing;
  Int max_workers;
  ProgressCallback progress_callback;

  // For the priority mode alone.
  double confidence_threshold;

  // For the standard mode alone.
  std::optional<Text> tesseract_path;
  bool remove_duplicates;
  HostFlag aggregate;
  Int max_categories;
};

}  // namespace ai
