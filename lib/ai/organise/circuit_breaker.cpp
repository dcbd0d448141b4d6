/*
 * Sorts errors by the words in their text and decides when a run must pause. Each failure raises a
 * streak and a score, either of which can open the breaker. It closes when a caller asks for the
 * remaining pause after its end, or when successes bring the score down.
 */
#include "organise/circuit_breaker.h"

#include <numeric>

#include "core/log.h"
#include "core/progress.h"
#include "pipeline/ledger.h"
#include "support/clock.h"

namespace ai {
namespace {

constexpr double kPauseSeconds = 20;
constexpr Int kMaxFailuresInARow = 15;
constexpr Int kMaxScore = 80;
constexpr Int kMaxScoreAtHighRate = 30;
constexpr double kHighRate = 0.8;
constexpr Int kSuccessCredit = 2;
constexpr Int kScoreToCloseEarly = 5;

}  // namespace

// The first group that fits wins: "Model not found" counts as File, because "not found" is tried
// before "model".
ErrorKind error_kind(const Text& error) {
  const Text text = error.lower();
  if (text.contains_any({"network", "timeout", "connection", "api", "ssl", "超时"})) {
    return ErrorKind::Network;
  }
  if (text.contains_any({"file", "permission", "not found"})) return ErrorKind::File;
  if (text.contains_any({"ai", "model", "classification"})) return ErrorKind::Model;
  return ErrorKind::Other;
}

Int ErrorCounts::total() const { return std::reduce(counts_.begin(), counts_.end()); }

void CircuitBreaker::record_success() {
  const LockGuard guard(lock_);
  failures_in_a_row_ = 0;
  // After 15 failures from a fresh start the score is 15; five successes take it to 5, which
  // closes the breaker early.
  failure_score_ = std::max<Int>(failure_score_ - kSuccessCredit, 0);
  if (open_ && failure_score_ <= kScoreToCloseEarly) {
    close();
    log::info("断路器提前重置，因为最近处理成功且失败次数较少");
  }
}

void CircuitBreaker::record_failure(ErrorKind kind) {
  const LockGuard guard(lock_);
  errors_.add(kind);
  ++failures_in_a_row_;
  ++failure_score_;
  // Renewed even while the breaker is open, so a late failure restarts the 20 seconds.
  last_failure_time_ = now();
  if (const auto reason = reason_to_open()) {
    open_ = true;
    log::warning("断路器已打开，暂停处理。原因: {}", reason);
  }
}

std::optional<double> CircuitBreaker::remaining_pause() {
  const LockGuard guard(lock_);
  if (!open_) return std::nullopt;
  if (const double left = kPauseSeconds - (now() - last_failure_time_); left >= 0) return left;
  close();
  log::info("断路器已重置，恢复处理");
  return std::nullopt;
}

std::optional<Text> CircuitBreaker::reason_to_open() const {
  if (failures_in_a_row_ >= kMaxFailuresInARow) {
    return fmt("连续失败次数过多: {}", failures_in_a_row_);
  }
  // A score of 30 over 36 processed files gives 83% and opens the breaker; over 40 it gives 75%
  // and does not.
  const double rate = ratio(failure_score_, processed_count());
  if (failure_score_ >= kMaxScoreAtHighRate && rate > kHighRate) {
    return fmt("总失败次数过多且错误率过高: {} 次失败, 错误率: {:.1%}", failure_score_, rate);
  }
  if (failure_score_ >= kMaxScore) {
    return fmt("总失败次数过多: {} (阈值: {})", failure_score_, kMaxScore);
  }
  return std::nullopt;
}

// The streak is left alone: after a pause caused by 15 failures in a row, one more failure opens
// the breaker again, unless a success comes first.
void CircuitBreaker::close() {
  open_ = false;
  failure_score_ = 0;
}

}  // namespace ai
