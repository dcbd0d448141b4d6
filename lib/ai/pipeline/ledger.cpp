#include "pipeline/ledger.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/progress.h"

namespace ai {

Int processed_count() { return to_int(globals::kProcessedCount.get()); }

void reset_processed_count() { globals::kProcessedCount.set(py::int_(0)); }

bool Ledger::is_classified(const Text& path) const {
  const LockGuard guard(lock);
  return classified_paths.contains(path);
}

void Ledger::mark_classified(const Text& path) {
  const LockGuard guard(lock);
  classified_paths.add(path);
}

void Ledger::count_file(ProgressLine line) const {
  const LockGuard guard(lock);
  const Int count = processed_count() + 1;
  globals::kProcessedCount.set(py::int_(count));
  if (total_files <= 0) return;
  progress_callback.report(count, [&] {
    if (line == ProgressLine::Write) log::info("进度更新: {}/{}", count, total_files);
  });
}

}  // namespace ai
