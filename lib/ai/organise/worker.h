#pragma once

#include "llm/thread_client.h"
#include "organise/circuit_breaker.h"
#include "organise/file_queue.h"
#include "organise/filing.h"
#include "pipeline/single_file.h"

namespace ai {

// What the threads of a standard run share. Each worker is one of its owners, because the call may
// end, by Ctrl-C or an error, while they work. It must not refer to the threads: that cycle would
// be invisible to the garbage collector.
struct Workload {
  FileQueue queue;
  FileOptions options;
  ThreadClient clients;
  Ledger ledger;
  CircuitBreaker breaker = {};
  Filing filing;
  // Set by a worker that gave up because it could not create its client.
  std::optional<Text> client_failure = std::nullopt;
};

// The body of a worker thread: processes and files entries until none is waiting, and pauses while
// the breaker is open.
void work_through(Workload& workload);

}  // namespace ai
