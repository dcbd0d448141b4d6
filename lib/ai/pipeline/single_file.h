#pragma once

#include "core/reference_items.h"
#include "llm/client.h"
#include "loading/loader.h"
#include "pipeline/file_result.h"
#include "pipeline/ledger.h"
#include "support/host_flag.h"

namespace ai {

// How each file is read and classified.
struct FileOptions {
  LoadOptions load = {};
  // When true, the model is first asked whether one of `existing_categories` fits.
  HostFlag match_existing = false;
  py::list existing_categories = py::list();
  Text custom_prompt = {};
  ReferenceItems reference_items = {};
  LanguageChoice language = {};
  double retry_delay = 1.0;  // Seconds between the two attempts at a classification.
  HostFlag use_cache = true;
};

// Answers from the host's cache, or else loads and classifies the file, by its type when the model
// names no category that the host can file under. Only the model's own answers are kept in the
// cache. Every failure ends in a failed result; only a malformed entry throws.
// The file is counted in `ledger`, unless it is skipped because its path was classified before.
FileResult process_single_file(const FileEntry& entry, const Client& client,
                               const FileOptions& options, Ledger& ledger);

}  // namespace ai
