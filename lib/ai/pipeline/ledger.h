#pragma once

#include "core/progress.h"
#include "support/threads.h"

namespace ai {

// The module's `processed_count`: one for the whole process, and readable without a lock.
Int processed_count();
void reset_processed_count();

// Whether a call of the progress callback is followed by a line in the log.
enum class ProgressLine { Omit, Write };

// What the threads of one run share about its progress. Copies share it too.
struct Ledger {
  py::set classified_paths = {};
  // Guards the set, the increments of the count and the calls of the callback.
  py::object lock = make_lock();
  ProgressCallback progress_callback = {};
  // With 0 the callback is never called.
  Int total_files = 0;

  bool is_classified(const Text& path) const;
  void mark_classified(const Text& path);

  // Adds one to `processed_count` and reports it to the callback, whose errors are only logged.
  void count_file(ProgressLine line) const;
};

}  // namespace ai
