#pragma once

#include "llm/client.h"

namespace ai {

// One client for each thread that asks, made at its first request and released when the thread
// ends. Copies share their clients.
class ThreadClient {
 public:
  explicit ThreadClient(std::function<Client()> create);

  // The calling thread's client. When creation throws, the next call tries again.
  Client get() const;

  // Closes and forgets the calling thread's client, so that it is never used again.
  // Returns whether there was one.
  bool discard() const;

 private:
  std::function<Client()> create_;
  py::object store_;  // A threading.local.
};

}  // namespace ai
