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
  // How the content is read, when the model is to be shown it.
  LoadOptions load = {};
  // When true, the model is first asked whether one of `existing_categories` fits.
  HostFlag match_existing = false;
  // The names that the model may choose among, when `match_existing` is true.
  py::list existing_categories = py::list();
  // The user's own rules for the model; empty for the built-in ones.
  Text custom_prompt = {};
  // What the model is shown of the file: its content, name or type.
  ReferenceItems reference_items = {};
  // The language of the prompts and of the default categories.
  LanguageChoice language = {};
  double retry_delay = 1.0;  // Seconds between the two attempts at a classification.
  // When true, the host's cache is asked first, and keeps the model's own answers.
  HostFlag use_cache = true;
};

// Answers from the host's cache, or else loads and classifies the file, by its type when the model
// names no category that the host can file under. Only the model's own answers are kept in the
// cache. Every failure ends in a failed result; only a malformed entry throws.
// The file is counted in `ledger`, unless it is skipped because its path was classified before.
FileResult process_single_file(const FileEntry& entry, const Client& client,
                               const FileOptions& options, Ledger& ledger);

}  // namespace ai
