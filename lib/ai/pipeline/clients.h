#pragma once

#include "llm/thread_client.h"
#include "support/error.h"

namespace ai {

// A client that leaves retrying to the run.
Client create_run_client(const ModelSettings& model);

// One such client for each worker thread.
ThreadClient worker_clients(const ModelSettings& model);

// Logs that a client could not be created. Returns the line, as the error of the files left undone.
Text report_no_client(const Error& error);

}  // namespace ai
