#pragma once

#include "organise/crew.h"

namespace ai {

// Watches a standard run from the calling thread. Every few seconds it logs the progress, and after
// about a minute without any it starts a recovery worker if all the others have died.
class ProgressMonitor {
 public:
  ProgressMonitor(Crew& crew, double start_time) : crew_(crew), last_check_time_(start_time) {}

  // Returns when the last entry has been taken, when a recovery worker has died without taking
  // one, or after Ctrl-C, which does not stop the workers.
  void watch();

 private:
  const FileQueue& queue() const { return crew_.workload().queue; }
  bool recovery_has_failed() const;

  void wait_and_check();
  void note_stall();
  void recover();
  void log_progress(Int processed) const;

  Crew& crew_;
  double last_check_time_;
  Int last_processed_ = 0;
  Int stalled_checks_ = 0;  // In a row.
  std::optional<std::size_t> waiting_at_recovery_;
};

}  // namespace ai
