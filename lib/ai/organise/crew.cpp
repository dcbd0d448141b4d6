/*
 * Starts the worker threads and waits for them with limits, so that a stuck thread cannot hold up
 * the run.
 */
#include "organise/crew.h"

#include "core/log.h"

namespace ai {
namespace {

constexpr double kLivenessPollSeconds = 1;
constexpr double kJoinSeconds = 2;

}  // namespace

Int Crew::alive() const {
  return std::ranges::count_if(members_, &Thread::is_alive, &Member::thread);
}

void Crew::start_worker(const Text& name) {
  // The thread shares ownership of the workload, which therefore outlives the Crew if the thread
  // is abandoned.
  members_.push_back({name, Thread([workload = workload_] { work_through(*workload); }, name)});
}

void Crew::wait_for_queue() const {
  // Looked at again every second, since dead workers would never finish the queue.
  while (alive() > 0) {
    if (workload_->queue.wait_until_finished(kLivenessPollSeconds)) return;
  }
}

void Crew::wait_for_threads() const {
  log::info("等待所有工作线程完成...");
  for (const auto& [name, thread] : members_) {
    if (!thread.join(kJoinSeconds)) log::warning("线程 {} 未能在2秒内完成，强制继续避免卡死", name);
  }
}

}  // namespace ai
