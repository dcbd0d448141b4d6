#pragma once

#include "organise/worker.h"

namespace ai {

// The worker threads of a standard run. For the calling thread alone.
class Crew {
 public:
  explicit Crew(std::shared_ptr<Workload> workload) : workload_(std::move(workload)) {}
  // When the call ends early, nobody will see the plan: workers finish their file and take no
  // other.
  ~Crew() { workload_->queue.close(); }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  const Workload& workload() const { return *workload_; }
  Int size() const { return std::ssize(members_); }
  Int alive() const;

  void start_worker(const Text& name);

  // Waits until every entry is finished, or no thread is left to finish one.
  void wait_for_queue() const;
  // Gives each thread a moment to end, and abandons those that do not.
  void wait_for_threads() const;

 private:
  struct Member {
    Text name;
    Thread thread;
  };

  std::shared_ptr<Workload> workload_;
  std::vector<Member> members_;
};

}  // namespace ai
