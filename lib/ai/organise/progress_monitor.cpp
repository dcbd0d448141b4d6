#include "organise/progress_monitor.h"

#include "core/log.h"
#include "core/progress.h"
#include "support/clock.h"

namespace ai {
namespace {

constexpr double kPollSeconds = 1;
constexpr Int kCheckSeconds = 3;
constexpr Int kMaxStalledChecks = 20;
constexpr double kHighErrorRate = 0.5;
constexpr Int kTooFewToJudge = 10;

}  // namespace

void ProgressMonitor::watch() {
  catching(
      PyExc_KeyboardInterrupt,
      [&] {
        while (!queue().empty() && !recovery_has_failed()) wait_and_check();
      },
      [](const Error&) { log::info("收到中断信号，正在停止处理..."); });
}

bool ProgressMonitor::recovery_has_failed() const {
  // In this order: a living worker could still take an entry between the two tests.
  return waiting_at_recovery_ && crew_.alive() == 0 &&
         queue().waiting().size() == waiting_at_recovery_;
}

void ProgressMonitor::wait_and_check() {
  queue().wait_until_empty(kPollSeconds);
  const double time = now();
  if (time - last_check_time_ < kCheckSeconds) return;

  const Int processed = processed_count();
  if (processed == last_processed_ && !queue().empty()) {
    note_stall();
  } else {
    stalled_checks_ = 0;
  }
  log_progress(processed);
  last_check_time_ = time;
  last_processed_ = processed;
}

void ProgressMonitor::note_stall() {
  ++stalled_checks_;
  const Int alive = crew_.alive();
  if (alive == 0) {
    log::warning("检测到处理停滞 ({}/{}) - 无活跃线程", stalled_checks_, kMaxStalledChecks);
    if (stalled_checks_ >= kMaxStalledChecks) recover();
    return;
  }
  log::info("处理进度暂停 ({}/{}) - 线程正常运行中，可能在处理复杂文件", stalled_checks_,
            kMaxStalledChecks);
  if (stalled_checks_ >= kMaxStalledChecks) {
    log::warning("线程运行中但长时间无进度，可能在处理复杂文件（PDF/大图片）");
    log::info("活跃线程数: {}/{}", alive, crew_.size());
    stalled_checks_ = kMaxStalledChecks / 2;
  }
}

void ProgressMonitor::recover() {
  log::error("所有工作线程已停止，尝试恢复...");
  collect_garbage();
  waiting_at_recovery_ = queue().waiting().size();
  crew_.start_worker("Recovery-Worker-1");
  log::info("重新启动了 1 个恢复线程");
  stalled_checks_ = 0;
}

void ProgressMonitor::log_progress(Int processed) const {
  const Workload& workload = crew_.workload();
  const double error_rate = ratio(workload.breaker.errors().total(), processed);
  log::info("处理进度: {}/{} (速度: {:.1f}文件/秒, 错误率: {:.1%})", processed,
            workload.ledger.total_files, ratio(processed - last_processed_, kCheckSeconds),
            error_rate);
  if (error_rate > kHighErrorRate && processed > kTooFewToJudge) {
    log::warning("错误率较高 ({:.1%})，请检查网络连接和API配置", error_rate);
  }
}

}  // namespace ai
