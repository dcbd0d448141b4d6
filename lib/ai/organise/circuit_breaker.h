#pragma once

#include "support/threads.h"

namespace ai {

enum class ErrorKind { Network, File, Model, Other };

// Told by the words in the error's text.
ErrorKind error_kind(const Text& error);

class ErrorCounts {
 public:
  void add(ErrorKind kind) { ++counts_.at(static_cast<std::size_t>(kind)); }
  Int of(ErrorKind kind) const { return counts_.at(static_cast<std::size_t>(kind)); }
  Int total() const;

 private:
  std::array<Int, 4> counts_{};
};

// Counts a run's failures, and pauses its workers when there are too many: in a row, for the number
// of files processed, or in all. An open breaker closes when failures have ceased for a while, or
// when files that were already under way succeed. Any thread may use it.
class CircuitBreaker {
 public:
  void record_success();
  void record_failure(ErrorKind kind);

  // The seconds for which the breaker stays open; nothing when work may go on. Closes a breaker
  // whose time is over.
  std::optional<double> remaining_pause();

  bool is_open() const { return open_; }
  ErrorCounts errors() const { return errors_; }

 private:
  // These require the lock.
  std::optional<Text> reason_to_open() const;
  void close();

  py::object lock_ = make_lock();
  ErrorCounts errors_;
  Int failures_in_a_row_ = 0;
  Int failure_score_ = 0;  // Raised by each failure, lowered by each success.
  double last_failure_time_ = 0;
  bool open_ = false;
};

}  // namespace ai
